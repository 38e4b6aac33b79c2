#!/usr/bin/env bash
# The game in a real kitty (under Xvfb), with the kitty keyboard protocol on:
# the login typed in with real key events (the protocol is popped while a line
# is read, so the typed text echoes), key 0 saving, and Ctrl+C leaving neither
# stray key events nor changed settings behind in the terminal.
# Usage: bash tests/e2e/kitty_login.sh /abs/path/to/vqz   (from the repository root)
set -euo pipefail
source "$(dirname "$0")/lib/kitty.sh"
e2e_init_kitty "$@"

# The wrapper shell records the settings before and after the game, then
# takes in whatever input reaches it up to the letter z, which the test
# types last: the keys released after the game ended come before it, and
# must have sent nothing (left in the kitty protocol, they would send escape
# codes, and the z too). Then it prints a line of its own: once that shows,
# kitty has taken in all the game wrote.
write_wrapper "$(
  cat <<'RUN'
stty -icanon -echo min 1 time 0
mv status.tmp status
IFS= read -r -d z -t "$E2E_TIMEOUT" left && got=z || got="no z"
printf %s "$left" > leftover
stty "$(cat stty.before)"
echo "$got" > drained
echo "[the game has ended]"
exec sleep 600
RUN
)"

kitty_run bash "$WORK/run.sh"

# Typed with real key presses and releases; it echoes only if the game popped
# the keyboard flags for the line read.
read_fresh_code
enter_code "$CODE"
shows_line "$CODE" || fail "the typed code did not echo as text"
allow_no_network

press 0
wait_for "./file/userdata.txt修改已生效:$CODE"
expect_saved "$CODE"

# Ctrl+C ends the game; Ctrl is released only after it has gone, so a
# keyboard mode left behind would send that release to the shell.
xdotool keydown ctrl
xdotool key c
wait_file "$WORK/status"
xdotool keyup ctrl
press shift z
wait_file "$WORK/drained"
wait_for "[the game has ended]"
[ "$(cat "$WORK/status")" = 130 ] || fail "exit status $(cat "$WORK/status"), want 130"
[ "$(cat "$WORK/stty.before")" = "$(cat "$WORK/stty.after")" ] ||
  fail "terminal settings changed: $(cat "$WORK/stty.before") -> $(cat "$WORK/stty.after")"
[ "$(cat "$WORK/drained")" = z ] ||
  fail "the z typed after the game did not reach the shell as a z: $(od -An -c "$WORK/leftover")"
[ ! -s "$WORK/leftover" ] || fail "stray input after the game: $(od -An -c "$WORK/leftover")"
shows "矩阵探秘" && fail "the game's screen is still shown after it ended"
pass
