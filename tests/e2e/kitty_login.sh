#!/usr/bin/env bash
# The game in a real kitty (under Xvfb), with the kitty keyboard protocol on:
# the login typed in with real key events (the protocol is popped while a line
# is read, so the typed text echoes), key 0 saving, and Ctrl+C leaving neither
# stray key events nor changed settings behind in the terminal.
# Usage: bash tests/e2e/kitty_login.sh /abs/path/to/vqz   (from the repository root)
set -euo pipefail

VQZ=${1:?usage: kitty_login.sh /path/to/vqz}
for tool in kitty Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset TMUX KITTY_WINDOW_ID KITTY_LISTEN_ON

REPO=$PWD
WORK=$(mktemp -d)
SOCK=unix:$WORK/kitty.sock
PIDS=()
cleanup() {
  local pid
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT
[ -d "$REPO/strings" ] && ln -s "$REPO/strings" "$WORK/strings"

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  screen >&2 || true
  exit 1
}

screen() { kitty @ --to "$SOCK" get-text 2>/dev/null; }

wait_for() {
  local i
  for ((i = 0; i < 300; i++)); do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.05
  done
  fail "timed out waiting for: $1"
}

wait_file() {
  local i
  for ((i = 0; i < 300; i++)); do
    [ -s "$1" ] && return 0
    sleep 0.05
  done
  fail "timed out waiting for $1"
}

# A free display number of our own.
DNUM=
for ((d = 70 + RANDOM % 100; d < 400; d++)); do
  if [ ! -e "/tmp/.X$d-lock" ] && [ ! -e "/tmp/.X11-unix/X$d" ]; then DNUM=$d; break; fi
done
[ -n "$DNUM" ] || fail "no free X display"
export DISPLAY=:$DNUM
Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
PIDS+=($!)
for ((i = 0; i < 100; i++)); do
  [ -e "/tmp/.X11-unix/X$DNUM" ] && break
  sleep 0.05
done
[ -e "/tmp/.X11-unix/X$DNUM" ] || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"

# The wrapper shell records the settings before and after the game, then
# reads whatever input is still pending (key events the game left behind).
cat >"$WORK/run.sh" <<EOF
cd "$WORK"
stty -g > stty.before
"$VQZ"
echo \$? > status.tmp
stty -g > stty.after
mv status.tmp status
stty -icanon -echo min 0 time 5
dd bs=4096 count=1 of=leftover 2>/dev/null
stty "\$(cat stty.before)"
echo done > drained
exec sleep 60
EOF

LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE -o allow_remote_control=yes \
  --listen-on "$SOCK" bash "$WORK/run.sh" >"$WORK/kitty.log" 2>&1 &
PIDS+=($!)

wait_for "初始存档码:"
CODE=$(screen | sed -n 's/.*初始存档码:\([^ ]*\).*/\1/p' | head -1)
[ ${#CODE} -eq 4 ] || fail "no four-character fresh code on the login screen: '$CODE'"
WID=$(xdotool search --class kitty | head -1)
[ -n "$WID" ] || fail "no kitty window"
xdotool windowfocus --sync "$WID" 2>/dev/null || xdotool windowfocus "$WID"

# Typed with real key presses and releases; it echoes only if the game popped
# the keyboard flags for the line read.
xdotool type --delay 40 "$CODE"
xdotool key Return
wait_for "是否允许游戏访问您的网络"
screen | grep -qx -- "$CODE" || fail "the typed code did not echo as text"
xdotool type --delay 40 0
xdotool key Return
wait_for "第一章节:矩阵探秘(冒险中)"

xdotool key 0
wait_for "./file/userdata.txt修改已生效:$CODE"
wait_file "$WORK/file/userdata.txt"
[ "$(od -An -c "$WORK/file/userdata.txt" | tr -d ' \n')" = "$CODE" ] ||
  fail "save file is not exactly '$CODE': $(od -An -c "$WORK/file/userdata.txt")"

# Ctrl+C ends the game; Ctrl is released only after it has gone, so a
# keyboard mode left behind would send that release to the shell.
xdotool keydown ctrl
xdotool key c
wait_file "$WORK/status"
xdotool keyup ctrl
xdotool key shift
wait_file "$WORK/drained"
[ "$(cat "$WORK/status")" = 130 ] || fail "exit status $(cat "$WORK/status"), want 130"
[ "$(cat "$WORK/stty.before")" = "$(cat "$WORK/stty.after")" ] ||
  fail "terminal settings changed: $(cat "$WORK/stty.before") -> $(cat "$WORK/stty.after")"
[ ! -s "$WORK/leftover" ] || fail "stray input after the game: $(od -An -c "$WORK/leftover")"
screen | grep -qF "矩阵探秘" && fail "the game's screen is still shown after it ended"
echo "PASS: kitty_login"
