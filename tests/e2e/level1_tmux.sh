#!/usr/bin/env bash
# Level 1 in a real terminal (tmux): from a fresh code, stories switched off
# in the settings console, the level select, level 1 on normal won by the
# kick (to the door, thrown back to (7, 5), then S and four times A). The
# save file then holds the new code (10 coins, one level cleared), and the
# level select offers level 2.
# Usage: bash tests/e2e/level1_tmux.sh /abs/path/to/vqz   (from the repository root)
set -euo pipefail

VQZ=${1:?usage: level1_tmux.sh /path/to/vqz}
command -v tmux >/dev/null || { echo "tmux is not installed" >&2; exit 1; }
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset TMUX

REPO=$PWD
WORK=$(mktemp -d)
SOCK=vqz-level1-$$-$RANDOM
T() { tmux -L "$SOCK" "$@"; }
cleanup() {
  T kill-server 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
[ -d "$REPO/strings" ] && cp -R "$REPO/strings" "$WORK/strings"

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  T capture-pane -p -t game >&2 2>/dev/null || true
  exit 1
}

# Waits until the pane shows `text`; `limit` polls of 30 ms (default 300).
wait_for() {
  local text=$1 limit=${2:-300} i
  for ((i = 0; i < limit; i++)); do
    if T capture-pane -p -t game 2>/dev/null | grep -qF -- "$text"; then return 0; fi
    sleep 0.03
  done
  fail "timed out waiting for: $text"
}

wait_file() {
  local i
  for ((i = 0; i < 300; i++)); do
    [ -s "$1" ] && return 0
    sleep 0.03
  done
  fail "timed out waiting for $1"
}

# Where the player's glyph stands in the grid: "row col". The grid starts on
# the third line of a turn (a one-line hint, an empty line); every cell is
# two columns wide, and a glyph is two columns, a blank one.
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
  done < <(T capture-pane -p -t game)
  echo "none"
}

wait_player() {
  local want=$1 i
  for ((i = 0; i < 200; i++)); do
    [ "$(player_at)" = "$want" ] && return 0
    sleep 0.03
  done
  fail "player not at ($want) but at ($(player_at))"
}

# Presses one key a turn and waits for the turn that shows its move.
walk() {
  local keys=$1 row=$2 col=$3 key i
  for ((i = 0; i < ${#keys}; i++)); do
    key=${keys:i:1}
    case $key in
      D) col=$((col + 1)) ;;
      A) col=$((col - 1)) ;;
      S) row=$((row + 1)) ;;
      W) row=$((row - 1)) ;;
    esac
    T send-keys -t game -l "${key,,}"
    wait_player "$row $col"
  done
}

COINS=$(sed -n 's/.*C_O_I_N = "\([^"]*\)".*/\1/p' "$REPO/src/shell/savecode.h")
[ ${#COINS} -ge 2 ] || fail "coin alphabet not found in src/shell/savecode.h"
SAVED="${COINS:1:1}a00"  # 10 coins, level 1 cleared, nothing else

T -f /dev/null new-session -d -s game -x 120 -y 50 "cd '$WORK' && exec '$VQZ'"
T set-option -t game remain-on-exit on >/dev/null

wait_for "初始存档码:"
CODE=$(T capture-pane -p -t game | sed -n 's/.*初始存档码:\([^ ]*\).*/\1/p' | head -1)
[ ${#CODE} -eq 4 ] || fail "no four-character fresh code on the login screen: '$CODE'"
T send-keys -t game -l "$CODE"
T send-keys -t game Enter
wait_for "是否允许游戏访问您的网络"
T send-keys -t game -l 0
T send-keys -t game Enter
wait_for "第一章节:矩阵探秘(冒险中)"

# Settings console: page 2, stories off, back to the menu.
T send-keys -t game C-e
wait_for "控制台(第1页)"
T send-keys -t game -l d
wait_for "控制台(第2页)"
T send-keys -t game -l 1
wait_for "目前状态:不显示剧情"
T send-keys -t game -l b
wait_for "按字母S进入喵呜的良心商店!"

# The level select, level 1 with its countdown (normal is the default).
T send-keys -t game -l 1
wait_for "第一关:初探矩阵(冒险中)"
T send-keys -t game -l 4
wait_for "当前难度:普通模式"
wait_for "尝试着使用W,A,S,D控制角色进入大门吧!" 400
wait_player "1 1"

# To the door: the key shows and the door throws the player to (7, 5).
walk SSSDDDDDSDDSSAAASAAA 1 1
T send-keys -t game -l a
wait_for "你没有钥匙打不开门"
wait_player "7 5"
# Straight back without touching row 6 or column 6: the kick.
walk SAAA 7 5
T send-keys -t game -l a
wait_for "你生气极了"
wait_for "恭喜获得:[金币]x10" 600

wait_file "$WORK/file/userdata.txt"
[ "$(od -An -c "$WORK/file/userdata.txt" | tr -d ' \n')" = "$SAVED" ] ||
  fail "save file is not exactly '$SAVED': $(od -An -c "$WORK/file/userdata.txt")"

# A key back to the main menu, whose level select now offers level 2.
T send-keys -t game -l x
wait_for "按字母S进入喵呜的良心商店!"
T send-keys -t game -l 1
wait_for "第二关:千万别手欠!(冒险中)"
wait_for "第一关:初探矩阵"
T capture-pane -p -t game | grep -qF "第一关:初探矩阵(冒险中)" && fail "level 1 still in progress"

echo "PASS: level1_tmux"
