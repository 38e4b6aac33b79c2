#!/usr/bin/env bash
# Level 5's energy gun in a real terminal (tmux), with the legacy bytes a
# terminal sends: from a code with four levels cleared and the gun bought,
# stories off, the monster woken and led to (8, 12), two columns right of the
# player beyond a wall; Ctrl+D, sent as its control byte 0x04, fires through
# the wall (the D step is blocked), the blast shows the next turn, and the gun
# ending awards its coins without saving.
# Usage: bash tests/e2e/level5_tmux.sh /abs/path/to/vqz   (from the repository root)
set -euo pipefail
source "$(dirname "$0")/lib/tmux.sh"
source "$(dirname "$0")/lib/level5.sh"
e2e_init_tmux "$@"

CODE="$(coin_char 0)d01" # no coins, four levels cleared, the energy gun

tmux_run_game 120 50
login "$CODE"
open_settings
stories_off
close_settings
play_level5 "普通模式"

level5_to_the_shot
press_ctrl d
level5_expect_blast_drawn
level5_expect_gun_ending

pass
