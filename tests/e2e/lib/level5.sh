# shellcheck shell=bash
# Level 5 for the end-to-end scripts: where things stand in its dark grid,
# and the way to a shot at the monster. Source it after tmux.sh or kitty.sh.

# The hint lines above level 5's grid: the monster, flashlight and key lines
# and the line for a player who owns the gun.
level5_header() {
  local s n=0 line
  s=$(screen) || return 1
  while IFS= read -r line; do
    case $line in
      你发现了一只怪物* | 你拾取了道具* | 快去寻找通关的大门* | 看来你也不是第一次玩了*) n=$((n + 1)) ;;
      *) break ;;
    esac
  done <<<"$s"
  echo "$n"
}

# Where GLYPH stands in level 5's grid: "row col", or "none". A cell is two
# columns: one glyph, two blanks or the fog's "??".
level5_at() {
  local glyph=$1 s top n=0 line prefix glyphs
  s=$(screen) || { echo none; return 0; }
  top=$(level5_header) || { echo none; return 0; }
  while IFS= read -r line; do
    if ((n >= top)) && [[ $line == *"$glyph"* ]]; then
      prefix=${line%%"$glyph"*}
      glyphs=${prefix//[ ?]/}
      echo "$((n - top)) $(((${#glyphs} * 2 + ${#prefix} - ${#glyphs}) / 2))"
      return 0
    fi
    n=$((n + 1))
  done <<<"$s"
  echo none
}

# The player, for walk and wait_player (common.sh), in level 5's grid.
player_at() { level5_at 我; }
monster_at() { level5_at 怪; }

# chased_turn KEY "ROW COL" "ROW COL": KEY pressed, then the turn it ends shows the
# player and the monster where given. The chasing monster moves every turn,
# so even a step into a wall shows that the turn is over.
chased_is() { [ "$(player_at)" = "$1" ] && [ "$(monster_at)" = "$2" ]; }
chased_turn() {
  press "$1"
  until_true chased_is "$2" "$3" ||
    fail "after $1: player at ($(player_at)), monster at ($(monster_at)); want ($2) and ($3)"
}

# From the first turn (the player on (1, 1)) to (8, 10), the monster awake on
# (8, 12) beyond the wall (8, 11), two columns to the right.
level5_to_the_shot() {
  wait_player "1 1"
  walk "1 1" DDDDDDSSDSDD "4 10"
  # Onto (5, 10): the monster wakes, still on (8, 10).
  press s
  wait_for "你发现了一只怪物,怪物也发现了你..."
  until_true chased_is "5 10" "8 10" || fail "not woken: player ($(player_at)), monster ($(monster_at))"
  chased_turn d "5 10" "6 10" # into the wall (5, 11); the monster comes up
  chased_turn s "6 10" "6 12" # onto its cell; it goes on right through (6, 11)
  chased_turn s "7 10" "8 12"
  chased_turn d "7 10" "6 12" # into the wall (7, 11)
  chased_turn s "8 10" "8 12"
}

# After the shot: the next turn shows the eight cells of light around the
# monster on (8, 12), the player and the monster where they were.
level5_expect_blast_drawn() {
  wait_for "光"
  chased_is "8 10" "8 12" || fail "after the shot: player ($(player_at)), monster ($(monster_at))"
  local s lit=0 line
  s=$(screen)
  while IFS= read -r line; do
    [[ $line == *光光光* ]] && lit=$((lit + 3))
    [[ $line == *光怪光* ]] && lit=$((lit + 2))
  done <<<"$s"
  [ "$lit" = 8 ] || fail "the blast lights $lit cells around the monster, not 8"
}

# A key, a second, the blast screen, a second, the story and the award; the
# level neither saves nor counts as won.
level5_expect_gun_ending() {
  press x
  wait_for "炸炸炸炸炸炸炸炸炸炸炸炸炸炸炸炸炸炸炸炸炸炸炸炸炸炸炸炸炸炸"
  wait_for "已对玩家发送金币奖励"
  wait_for "恭喜获得:[金币]x10"
  [ ! -e "$WORK/file/userdata.txt" ] || fail "the gun ending wrote the save file"
  press x
  wait_main_menu
}

# The level select, then level 5 (key 8), which is in progress.
play_level5() {
  press 1
  wait_for "第五关:天黑请闭眼(冒险中)"
  press 8
  wait_for "当前难度:$1"
  wait_for "看来你也不是第一次玩了"
}
