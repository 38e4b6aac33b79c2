#!/usr/bin/env bash
# The shop in a real terminal (tmux): log in with a code that carries 60
# coins, buy the energy gun with key 1, go back to the main menu and save
# with key 0; the save file then holds no coins and the gun.
# Usage: bash tests/e2e/shop_tmux.sh /abs/path/to/vqz   (from the repository root)
set -euo pipefail
source "$(dirname "$0")/lib/tmux.sh"
e2e_init_tmux "$@"

CODE="$(coin_char 6)000"  # 60 coins, no level, no achievement, nothing bought
SAVED="$(coin_char 0)001" # 0 coins, the energy gun

tmux_run_game 120 50
login "$CODE"

# S opens the shop with the balance of the code; the gun is not owned yet.
press S
wait_for "喵呜的良心商店-童叟无欺"
wait_for "剩余金币:60"
wait_for_ansi $'\e[90m商品1:[能量弹枪]'

# Key 1 buys it; a second later the page shows the new balance and the gun's
# title in bright cyan.
press 1
wait_for "你成功买下了商品[能量弹枪]!"
wait_for "剩余金币:0"
wait_for_ansi $'\e[96m商品1:[能量弹枪]'

# Any other key goes back to the main menu, which saves on key 0.
press q
wait_main_menu
press 0
wait_for "./file/userdata.txt修改已生效:$SAVED"
expect_saved "$SAVED"

pass
