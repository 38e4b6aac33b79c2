#!/usr/bin/env bash
# A game recorded and replayed in a real terminal (tmux). Recorded: a fresh
# code, stories off, level 1 on normal won by the kick (as level1_tmux.sh
# plays it), back on the main menu, then Ctrl+C. Replayed with --speed 0:
# the same main menu as the last screen, with the note that the replay has
# ended under it; a key ends it with status 0. The replay leaves the save
# file as it found it. Last, a damaged recording and one of another game
# version, refused with one line on standard error and status 2.
# Usage: bash tests/e2e/replay_tmux.sh /abs/path/to/vqz   (from the repository root)
set -euo pipefail
source "$(dirname "$0")/lib/tmux.sh"
e2e_init_tmux "$@"

# run_with ARGS...: the game in $WORK with ARGS; its exit status lands in
# $WORK/status, and a line of the shell's own shows once it has ended.
run_with() {
  rm -f "$WORK/status"
  printf 'cd %q && %q' "$WORK" "$VQZ" >"$WORK/run.sh"
  printf ' %q' "$@" >>"$WORK/run.sh"
  printf '\necho $? > status.tmp && mv status.tmp status\necho "[the game has ended]"\nexec sleep 600\n' \
    >>"$WORK/run.sh"
  tmux_game 120 50 "exec bash $WORK/run.sh"
}
ended_with() {
  wait_file "$WORK/status"
  wait_for "[the game has ended]"
  [ "$(cat "$WORK/status")" = "$1" ] || fail "exit status $(cat "$WORK/status"), want $1"
}

SAVED="$(coin_char 1)a00" # 10 coins, level 1 cleared

run_with --record game.vqzr
login
open_settings
stories_off
close_settings
play_level1 "普通模式"
win_level1_by_the_kick
wait_for "恭喜获得:[金币]x10"
expect_saved "$SAVED"
press x
wait_main_menu
wait_for "第一章节:矩阵探秘(冒险中)"
RECORDED=$(screen)
press_ctrl c
ended_with 130
head -1 "$WORK/game.vqzr" | grep -qxF "vqz-recording 2 v1.0.0-pre2" || fail "no header: $(head -1 "$WORK/game.vqzr")"

# Another code in the save file: the replay's win must not replace it.
printf 'Q000' >"$WORK/file/userdata.txt"
run_with --replay game.vqzr --speed 0
wait_for "回放结束,按任意键退出"
REPLAYED=$(screen)
[ "$REPLAYED" = "$RECORDED"$'\n\n'"回放结束,按任意键退出" ] ||
  fail "the replay's last screen is not the recorded one: $(diff <(echo "$RECORDED") <(echo "$REPLAYED"))"
press x
ended_with 0
expect_saved Q000

# Refused before the terminal is touched: one line, status 2.
refused() {
  local status=0 error
  error=$(cd "$WORK" && "$VQZ" --replay "$1" 2>&1 </dev/null) || status=$?
  [ "$status" = 2 ] || fail "$1: exit status $status, want 2"
  [ "$error" = "$2" ] || fail "$1: said '$error', want '$2'"
}
sed '5s/.*/5 jump/' "$WORK/game.vqzr" >"$WORK/damaged.vqzr"
refused damaged.vqzr "vqz: damaged.vqzr: line 5: unknown event 'jump'"
sed '1s/pre2/pre1/' "$WORK/game.vqzr" >"$WORK/older.vqzr"
refused older.vqzr "vqz: older.vqzr: recorded by vqz v1.0.0-pre1, this is vqz v1.0.0-pre2"

pass
