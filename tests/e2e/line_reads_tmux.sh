#!/usr/bin/env bash
# Typed lines in a real terminal (tmux): the code and the network answer
# pasted at once; a terminal command pasted into the code, and a resize after
# it; Ctrl+Z at the login suspending the game like any program; and a
# rejected code whose message stays in the shell after the game has ended.
# Usage: bash tests/e2e/line_reads_tmux.sh /abs/path/to/vqz   (from the repository root)
set -euo pipefail
source "$(dirname "$0")/lib/tmux.sh"
e2e_init_tmux "$@"

write_wrapper '
mv status.tmp status
echo "[the game has ended]"
exec sleep 600'

start_game() {
  rm -f "$WORK/status"
  tmux_game 120 40 "exec bash $WORK/run.sh"
}

# Both lines in one burst: the second is the answer to the network question,
# not a key press for the menu (key 0 there would save).
start_game
read_fresh_code
press "$CODE"$'\r0\r'
wait_for "第一章节:矩阵探秘(冒险中)"
[ ! -e "$WORK/file/userdata.txt" ] || fail "the answer 0 was taken as the menu's save key"
press_ctrl c
wait_file "$WORK/status"

# A window title command pasted into the code: kept out of the line, so that
# the screen drawn again after a resize does not send it to the terminal.
start_game
read_fresh_code
TITLE=$(pane_flag pane_title)
type_line "$CODE"$'\e]2;PWNED\a'
wait_for "是否允许游戏访问您的网络"
T resize-window -t "$TMUX_SESSION" -x 100 -y 30
allow_no_network
[ "$(pane_flag pane_title)" = "$TITLE" ] || fail "the pane's title became $(pane_flag pane_title)"
press_ctrl c
wait_file "$WORK/status"

# Ctrl+Z at the login, in a shell with job control: the game stops, "fg"
# brings the login back, and the code typed then is read as it is.
tmux_game 120 40 "cd '$WORK' && exec bash --norc --noprofile -i"
wait_for "bash-"
type_line "'$VQZ'"
read_fresh_code
press_ctrl z
wait_for "Stopped"
type_line "fg"
wait_for "初始存档码:$CODE"
login "$CODE"
press_ctrl c

# A rejected code: the game ends with status 1, and its message is still to
# be read in the shell.
start_game
read_fresh_code
type_line "${CODE:0:1}z${CODE:2:2}"
wait_file "$WORK/status"
wait_for "[the game has ended]"
[ "$(cat "$WORK/status")" = 1 ] || fail "exit status $(cat "$WORK/status"), want 1"
shows_line "读入存档码错误,代码:0x01" || fail "the reason the game ended is gone from the shell"
pass
