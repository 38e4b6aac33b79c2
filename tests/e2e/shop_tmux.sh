#!/usr/bin/env bash
# The shop in a real terminal (tmux): log in with a code that carries 60
# coins, buy the energy gun with key 1, go back to the main menu and save
# with key 0; the save file then holds no coins and the gun.
# Usage: bash tests/e2e/shop_tmux.sh /abs/path/to/vqz   (from the repository root)
set -euo pipefail

VQZ=${1:?usage: shop_tmux.sh /path/to/vqz}
command -v tmux >/dev/null || { echo "tmux is not installed" >&2; exit 1; }
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset TMUX

REPO=$PWD
WORK=$(mktemp -d)
SOCK=vqz-shop-$$-$RANDOM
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

# Waits until the pane shows `text` (capture-pane flags in $2).
wait_for() {
  local text=$1 flags=${2:--p} i
  for ((i = 0; i < 300; i++)); do
    if T capture-pane $flags -t game 2>/dev/null | grep -qF -- "$text"; then return 0; fi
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

# The coin character of a balance, from the game's own alphabet: index i
# stands for 10 × i coins.
COINS=$(sed -n 's/.*C_O_I_N = "\([^"]*\)".*/\1/p' "$REPO/src/shell/savecode.h")
[ ${#COINS} -ge 7 ] || fail "coin alphabet not found in src/shell/savecode.h"
CODE="${COINS:6:1}000"   # 60 coins, no level, no achievement, nothing bought
SAVED="${COINS:0:1}001"  # 0 coins, the energy gun

T -f /dev/null new-session -d -s game -x 120 -y 50 "cd '$WORK' && exec '$VQZ'"
T set-option -t game remain-on-exit on >/dev/null

wait_for "初始存档码:"
T send-keys -t game -l "$CODE"
T send-keys -t game Enter
wait_for "是否允许游戏访问您的网络"
T send-keys -t game -l 0
T send-keys -t game Enter
wait_for "第一章节:矩阵探秘(冒险中)"

# S opens the shop with the balance of the code; the gun is not owned yet.
T send-keys -t game -l S
wait_for "喵呜的良心商店-童叟无欺"
wait_for "剩余金币:60"
wait_for $'\e[90m商品1:[能量弹枪]' "-p -e"

# Key 1 buys it; a second later the page shows the new balance and the gun's
# title in bright cyan.
T send-keys -t game -l 1
wait_for "你成功买下了商品[能量弹枪]!"
wait_for "剩余金币:0"
wait_for $'\e[96m商品1:[能量弹枪]' "-p -e"

# Any other key goes back to the main menu, which saves on key 0.
T send-keys -t game -l q
wait_for "按字母S进入喵呜的良心商店!"
T send-keys -t game -l 0
wait_for "./file/userdata.txt修改已生效:$SAVED"
wait_file "$WORK/file/userdata.txt"
[ "$(od -An -c "$WORK/file/userdata.txt" | tr -d ' \n')" = "$SAVED" ] ||
  fail "save file is not exactly '$SAVED': $(od -An -c "$WORK/file/userdata.txt")"

echo "PASS: shop_tmux"
