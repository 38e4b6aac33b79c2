#!/usr/bin/env bash
# Held keys for real: the game in kitty (under Xvfb), level 1 on easy. After
# the first visit to the door the key waits at (1, 8); at (1, 7) D and S are
# held down together (real key presses, then releases). They act in one
# turn, right and then down, to (2, 8): the turn ends off the key's cell, so
# the key does not flee, which it would have done had D made a turn of its
# own.
# Usage: bash tests/e2e/kitty_held_keys.sh /abs/path/to/vqz   (from the repository root)
set -euo pipefail

VQZ=${1:?usage: kitty_held_keys.sh /path/to/vqz}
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
[ -d "$REPO/strings" ] && cp -R "$REPO/strings" "$WORK/strings"

screen() { kitty @ --to "$SOCK" get-text 2>/dev/null; }

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  screen >&2 || true
  exit 1
}

wait_for() {
  local i
  for ((i = 0; i < 300; i++)); do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.05
  done
  fail "timed out waiting for: $1"
}

# Where the player's glyph stands in the grid: "row col". The grid starts on
# the third line of a turn (a one-line hint, an empty line); a cell is two
# columns, a glyph two columns, a blank one.
player_at() {
  local n=0 line prefix glyphs
  while IFS= read -r line; do
    if [[ $line == *我* ]]; then
      prefix=${line%%我*}
      glyphs=${prefix// /}
      echo "$((n - 2)) $(((${#glyphs} * 2 + ${#prefix} - ${#glyphs}) / 2))"
      return 0
    fi
    n=$((n + 1))
  done < <(screen)
  echo "none"
}

wait_player() {
  local i
  for ((i = 0; i < 200; i++)); do
    [ "$(player_at)" = "$1" ] && return 0
    sleep 0.05
  done
  fail "player not at ($1) but at ($(player_at))"
}

# One key a turn: single presses far enough apart (the game takes keys that
# come within 30 ms of each other as held together) that each ends a key
# wait of its own; then the turn of the last one shows the player at
# (row, col). Reading kitty's screen takes half a second, so only the end of
# a walk is checked.
walk() {
  local keys=$1 want=$2 list=() i
  for ((i = 0; i < ${#keys}; i++)); do list+=("${keys:i:1}"); done
  xdotool key --delay 120 "${list[@],,}"
  wait_player "$want"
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

cat >"$WORK/run.sh" <<EOF
cd "$WORK"
exec "$VQZ"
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

xdotool type --delay 40 "$CODE"
xdotool key Return
wait_for "是否允许游戏访问您的网络"
xdotool type --delay 40 0
xdotool key Return
wait_for "第一章节:矩阵探秘(冒险中)"

# Settings console: easy on page 1, stories off on page 2, back to the menu.
xdotool key ctrl+e
wait_for "控制台(第1页)"
xdotool key 1
wait_for "1.简单模式(已选择)"
xdotool key d
wait_for "控制台(第2页)"
xdotool key 1
wait_for "目前状态:不显示剧情"
xdotool key b
wait_for "按字母S进入喵呜的良心商店!"

xdotool key 1
wait_for "第一关:初探矩阵(冒险中)"
xdotool key 4
wait_for "当前难度:简单模式"
wait_for "尝试着使用W,A,S,D控制角色进入大门吧!"
wait_player "1 1"

# To the door, where the key shows; then round by row 4 and row 1 to (1, 7),
# beside the key.
walk SSSDDDDDSDDSSAAASAAAA "8 1"
wait_for "你没有钥匙打不开门,钥匙就在地图的某个角落,加油!"
walk DDDDWDDDWWAAWAAAAAWWWDDDDDD "1 7"

# D and S held down together for a tenth of a second (well short of the
# key repeat), then released.
xdotool keydown d
xdotool keydown s
sleep 0.1
xdotool keyup s
xdotool keyup d
wait_player "2 8"
# Still so a moment later, and the key has not fled.
sleep 0.5
[ "$(player_at)" = "2 8" ] || fail "the held keys moved on to ($(player_at))"
screen | grep -qF "你没有钥匙打不开门" || fail "the key fled: the turn ended on its cell"
screen | sed -n 4p | grep -qF "钥" || fail "the key is gone from (1, 8)"

echo "PASS: kitty_held_keys"
