#!/usr/bin/env bash
# What a player sees in a real terminal (tmux at 80 × 24, which draws "·"
# in one column and has 24-bit colour): the title, the quotes and the dash
# of the first announcements page without gaps after their glyphs; the
# classic console's colours on its black where the terminal says it has 24
# bits, the nearest of the fixed 256 where it has 256 (tmux-256color), and
# the terminal's own with VQZ_COLORS=terminal. The first page, 25 rows high,
# scrolled back with Page Up to its blue heading, its footer in sight; where
# a page fits, Page Up is a key like any other.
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
HEADING="公告：v1.0.0-pre2"
shows "$HEADING" && fail "the heading has not scrolled off the top"
press_named PPage
wait_for_ansi $'\e[38;2;0;0;255m\e[48;2;0;0;0m'"$HEADING"
screen | tail -1 | grep -qF "按任意键返回首页" || fail "the footer is not in the last row"
press_named Down
wait_gone "$HEADING"
press_named Up
wait_for "$HEADING"
press_named NPage
wait_gone "$HEADING"
# Page 2 fits: Page Up returns to the main menu, as any key but A and D.
press d
wait_for "小贴士与已知问题"
press_named PPage
wait_for "请选择想要游玩的章节"

TMUX_TERM=tmux-256color tmux_game 80 24 "cd '$WORK' && exec '$VQZ'"
wait_for_ansi $'\e[38;5;226m\e[48;5;16m新\e[38;5;250m·'

tmux_game 80 24 "cd '$WORK' && COLORTERM=truecolor VQZ_COLORS=terminal exec '$VQZ'"
wait_for_ansi $'\e[93m新\e[39m·'

pass
