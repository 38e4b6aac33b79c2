# The player's side in kitty: an X server of this script's own (Xvfb on a
# display it picks itself), kitty on it with remote control on a socket in
# $WORK, real key presses and releases from xdotool, the screen read over
# the socket. Source it, then e2e_init_kitty "$@".
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

KITTY_TEXT=$(dirname "${BASH_SOURCE[0]}")/kitty_text.py
# The system's Python (kitty's own) starts fastest; a wrapper shim would add
# to every look at the screen.
KITTY_PYTHON=$(command -v /usr/bin/python3 || command -v python3 || true)

e2e_init_kitty() {
  e2e_init "$@" kitty Xvfb xdotool python3
  KITTY_SOCKET=unix:$WORK/kitty.sock
  start_xvfb
}

# Xvfb chooses a free display itself and writes its number once it takes
# connections: no two tests can pick the same one.
display_known() { grep -qx '[0-9][0-9]*' "$WORK/xvfb.display" 2>/dev/null; }
start_xvfb() {
  : >"$WORK/xvfb.display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$WORK/xvfb.display" >"$WORK/xvfb.log" 2>&1 &
  background_pid $!
  until_true display_known || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
  DISPLAY=:$(cat "$WORK/xvfb.display")
  export DISPLAY
}

screen() { "$KITTY_PYTHON" -I -S "$KITTY_TEXT" "$KITTY_SOCKET"; }
screen_ansi() { "$KITTY_PYTHON" -I -S "$KITTY_TEXT" "$KITTY_SOCKET" --ansi; }

screen_readable() { screen >/dev/null; }
# The window kitty shows, given the keyboard focus (kitty may make and drop
# other windows while it starts).
focus_kitty() {
  KITTY_WID=$(xdotool search --onlyvisible --class kitty 2>/dev/null | head -1) &&
    [ -n "$KITTY_WID" ] && timeout 10 xdotool windowfocus --sync "$KITTY_WID" 2>/dev/null
}

# kitty_run COMMAND...: kitty running COMMAND, answering on its socket, its
# window given the keyboard focus.
kitty_run() {
  LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE -o allow_remote_control=yes \
    --listen-on "$KITTY_SOCKET" "$@" >"$WORK/kitty.log" 2>&1 &
  background_pid $!
  until_true screen_readable || fail "kitty does not answer: $(cat "$WORK/kitty.log")"
  until_true focus_kitty || fail "no kitty window to focus"
}

# The game itself in $WORK. Should it end, the window stays and says how.
kitty_run_game() {
  kitty_run bash -c 'cd "$1" && "$2"; echo "[the game has ended with status $?]"; exec sleep 600' \
    bash "$WORK" "$VQZ"
}

# One key at a time: a press and its release.
press() {
  local key
  for key in "$@"; do xdotool key "$key"; done
}
press_ctrl() { xdotool key "ctrl+$1"; }
# Typed with real key presses and releases, 40 ms apart.
type_line() {
  xdotool type --delay 40 "$1"
  xdotool key Return
}
