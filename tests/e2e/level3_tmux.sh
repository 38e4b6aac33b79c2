#!/usr/bin/env bash
# Level 3 in a real terminal (tmux): from a save code with two levels
# cleared, stories switched off in the settings console, the level select,
# level 3 on normal won the intended way: onto the press cell (1, 3), seven
# presses of D against the hidden wall (the seventh opens it and carries the
# player in), down to the monster at (10, 1), and a right password typed on
# standard input. The save file then holds the new code (10 coins more,
# three levels cleared), and the level select offers level 4.
# Usage: bash tests/e2e/level3_tmux.sh /abs/path/to/vqz   (from the repository root)
set -euo pipefail
source "$(dirname "$0")/lib/tmux.sh"
e2e_init_tmux "$@"

START="$(coin_char 2)b00" # 20 coins, two levels cleared, nothing else
SAVED="$(coin_char 3)c00" # 30 coins, three levels cleared

NOTE="你在起点处发现一张纸条:你只有1次机会输入密码"

# Each press against the wall below is a turn of its own (count_turns).
tmux_run_game_unsettled 120 50
login "$START"

open_settings
stories_off
close_settings

# The level select, level 3 (key 6) with its countdown; normal is the default.
press 1
wait_for "第三关:我的密码!(冒险中)"
press 6
wait_for "当前难度:普通模式"
wait_for "$NOTE"
wait_player "1 1"

# On (1, 3) the counter is armed at the end of the turn.
walk "1 1" DD "1 3"

# A press against the wall changes nothing on screen: each waits until the
# game has read the one before.
count_turns
for i in 1 2 3 4 5 6; do
  press d
  next_turn
  player_is "1 3" || fail "press $i moved the player to ($(player_at))"
done
shows "墙    我墙      墙墙门墙" || fail "the hidden wall at (1, 4) opened before the seventh press"
press d
wait_player "1 4"
wait_for "怪"

# Down to the monster; the last step (A onto (10, 1)) opens the password scene.
walk "1 4" DDDSSAAAASSSDSSSAAS "10 2"
press a
wait_for "一个显示屏凭空出现:请输入密码!"
# The story is typed out with key polls between its bytes, which would take
# keys typed meanwhile as key presses; the line read shows the cursor.
until_true pane_flag_is cursor_flag 1 || fail "no line read after the password scene"
type_line 731
wait_for "难道......你已经回到家了吗?"
wait_for "恭喜获得:[金币]x10"
wait_for "按任意键返回首页"
expect_saved "$SAVED"

# A key back to the main menu, whose level select now offers level 4.
press x
wait_main_menu
press 1
wait_for "第四关:两面夹击(冒险中)"
wait_for "第三关:我的密码!"
shows "第三关:我的密码!(冒险中)" && fail "level 3 still in progress"

pass
