#!/usr/bin/env bash
# The game in a real terminal (tmux): the login, the main menu in its colours,
# the save on key 0, and Ctrl+C ending the game with status 130 and leaving
# the terminal exactly as it was. A second run: the message box over the
# settings console and the screen under it afterwards, then SIGTERM, which
# must leave the terminal as it was too. Then a suspension from outside at
# the login and the return to it. Last, runs where the game cannot draw.
# Usage: bash tests/e2e/terminal_tmux.sh /abs/path/to/vqz   (from the repository root)
set -euo pipefail
source "$(dirname "$0")/lib/tmux.sh"
e2e_init_tmux "$@"

# A wrapper shell records the terminal settings before and after the game,
# and its exit status, then prints a line of its own: once that line shows,
# tmux has taken in all the game wrote before it ended.
write_wrapper '
mv status.tmp status
echo "[the game has ended]"
exec sleep 600'

start_game() {
  rm -f "$WORK/status" "$WORK/stty.before" "$WORK/stty.after"
  tmux_game 120 40 "exec bash $WORK/run.sh"
}

# The game has ended with status $1, leaving the terminal as it found it.
check_restored() {
  wait_file "$WORK/status"
  wait_for "[the game has ended]"
  [ "$(cat "$WORK/status")" = "$1" ] || fail "exit status $(cat "$WORK/status"), want $1"
  [ "$(cat "$WORK/stty.before")" = "$(cat "$WORK/stty.after")" ] ||
    fail "terminal settings changed: $(cat "$WORK/stty.before") -> $(cat "$WORK/stty.after")"
  pane_flag_is alternate_on 0 || fail "alternate screen left on"
  pane_flag_is cursor_flag 1 || fail "cursor left hidden"
}

start_game
# The cursor is shown while the code is typed.
read_fresh_code
until_true pane_flag_is cursor_flag 1 || fail "cursor hidden during line input"
login "$CODE"

# Main menu, in its colours: the chapter line bright red (91), the
# announcement line bright blue (94); on the alternate screen, no cursor.
wait_for_ansi $'\e[91m第一章节:矩阵探秘(冒险中)'
wait_for_ansi $'\e[94m想要查看游戏动态?按Ctrl+Z查看公告或按G进入官网!'
pane_flag_is alternate_on 1 || fail "the game is not on the alternate screen"
until_true pane_flag_is cursor_flag 0 || fail "cursor shown in the menu"

# Key 0 saves: exactly the four bytes of the code, no line end.
press 0
wait_for "./file/userdata.txt修改已生效:$CODE"
expect_saved "$CODE"

# Ctrl+C: status 130, terminal settings, screen and cursor as before.
press_ctrl c
check_restored 130

# Second run: any other key on page 1 of the settings console shows the
# message box; a key dismisses it and the page shows again.
start_game
login
open_settings
press x
wait_for "该功能暂未实现,敬请期待!"
wait_for "| 敬请期待 "
press q
wait_gone "该功能暂未实现,敬请期待!"
wait_for "温馨提示:如果想重新输入存档码,请按下字符T"

# SIGTERM from outside: the default status of the signal, terminal restored.
GAME=$(pgrep -P "$(pane_flag pane_pid)" | head -1)
[ -n "$GAME" ] || fail "game process not found"
kill -TERM "$GAME"
check_restored 143

# Suspended from outside while the code is being typed, in a shell with job
# control: the shell gets its terminal back as it was, and "fg" brings the
# login screen back at once, where the code can still be typed.
tmux_game 120 40 "cd '$WORK' && exec bash --norc --noprofile -i"
wait_for "bash-"
T send-keys -t "$TMUX_SESSION" -l "stty -g > stty.shell; '$VQZ'"
T send-keys -t "$TMUX_SESSION" Enter
read_fresh_code
GAME=$(pgrep -P "$(pane_flag pane_pid)" | head -1)
[ -n "$GAME" ] || fail "game process not found"
kill -TSTP "$GAME"
wait_for "Stopped"
type_line "stty -g > stty.stopped; fg"
wait_for "初始存档码:$CODE"
[ "$(cat "$WORK/stty.shell")" = "$(cat "$WORK/stty.stopped")" ] ||
  fail "terminal settings while suspended: $(cat "$WORK/stty.stopped")"
login "$CODE"
press_ctrl c

# Standard output not a terminal (a file), or a terminal that cannot show
# the screen (TERM=dumb): one plain line on standard error and a failure
# status, before anything is drawn.
mkdir "$WORK/nodraw"
(cd "$WORK/nodraw" && printf '%s\n0\n' "$CODE" |
  timeout "$E2E_TIMEOUT" "$VQZ" >stdout 2>stderr) && STATUS=0 || STATUS=$?
[ "$STATUS" = 1 ] || fail "output to a file: status $STATUS, want 1"
[ ! -s "$WORK/nodraw/stdout" ] || fail "output to a file: something was drawn: $(od -c "$WORK/nodraw/stdout" | head -3)"
[ "$(wc -l <"$WORK/nodraw/stderr")" = 1 ] && grep -q "standard output is not a terminal" "$WORK/nodraw/stderr" ||
  fail "output to a file: no one-line message: $(cat "$WORK/nodraw/stderr")"
tmux_game 120 40 "cd '$WORK/nodraw' && TERM=dumb '$VQZ' 2>stderr; echo \"[status \$?]\"; exec sleep 600"
wait_for "[status 1]"
shows "第一章节" && fail "TERM=dumb: the game drew its screen"
[ "$(wc -l <"$WORK/nodraw/stderr")" = 1 ] && grep -q "TERM=dumb" "$WORK/nodraw/stderr" ||
  fail "TERM=dumb: no one-line message: $(cat "$WORK/nodraw/stderr")"
pass
