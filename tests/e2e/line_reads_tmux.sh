#!/usr/bin/env bash
# Typed lines in a real terminal (tmux): the code and the network answer
# pasted at once; a terminal command pasted into the code, and a resize after
# it; Ctrl+Z at the login suspending the game like any program; a rejected
# code whose message stays in the shell after the game has ended; and a
# resize half-way through each line read (the login's code, the settings'
# T, level 3's password), with Esc and the cursor keys typed into the code.
# Usage: bash tests/e2e/line_reads_tmux.sh /abs/path/to/vqz   (from the repository root)
set -euo pipefail
source "$(dirname "$0")/lib/tmux.sh"
e2e_init_tmux "$@"

write_wrapper '
mv status.tmp status
echo "[the game has ended]"
exec sleep 600'

# The game's output as it leaves for the pane, to tell when it has drawn the
# screen again: each whole redraw begins by erasing the window.
pipe_output() {
  : >"$WORK/out.bytes"
  T pipe-pane -t "$TMUX_SESSION" "cat >> '$WORK/out.bytes'"
}
erases() { python3 -c 'import sys; print(open(sys.argv[1], "rb").read().count(b"\x1b[2J"))' "$WORK/out.bytes"; }
erased_since() { (($(erases) > $1)); }
resize_to() {
  local before
  before=$(erases)
  T resize-window -t "$TMUX_SESSION" -x "$1" -y "$2"
  until_true erased_since "$before" || fail "no redraw after the resize to $1 x $2"
}

# typed_under PROMPT TEXT: PROMPT is a whole row of the screen, the row under
# it is TEXT (ASCII), and the cursor stands right after it.
typed_under() {
  local s row
  s=$(screen) || return 1
  row=$(grep -nxF -- "$1" <<<"$s" | head -1 | cut -d: -f1)
  [ -n "$row" ] || return 1
  [ "$(sed -n "$((row + 1))p" <<<"$s")" = "$2" ] || return 1
  [ "$(pane_flag cursor_y)" = "$row" ] && [ "$(pane_flag cursor_x)" = "${#2}" ]
}
expect_typed_under() {
  until_true typed_under "$1" "$2" ||
    fail "$3: not \"$1\" with \"$2\" under it and the cursor after it (cursor at $(pane_flag cursor_x),$(pane_flag cursor_y))"
}

# resize_mid_line PROMPT FIRST REST: at the line read under PROMPT, FIRST
# typed, the window made smaller and larger and back; then Backspace and
# REST, and Enter. The prompt stands as it was throughout, the typed text on
# its own row with the cursor after it, and Backspace erases typed text only.
resize_mid_line() {
  press "$2"
  expect_typed_under "$1" "$2" "typed"
  resize_to 50 16
  resize_to 150 45
  resize_to 120 40
  expect_typed_under "$1" "$2" "after the resizes"
  T send-keys -t "$TMUX_SESSION" BSpace
  expect_typed_under "$1" "${2%?}" "after Backspace"
  press "$3"
  expect_typed_under "$1" "${2%?}$3" "typed on"
  T send-keys -t "$TMUX_SESSION" Enter
}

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
# brings the login back with what was typed of the code, and the code typed
# on is read as it is.
tmux_game 120 40 "cd '$WORK' && exec bash --norc --noprofile -i"
wait_for "bash-"
type_line "'$VQZ'"
read_fresh_code
press "${CODE:0:2}"
expect_typed_under "初始存档码:$CODE" "${CODE:0:2}" "typed"
press_ctrl z
wait_for "Stopped"
type_line "fg"
expect_typed_under "初始存档码:$CODE" "${CODE:0:2}" "back from the suspension"
enter_code "${CODE:2:2}"
allow_no_network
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
# --- a resize while a line is typed ---------------------------------------

START="$(coin_char 2)b00" # 20 coins, two levels cleared, for level 3
tmux_run_game_unsettled 120 40
pipe_output
read_fresh_code
resize_mid_line "初始存档码:$CODE" "${CODE:0:2}" "${CODE:1:3}"
wait_for "是否允许游戏访问您的网络"
allow_no_network

# The settings' T asks for the code again: START this time, with Esc (the
# line so far cleared) and an arrow key (nothing) typed into it first.
open_settings
press t
read_fresh_code
press "zz"$'\e'
T send-keys -t "$TMUX_SESSION" Up
resize_mid_line "初始存档码:$CODE" "${START:0:2}" "${START:1:3}"
wait_for "是否允许游戏访问您的网络"
allow_no_network
open_settings
stories_off
close_settings

# Level 3 on normal, the intended way, to its password (as level3_tmux.sh).
press 1
wait_for "第三关:我的密码!(冒险中)"
press 6
wait_for "你在起点处发现一张纸条:你只有1次机会输入密码"
wait_player "1 1"
walk "1 1" DD "1 3"
count_turns
for i in 1 2 3 4 5 6; do
  press d
  next_turn
done
press d
wait_player "1 4"
walk "1 4" DDDSSAAAASSSDSSSAAS "10 2"
press a
wait_for "一个显示屏凭空出现:请输入密码!"
until_true pane_flag_is cursor_flag 1 || fail "no line read after the password scene"
resize_mid_line "一个显示屏凭空出现:请输入密码!" 73 31
wait_for "恭喜获得:[金币]x10"

pass
