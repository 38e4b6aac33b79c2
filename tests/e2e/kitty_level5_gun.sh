#!/usr/bin/env bash
# Level 5's energy gun with real key presses (kitty under Xvfb): from a code
# with four levels cleared and the gun bought, stories off, the monster
# woken and led to (8, 12), two columns right of the player beyond a wall.
# Ctrl is held down and then D, then both are released: the D step is
# blocked by the wall and the chord fires through it; the blast shows the
# next turn and the gun ending awards its coins without saving.
# Usage: bash tests/e2e/kitty_level5_gun.sh /abs/path/to/vqz   (from the repository root)
set -euo pipefail
source "$(dirname "$0")/lib/kitty.sh"
source "$(dirname "$0")/lib/level5.sh"
e2e_init_kitty "$@"

CODE="$(coin_char 0)d01" # no coins, four levels cleared, the energy gun

kitty_run_game
login "$CODE"
open_settings
stories_off
close_settings
play_level5 "普通模式"

level5_to_the_shot
# Ctrl held first (a modifier alone ends no wait), then D, both let go a
# tenth of a second later (short of the key repeat); one xdotool sends it
# all, so nothing comes between the presses.
xdotool keydown ctrl sleep 0.05 keydown d sleep 0.1 keyup --delay 0 d ctrl
level5_expect_blast_drawn
level5_expect_gun_ending

pass
