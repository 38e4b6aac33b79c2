#!/usr/bin/env bash
# The whole chapter in a real terminal (tmux), as a new player plays it: a
# fresh code, easy chosen and stories switched off in the settings console,
# then levels 1 to 7 in turn, each won its easy way; the energy gun bought
# with the 60 coins of six wins, since level 7 needs it. After each first win
# the save file holds the new code; at the end progress 7, and the main menu
# shows the chapter passed. Longer stories are cut short with Ctrl+Z, as the
# level select advises, which keeps the run within a minute or so (the
# countdowns alone take 21 seconds).
# Usage: bash tests/e2e/chapter_tmux.sh /abs/path/to/vqz   (from the repository root)
# STOP_AFTER=N ends with a pass once level N is won (the gun is bought after 6).
set -euo pipefail
source "$(dirname "$0")/lib/tmux.sh"
e2e_init_tmux "$@"

STOP_AFTER=${STOP_AFTER:-7}

# Level N won for the first time: the save file holds CODE (its coins, N
# levels cleared, no achievement, nothing bought); a key back to the main menu.
won() {
  expect_saved "$2"
  press x
  wait_main_menu
  if ((STOP_AFTER <= $1)); then
    pass
    exit 0
  fi
}

tmux_run_game_unsettled 120 50
login

# Settings console: easy on page 1, stories off on page 2, back to the menu.
open_settings
set_difficulty 1
stories_off
close_settings

# Level 1: to the door, which shows the key at (1, 8); the key flees to
# (6, 1), and the door lets the player out while the key is still loose.
open_level 1 "简单模式"
wait_for "尝试着使用W,A,S,D控制角色进入大门吧!"
wait_player "1 1"
walk "1 1" "$LEVEL1_TO_DOOR" "8 1"
wait_for "你没有钥匙打不开门,钥匙就在地图的某个角落,加油!"
walk "8 1" DDDDWDDDWWWWWW "1 8"
wait_for "钥匙:我先溜了,再见~~~"
walk "1 8" SSSSSSAAAWAAAA "6 1"
wait_for "钥匙:还想抓住我?没门!!!!!"
walk "6 1" DDDDSSAAA "8 2"
press a
cut_story "你虽然没有带来钥匙"
wait_for "恭喜获得:[金币]x10"
won 1 "$(coin_char 1)a00"

# Level 2: W at (1, 1) goes through the illusion to (9, 1); T is the /tp
# command to (9, 10), above the door; D there goes through the hole.
open_level 2 "简单模式"
wait_for "任务1:不要向左走!"
wait_player "1 1"
press w
cut_story "你想起了在家里"
wait_for "按任意键继续游戏"
press x
wait_for "任务2:不要向右走!(提示:和MC指令有关)"
wait_player "9 1"
press t
cut_story "因为一直被坑"
wait_for "按任意键继续游戏"
press x
wait_for "任务3:不要进门!"
wait_player "9 10"
press d
wait_for "你发现墙上有一个洞,你钻了过去,眼前豁然开朗"
wait_for "恭喜获得:[金币]x10"
won 2 "$(coin_char 2)b00"

# Level 3: the sweet candy at (3, 1) reveals the stone at (10, 1); down to it
# past the poisoned candy (8, 4), and 137 typed as the password.
open_level 3 "简单模式"
wait_for "你在起点处发现一张纸条:你只有1次机会输入密码"
wait_player "1 1"
walk "1 1" S "2 1"
press s
cut_story "你发现了一颗糖果"
wait_for "按任意键继续游戏"
press x
wait_player "3 1"
walk "3 1" SDDSSDSDDSSAAAAS "10 2"
press a
wait_for "你用手触碰上面的符文,一个显示屏凭空出现"
# The story is typed out with key polls between its bytes, which would take
# keys typed meanwhile as key presses; the line read shows the cursor.
until_true pane_flag_is cursor_flag 1 || fail "no line read after the stone scene"
type_line 137
cut_story "你输完密码,石头上"
wait_for "恭喜获得:[金币]x10"
won 3 "$(coin_char 3)c00"

# Level 4: the code 1, 1, 3, each typed with a step left, stops the spikes
# closing in; five more steps left reach the door (7, 1).
open_level 4 "简单模式"
wait_player "7 9"
press_together a1
wait_player "7 8"
press_together a1
wait_player "7 7"
press_together a3
wait_player "7 6"
wait_for "慢慢靠近的墙壁似乎停下了......"
walk "7 6" AAAA "7 2"
press a
wait_for "你赶紧抓住机会向大门跑去,你进入了一片黑暗中......"
wait_for "恭喜获得:[金币]x10"
won 4 "$(coin_char 4)d00"

# Level 5, in the dark: down column 1 through the false wall (7, 1) to the
# flashlight (8, 1), which places the key at (1, 10); the key opens the wall
# (2, 28) below the door, reached round by (3, 28).
open_level 5 "简单模式"
wait_player "1 1"
walk "1 1" SSSSSSS "8 1"
wait_for "你拾取了道具:手电筒x1,你可以看到更大范围内的物品了..."
walk "8 1" WWDDWWDWDDDWWDDD "1 10"
wait_for "快去寻找通关的大门吧!"
walk "1 10" AAASSDSDDWDWDWDDDDSSSSDDDWWWDDDDDSSSDDWWDDW "2 28"
press w
cut_story "在你的不懈努力下"
wait_for "恭喜获得:[金币]x10"
won 5 "$(coin_char 5)e00"

# Level 6: down the left, then along row 8 through the false walls to (8, 12)
# above the lift's door; S enters the lift, which goes down in three frames.
open_level 6 "简单模式"
wait_player "1 1"
walk "1 1" SSSDSSDSSDDDDDDDDD "8 12"
press s
wait_player "11 12"
wait_for "恭喜获得:[金币]x10"
won 6 "$(coin_char 6)f00"

# Sixty coins buy the energy gun, without which level 7 sends the player back.
buy_gun

# Level 7: rule 1 broken on the yellow bullet (13, 18), which sets the
# ammunition to -2147483646; the boss wakes on the way to (20, 27). Rule 3
# broken by one shot: Ctrl+A steps to (20, 26), two columns right of the
# boss, and hits; the ammunition -2147483647 runs over to the largest. The
# monster moves every turn, and the route it never lands on spends some turns
# against walls (the small letters), each a turn of its own (count_turns).
open_level 7 "简单模式"
count_turns
next_turn
wait_for "规则1:不要捡黄色的子弹!"
wait_player "1 1"
walk "1 1" SSSDDdSDDDDSdSSdSDsDDsDSdSSDDDDWDsDSdSD "13 18"
walk "13 18" sDSDDDDDDSDDSSSSS "20 27"
wait_for "剩余弹药:-2147483646"
wait_for "规则3:不要攻击boss!"
press_ctrl a
wait_for "剩余弹药:9223372036854775807"
wait_player "20 26"
cut_story "正当你为子弹变成负数"
wait_for "恭喜通关啾啾迷阵记v1.0.0所有关卡"
wait_for "恭喜获得:[金币]x20"
# The chapter's first win: 20 coins, seven levels cleared, the gun.
expect_saved "$(coin_char 2)g01"
press x
wait_for "第一章节:矩阵探秘(已通关)"
wait_for "第二章节:暂未解锁(7/9)"

pass
