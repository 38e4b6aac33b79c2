#!/usr/bin/env bash
# What a player sees in a real terminal (tmux at 80 × 24, which draws "·"
# in one column and has 24-bit colour): the title, the quotes and the dash
# of the first announcements page without gaps after their glyphs; the
# classic console's colours on its black where the terminal says it has 24
# bits, and the terminal's own with VQZ_COLORS=terminal.
# Usage: bash tests/e2e/screen_tmux.sh /abs/path/to/vqz   (from the repository root)
set -euo pipefail
source "$(dirname "$0")/lib/tmux.sh"
e2e_init_tmux "$@"

tmux_game 80 24 "cd '$WORK' && COLORTERM=truecolor exec '$VQZ'"
wait_for "新·啾啾迷阵记"
# Bright yellow, then plain (light grey), each on black.
wait_for_ansi $'\e[38;2;255;255;0m\e[48;2;0;0;0m新\e[38;2;192;192;192m·'
login
press_ctrl z
wait_for "第一章节“矩阵探秘”正式开放"
wait_for "——喵呜工作室"
wait_for "按任意键返回首页"

tmux_game 80 24 "cd '$WORK' && COLORTERM=truecolor VQZ_COLORS=terminal exec '$VQZ'"
wait_for_ansi $'\e[93m新\e[39m·'

pass
