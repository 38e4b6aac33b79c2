#!/usr/bin/env bash
# Level 1 in a real terminal (tmux): from a fresh code, stories switched off
# in the settings console, the level select, level 1 on normal won by the
# kick (to the door, thrown back to (7, 5), then S and four times A). The
# save file then holds the new code (10 coins, one level cleared), and the
# level select offers level 2.
# Usage: bash tests/e2e/level1_tmux.sh /abs/path/to/vqz   (from the repository root)
set -euo pipefail
source "$(dirname "$0")/lib/tmux.sh"
e2e_init_tmux "$@"

SAVED="$(coin_char 1)a00" # 10 coins, level 1 cleared, nothing else

tmux_run_game 120 50
login

# Settings console: page 2, stories off, back to the menu.
open_settings
stories_off
close_settings

# The level select, level 1 with its countdown (normal is the default).
play_level1 "普通模式"

win_level1_by_the_kick
wait_for "你生气极了"
wait_for "恭喜获得:[金币]x10"
expect_saved "$SAVED"

# A key back to the main menu, whose level select now offers level 2.
press x
wait_main_menu
press 1
wait_for "第二关:千万别手欠!(冒险中)"
wait_for "第一关:初探矩阵"
shows "第一关:初探矩阵(冒险中)" && fail "level 1 still in progress"

pass
