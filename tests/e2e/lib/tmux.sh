# The player's side in tmux: the game in a detached session of a tmux
# server of this script's own (its socket in $WORK, so it goes with it),
# read with capture-pane and typed to with send-keys. Source it, then e2e_init "$@".
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

e2e_init_tmux() {
  e2e_init "$@" tmux
  TMUX_SOCKET=$WORK/tmux.sock
  at_exit tmux -S "$TMUX_SOCKET" kill-server
  TMUX_SESSION=game0 # none yet
}

T() { tmux -S "$TMUX_SOCKET" "$@"; }

# tmux_game WIDTH HEIGHT COMMAND: a new session with COMMAND run by the
# shell in it, in place of the one before (a session of its own, so nothing
# of an earlier run shows, and the server stays up between runs); the pane
# stays when COMMAND ends.
TMUX_RUNS=0
tmux_game() {
  local before=$TMUX_SESSION
  TMUX_RUNS=$((TMUX_RUNS + 1))
  TMUX_SESSION=game$TMUX_RUNS
  # One command list, so that the option holds even for a command that ends
  # at once. The pane's TERM is "screen", a terminal of the sixteen colours
  # the scripts expect, unless TMUX_TERM names another (tmux's own default,
  # tmux-256color, gets the classic colours in 256).
  T -f /dev/null start-server \; set-option -g default-terminal "${TMUX_TERM:-screen}" \; \
    new-session -d -s "$TMUX_SESSION" -x "$1" -y "$2" "$3" \; \
    set-option -t "$TMUX_SESSION" remain-on-exit on >/dev/null
  T kill-session -t "$before" 2>/dev/null || true
}

# The game itself in $WORK, in a WIDTH × HEIGHT pane.
tmux_run_game() { tmux_game "$1" "$2" "cd '$WORK' && exec '$VQZ'"; }
# The same with the settle window off (VQZ_SETTLE_MS=0): keys that come apart
# are turns apart, however close, as count_turns needs.
tmux_run_game_unsettled() { tmux_game "$1" "$2" "cd '$WORK' && VQZ_SETTLE_MS=0 exec '$VQZ'"; }

screen() { T capture-pane -p -t "$TMUX_SESSION" 2>/dev/null; }
screen_ansi() { T capture-pane -p -e -t "$TMUX_SESSION" 2>/dev/null; }

press() {
  local key
  for key in "$@"; do T send-keys -t "$TMUX_SESSION" -l "$key"; done
}
# KEYS in one burst: held together for the game (within its 30 ms).
press_together() { T send-keys -t "$TMUX_SESSION" -l "$1"; }
press_ctrl() { T send-keys -t "$TMUX_SESSION" "C-$1"; }
# A key by tmux's name for it: PPage, NPage, Up, Down, ...
press_named() { T send-keys -t "$TMUX_SESSION" "$1"; }
type_line() {
  T send-keys -t "$TMUX_SESSION" -l "$1"
  T send-keys -t "$TMUX_SESSION" Enter
}

# pane_flag NAME: a tmux format variable of the pane (alternate_on,
# cursor_flag, pane_pid, ...).
pane_flag() { T display -p -t "$TMUX_SESSION" "#{$1}"; }
pane_flag_is() { [ "$(pane_flag "$1")" = "$2" ]; }

# count_turns: from now on each step of `walk` waits until the game has read
# its key from the terminal (nothing is left in the pane's input queue), so a
# step that changes nothing on screen, and so makes the game send nothing,
# is still a turn of its own before the next key comes. The game must run
# without a settle window (tmux_run_game_unsettled), or the next key could
# join the burst of the one before.
count_turns() {
  TURN_TEXT=1
  TURNS_TTY=$(pane_flag pane_tty)
}
input_taken() {
  python3 -c 'import fcntl, os, struct, sys, termios
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
sys.exit(struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"0000"))[0] != 0)' "$TURNS_TTY"
}
next_turn() { until_true input_taken || fail "the game did not read the key"; }
