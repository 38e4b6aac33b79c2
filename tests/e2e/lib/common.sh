# Shared plumbing of the end-to-end scripts; sourced (by tmux.sh and kitty.sh),
# never run. A terminal library defines the player's side on top of it:
#   screen         the terminal's text now (fails while it cannot be read)
#   screen_ansi    the same with its SGR colour codes
#   press KEY...   single keys, one after the other (letters, digits)
#   press_ctrl K   K with Ctrl held
#   type_line TXT  text typed into a line read, then Enter
# The scripts run under `set -euo pipefail` from the repository root.

# How long a wait may take before it fails, in seconds. Generous: CI runs the
# end-to-end tests beside the unit tests on few cores; a wait that succeeds
# returns at its first look that sees the state.
export E2E_TIMEOUT=${E2E_TIMEOUT:-45}

E2E_AT_EXIT=()
E2E_PIDS=()

# e2e_init "$@" TOOL...: the path to the game from the first argument, the
# tools the script needs, a UTF-8 locale, and $WORK, a fresh working
# directory holding a copy of strings/ that goes away when the script ends.
e2e_init() {
  NAME=$(basename "$0" .sh)
  VQZ=${1:-}
  [ -n "$VQZ" ] || { echo "usage: bash tests/e2e/$NAME.sh /abs/path/to/vqz" >&2; exit 2; }
  [ -x "$VQZ" ] || { echo "not an executable: $VQZ" >&2; exit 2; }
  shift
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
  done
  export LANG=C.UTF-8 LC_ALL=C.UTF-8
  unset TMUX TMUX_PANE KITTY_WINDOW_ID KITTY_LISTEN_ON KITTY_PID
  # The colour codes the scripts expect are the terminal's own sixteen, unless
  # a script asks for the classic ones.
  unset COLORTERM VQZ_COLORS
  REPO=$PWD
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/vqz-$NAME.XXXXXX")
  trap e2e_cleanup EXIT
  trap 'exit 143' TERM
  trap 'exit 130' INT HUP
  if [ -d "$REPO/strings" ]; then cp -R "$REPO/strings" "$WORK/strings"; fi
}

# at_exit CMD...: run CMD when the script ends (latest first).
at_exit() { E2E_AT_EXIT+=("$(printf '%q ' "$@")"); }

# background_pid PID: a process of ours, ended when the script ends.
background_pid() { E2E_PIDS+=("$1"); }

e2e_cleanup() {
  local i pid
  for ((i = ${#E2E_AT_EXIT[@]} - 1; i >= 0; i--)); do eval "${E2E_AT_EXIT[i]}" 2>/dev/null || true; done
  for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  # E2E_KEEP=1 keeps the working directory (logs, save file) to look into.
  if [ "${E2E_KEEP:-0}" = 1 ]; then echo "kept: $WORK" >&2; else rm -rf "$WORK"; fi
}

fail() {
  echo "FAIL: $NAME: $*" >&2
  echo "--- screen ---" >&2
  screen >&2 2>/dev/null || echo "(the screen cannot be read: the terminal has gone)" >&2
  exit 1
}

pass() { echo "PASS: $NAME"; }

# until_true [SECONDS] CMD...: true as soon as CMD succeeds; false once
# SECONDS (default E2E_TIMEOUT) have gone by without.
until_true() {
  local limit=$E2E_TIMEOUT
  if [[ $1 =~ ^[0-9]+$ ]]; then limit=$1; shift; fi
  local end=$((${EPOCHREALTIME/./} + limit * 1000000))
  while true; do
    "$@" && return 0
    ((${EPOCHREALTIME/./} < end)) || return 1
    sleep 0.02
  done
}

# The screen is read into a variable and matched there: a pipe into
# `grep -q` may end the reader early, which pipefail counts as failing.
shows() {
  local s
  s=$(screen) || return 1
  [[ $s == *"$1"* ]]
}
shows_ansi() {
  local s
  s=$(screen_ansi) || return 1
  [[ $s == *"$1"* ]]
}
# A whole line of the screen is exactly TEXT.
shows_line() {
  local s
  s=$(screen) || return 1
  grep -qxF -- "$1" <<<"$s"
}
not_shown() { ! shows "$1"; }

wait_for() { until_true shows "$1" || fail "timed out waiting for: $1"; }
# Waits for text with its colour codes, e.g. $'\e[91m' before it.
wait_for_ansi() { until_true shows_ansi "$1" || fail "timed out waiting for (in colour): $(printf %q "$1")"; }
wait_gone() { until_true not_shown "$1" || fail "still shown: $1"; }

file_filled() { [ -s "$1" ]; }
wait_file() { until_true file_filled "$1" || fail "timed out waiting for $1"; }

# The save file holds exactly the four bytes of CODE, no line end.
saved_is() { [ "$(od -An -c "$WORK/file/userdata.txt" 2>/dev/null | tr -d ' \n')" = "$1" ]; }
expect_saved() {
  until_true saved_is "$1" ||
    fail "save file is not exactly '$1': $(od -An -c "$WORK/file/userdata.txt" 2>&1)"
}

# write_wrapper TAIL: $WORK/run.sh, a shell that runs the game in $WORK
# between two records of the terminal settings (stty.before, stty.after),
# keeps its exit status in status.tmp, then runs TAIL (shell text, which
# renames status.tmp to status when it is ready to be read).
write_wrapper() {
  {
    printf 'cd %q\n' "$WORK"
    echo 'stty -g > stty.before'
    printf '%q\n' "$VQZ"
    echo 'echo $? > status.tmp'
    echo 'stty -g > stty.after'
    printf '%s\n' "$1"
  } >"$WORK/run.sh"
}

# The character of the game's coin alphabet for N × 10 coins.
coin_char() {
  local coins
  coins=$(sed -n 's/.*C_O_I_N = "\([^"]*\)".*/\1/p' "$REPO/src/game/savecode.h")
  [ ${#coins} -gt "$1" ] || fail "coin alphabet not found in src/game/savecode.h"
  printf %s "${coins:$1:1}"
}

# The login, as a player does it. read_fresh_code sets CODE from the login
# screen; enter_code types a code and waits for the network question;
# allow_no_network answers 0 and waits for the main menu. login does all
# three, with the fresh code or the one given.
read_fresh_code() {
  wait_for "初始存档码:"
  CODE=$(screen | sed -n 's/.*初始存档码:\([^ ]*\).*/\1/p' | head -1)
  [ ${#CODE} -eq 4 ] || fail "no four-character fresh code on the login screen: '$CODE'"
}
enter_code() {
  type_line "$1"
  wait_for "是否允许游戏访问您的网络"
}
allow_no_network() {
  type_line 0
  wait_for "第一章节:矩阵探秘(冒险中)"
}
login() {
  if [ $# -gt 0 ]; then
    wait_for "初始存档码:"
    CODE=$1
  else
    read_fresh_code
  fi
  enter_code "$CODE"
  allow_no_network
}

# Back on the main menu (its last line is the way to the shop).
wait_main_menu() { wait_for "按字母S进入喵呜的良心商店!"; }

# The settings console from the main menu (Ctrl+E), back with B.
open_settings() {
  press_ctrl e
  wait_for "控制台(第1页)"
}
# From page 1: page 2, where key 1 switches the stories off.
stories_off() {
  press d
  wait_for "控制台(第2页)"
  press 1
  wait_for "目前状态:不显示剧情"
}
# From page 1: difficulty N (1 easy, 2 normal, 3 hard), marked chosen.
DIFFICULTY_NAMES=("" 简单模式 普通模式 困难模式)
set_difficulty() {
  press "$1"
  wait_for "$1.${DIFFICULTY_NAMES[$1]}(已选择)"
}
close_settings() {
  press b
  wait_main_menu
}

# play_level1 DIFFICULTY: from the main menu through the level select into
# level 1 (key 4 starts it), which names DIFFICULTY ("普通模式", ...); ends
# on its first turn, the player at (1, 1).
play_level1() {
  press 1
  wait_for "第一关:初探矩阵(冒险中)"
  press 4
  wait_for "当前难度:$1"
  wait_for "尝试着使用W,A,S,D控制角色进入大门吧!"
  wait_player "1 1"
}

# Level 1 from the start (1, 1) to the door's cell (8, 1), one key a turn
# (the scripted tests walk the same way: tests/routes.h).
LEVEL1_TO_DOOR=SSSDDDDDSDDSSAAASAAAA

# win_level1_by_the_kick: on level 1's first turn (normal, stories off), to
# the door, which throws the player back to (7, 5) for want of the key, and
# straight back without touching row 6 or column 6: the kick that wins it.
# Ends once the kick's key is pressed.
win_level1_by_the_kick() {
  walk "1 1" "${LEVEL1_TO_DOOR%A}" "8 2"
  press a
  wait_for "你没有钥匙打不开门"
  wait_player "7 5"
  walk "7 5" SAAA "8 2"
  press a
}

# cut_story TEXT: once TEXT shows, Ctrl+Z cuts the story short. The story
# takes the press for itself: neither the key wait after it nor the rest of
# the turn sees it. Sent before the story starts, it would leave the level;
# sent after it ends, it would end the key wait. So TEXT comes from the
# story's first line, and only stories with seconds still to play are cut.
cut_story() {
  wait_for "$1"
  press_ctrl z
}

# open_level N DIFFICULTY: from the main menu through the level select into
# level N, by its digit (N + 3; level 7 takes 0), whose detail screen names
# DIFFICULTY ("简单模式", ...); the level itself follows its countdown.
open_level() {
  press 1
  wait_for "开始冒险吧!"
  press $((($1 + 3) % 10))
  wait_for "当前难度:$2"
}

# From the main menu: the shop, the energy gun bought with key 1 (its title
# turns bright cyan once the page is drawn again), back to the menu.
buy_gun() {
  press S
  wait_for "喵呜的良心商店-童叟无欺"
  press 1
  wait_for "你成功买下了商品[能量弹枪]!"
  wait_for_ansi $'\e[96m商品1:[能量弹枪]'
  press q
  wait_main_menu
}

# Where the player's glyph stands in a level's grid: "row col", or "none".
# The grid's first line is the first that begins with a cell of its top row
# (a wall, a spike, the fog's "??" or the player): the lines above it (hints,
# a header, an empty line) differ from level to level and turn to turn, and
# some of them name "我" themselves. A cell is two columns: a glyph, two
# blanks or "??".
player_at() {
  local s n=-1 line prefix wide
  s=$(screen) || { echo "none"; return 0; }
  while IFS= read -r line; do
    if ((n < 0)); then
      case $line in 墙* | 刺* | "??"* | 我*) n=0 ;; *) continue ;; esac
    fi
    if [[ $line == *我* ]]; then
      prefix=${line%%我*}
      wide=${prefix//[ ?]/}
      echo "$n $(((${#wide} * 2 + ${#prefix} - ${#wide}) / 2))"
      return 0
    fi
    n=$((n + 1))
  done <<<"$s"
  echo "none"
}
player_is() { [ "$(player_at)" = "$1" ]; }
wait_player() { until_true player_is "$1" || fail "player not at ($1) but at ($(player_at))"; }

# walk "ROW COL" KEYS "ROW COL": from the first cell, one key a turn (W, A,
# S, D), each sent only once the turn of the one before shows the player
# where it moved (the game takes keys that come within 30 ms of each other
# as held together, and a turn's polls see keys pressed since its wait);
# the walk ends on the last cell. A small letter (w, a, s, d) is a step
# against a wall, which leaves the screen as it was: it needs the turns
# counted (count_turns, where the terminal library has it), and so does
# every step while they are.
walk() {
  local from=$1 keys=$2 to=$3 row col key i
  read -r row col <<<"$from"
  for ((i = 0; i < ${#keys}; i++)); do
    key=${keys:i:1}
    case $key in
      D) col=$((col + 1)) ;;
      A) col=$((col - 1)) ;;
      S) row=$((row + 1)) ;;
      W) row=$((row - 1)) ;;
      [dasw]) [ -n "${TURN_TEXT:-}" ] || fail "walk: a step against a wall ($key) needs the turns counted" ;;
      *) fail "walk: not a move key: $key" ;;
    esac
    press "${key,,}"
    if [ -n "${TURN_TEXT:-}" ]; then next_turn; fi
    wait_player "$row $col"
  done
  [ "$row $col" = "$to" ] || fail "walk $keys from ($from) ends at ($row $col), not ($to)"
}
