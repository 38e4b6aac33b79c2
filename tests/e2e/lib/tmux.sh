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
  # at once.
  T -f /dev/null new-session -d -s "$TMUX_SESSION" -x "$1" -y "$2" "$3" \; \
    set-option -t "$TMUX_SESSION" remain-on-exit on >/dev/null
  T kill-session -t "$before" 2>/dev/null || true
}

# The game itself in $WORK, in a WIDTH × HEIGHT pane.
tmux_run_game() { tmux_game "$1" "$2" "cd '$WORK' && exec '$VQZ'"; }

screen() { T capture-pane -p -t "$TMUX_SESSION" 2>/dev/null; }
screen_ansi() { T capture-pane -p -e -t "$TMUX_SESSION" 2>/dev/null; }

press() {
  local key
  for key in "$@"; do T send-keys -t "$TMUX_SESSION" -l "$key"; done
}
# KEYS in one burst: held together for the game (within its 30 ms).
press_together() { T send-keys -t "$TMUX_SESSION" -l "$1"; }
press_ctrl() { T send-keys -t "$TMUX_SESSION" "C-$1"; }
type_line() {
  T send-keys -t "$TMUX_SESSION" -l "$1"
  T send-keys -t "$TMUX_SESSION" Enter
}

# pane_flag NAME: a tmux format variable of the pane (alternate_on,
# cursor_flag, pane_pid, ...).
pane_flag() { T display -p -t "$TMUX_SESSION" "#{$1}"; }
pane_flag_is() { [ "$(pane_flag "$1")" = "$2" ]; }

# count_turns TEXT: from now on the turns a level draws are counted in the
# pane's output, by TEXT, which each turn writes once (a hint, a header); a
# step that changes nothing on screen is then told by its turn. Call it
# before the level's first turn is drawn; next_turn waits for the next turn,
# the first one included.
count_turns() {
  TURN_TEXT=$1
  TURNS=0
  : >"$WORK/pane.log"
  T pipe-pane -t "$TMUX_SESSION" "cat >> '$WORK/pane.log'"
}
turns_drawn() { grep -oF -- "$TURN_TEXT" "$WORK/pane.log" 2>/dev/null | wc -l; }
turns_at_least() { (($(turns_drawn) >= $1)); }
next_turn() {
  TURNS=$((TURNS + 1))
  until_true turns_at_least "$TURNS" || fail "turn $TURNS was not drawn (no new \"$TURN_TEXT\")"
}
