#!/usr/bin/env bash
# The game in a real terminal (tmux): the login, the main menu in its colours,
# the save on key 0, and Ctrl+C ending the game with status 130 and leaving
# the terminal exactly as it was. A second run: the message box over the
# settings console and the screen under it afterwards, then SIGTERM, which
# must leave the terminal as it was too. Last, a run without a terminal.
# Usage: bash tests/e2e/terminal_tmux.sh /abs/path/to/vqz   (from the repository root)
set -euo pipefail

VQZ=${1:?usage: terminal_tmux.sh /path/to/vqz}
command -v tmux >/dev/null || { echo "tmux is not installed" >&2; exit 1; }
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset TMUX

REPO=$PWD
WORK=$(mktemp -d)
SOCK=vqz-e2e-$$-$RANDOM
T() { tmux -L "$SOCK" "$@"; }
cleanup() {
  T kill-server 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
[ -d "$REPO/strings" ] && ln -s "$REPO/strings" "$WORK/strings"

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  T capture-pane -p -t game >&2 2>/dev/null || true
  exit 1
}

# Waits until the pane shows `text` (capture-pane flags in $2).
wait_for() {
  local text=$1 flags=${2:--p} i
  for ((i = 0; i < 200; i++)); do
    if T capture-pane $flags -t game 2>/dev/null | grep -qF -- "$text"; then return 0; fi
    sleep 0.03
  done
  fail "timed out waiting for: $text"
}

wait_gone() {
  local i
  for ((i = 0; i < 200; i++)); do
    T capture-pane -p -t game 2>/dev/null | grep -qF -- "$1" || return 0
    sleep 0.03
  done
  fail "still shown: $1"
}

wait_file() {
  local i
  for ((i = 0; i < 200; i++)); do
    [ -s "$1" ] && return 0
    sleep 0.03
  done
  fail "timed out waiting for $1"
}

# A wrapper shell records the terminal settings before and after the game,
# and its exit status; the pane stays so the screen state can be read.
cat >"$WORK/run.sh" <<EOF
cd "$WORK"
stty -g > stty.before
"$VQZ"
echo \$? > status.tmp && mv status.tmp status
stty -g > stty.after
exec sleep 60
EOF

start_game() {
  T kill-session -t game 2>/dev/null || true
  rm -f "$WORK/status" "$WORK/stty.before" "$WORK/stty.after"
  T -f /dev/null new-session -d -s game -x 120 -y 40 "exec bash $WORK/run.sh"
}

# The login: the fresh code read off the screen and typed in, then 0 for the
# network; ends on the main menu.
login() {
  wait_for "初始存档码:"
  CODE=$(T capture-pane -p -t game | sed -n 's/.*初始存档码:\([^ ]*\).*/\1/p' | head -1)
  [ ${#CODE} -eq 4 ] || fail "no four-character fresh code on the login screen: '$CODE'"
  # The cursor is shown while the code is typed.
  [ "$(T display -p -t game '#{cursor_flag}')" = 1 ] || fail "cursor hidden during line input"
  T send-keys -t game -l "$CODE"
  T send-keys -t game Enter
  wait_for "是否允许游戏访问您的网络"
  T send-keys -t game -l 0
  T send-keys -t game Enter
  wait_for "第一章节:矩阵探秘(冒险中)"
}

# The game has ended with status $1, leaving the terminal as it found it.
check_restored() {
  wait_file "$WORK/status"
  wait_file "$WORK/stty.after"
  [ "$(cat "$WORK/status")" = "$1" ] || fail "exit status $(cat "$WORK/status"), want $1"
  [ "$(cat "$WORK/stty.before")" = "$(cat "$WORK/stty.after")" ] ||
    fail "terminal settings changed: $(cat "$WORK/stty.before") -> $(cat "$WORK/stty.after")"
  [ "$(T display -p -t game '#{alternate_on}')" = 0 ] || fail "alternate screen left on"
  [ "$(T display -p -t game '#{cursor_flag}')" = 1 ] || fail "cursor left hidden"
}

start_game
login

# Main menu, in its colours: the chapter line bright red (91), the
# announcement line bright blue (94).
SCREEN=$(T capture-pane -p -e -t game)
grep -qF $'\e[91m第一章节:矩阵探秘(冒险中)' <<<"$SCREEN" || fail "chapter line not bright red"
grep -qF $'\e[94m想要查看游戏动态?按Ctrl+Z查看公告或按G进入官网!' <<<"$SCREEN" ||
  fail "announcement line not bright blue"
[ "$(T display -p -t game '#{alternate_on}')" = 1 ] || fail "the game is not on the alternate screen"
[ "$(T display -p -t game '#{cursor_flag}')" = 0 ] || fail "cursor shown in the menu"

# Key 0 saves: exactly the four bytes of the code, no line end.
T send-keys -t game -l 0
wait_for "./file/userdata.txt修改已生效:$CODE"
wait_file "$WORK/file/userdata.txt"
[ "$(od -An -c "$WORK/file/userdata.txt" | tr -d ' \n')" = "$CODE" ] ||
  fail "save file is not exactly '$CODE': $(od -An -c "$WORK/file/userdata.txt")"

# Ctrl+C: status 130, terminal settings, screen and cursor as before.
T send-keys -t game C-c
check_restored 130

# Second run: any other key on page 1 of the settings console shows the
# message box; a key dismisses it and the page shows again.
start_game
login
T send-keys -t game C-e
wait_for "控制台(第1页)"
T send-keys -t game -l x
wait_for "该功能暂未实现,敬请期待!"
wait_for "| 敬请期待 "
T send-keys -t game -l q
wait_gone "该功能暂未实现,敬请期待!"
T capture-pane -p -t game | grep -qF "温馨提示:如果想重新输入存档码,请按下字符T" ||
  fail "the settings page was not shown again under the box"

# SIGTERM from outside: the default status of the signal, terminal restored.
GAME=$(pgrep -P "$(T display -p -t game '#{pane_pid}')" | head -1)
[ -n "$GAME" ] || fail "game process not found"
kill -TERM "$GAME"
check_restored 143

# Without a controlling terminal (standard input piped): the login still
# reads its lines, and the first key wait ends the game with a message and a
# failure status instead of spinning.
if command -v setsid >/dev/null; then
  mkdir "$WORK/notty"
  (cd "$WORK/notty" && printf '%s\n0\n' "$CODE" |
    timeout 10 setsid -w "$VQZ" >stdout 2>stderr) && STATUS=0 || STATUS=$?
  [ "$STATUS" = 1 ] || fail "without a terminal: status $STATUS, want 1"
  grep -qF "第一章节:矩阵探秘(冒险中)" "$WORK/notty/stdout" ||
    fail "without a terminal: the login did not reach the menu"
  [ "$(wc -l <"$WORK/notty/stderr")" = 1 ] && grep -q "terminal" "$WORK/notty/stderr" ||
    fail "without a terminal: no one-line message: $(cat "$WORK/notty/stderr")"
fi
echo "PASS: terminal_tmux"
