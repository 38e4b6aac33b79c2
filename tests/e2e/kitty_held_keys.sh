#!/usr/bin/env bash
# Held keys for real: the game in kitty (under Xvfb), level 1 on easy. After
# the first visit to the door the key waits at (1, 8); at (1, 7) S is held
# down (a step into the wall below: the player stays), and then, S still
# held, D goes down, as a hand presses two keys together. D ends the next
# wait and the polls see both down: right and then down, in one turn, to
# (2, 8). The turn ends off the key's cell, so the key does not flee, which
# it would have done had D made a turn of its own.
# Usage: bash tests/e2e/kitty_held_keys.sh /abs/path/to/vqz   (from the repository root)
set -euo pipefail
source "$(dirname "$0")/lib/kitty.sh"
e2e_init_kitty "$@"

kitty_run_game
login

# Settings console: easy on page 1, stories off on page 2, back to the menu.
open_settings
press 1
wait_for "1.简单模式(已选择)"
stories_off
close_settings

play_level1 "简单模式"

# To the door, where the key shows; then round by row 4 and row 1 to (1, 7),
# beside the key.
walk "1 1" "$LEVEL1_TO_DOOR" "8 1"
wait_for "你没有钥匙打不开门,钥匙就在地图的某个角落,加油!"
walk "8 1" DDDDWDDDWWAAWAAAAAWWWDDDDDD "1 7"

# S, then D a tenth of a second later, both let go after another tenth (well
# short of the key repeat); one xdotool sends it all, so no process start-up
# on a busy machine comes between the presses.
xdotool keydown s sleep 0.1 keydown d sleep 0.1 keyup --delay 0 d s
wait_player "2 8"
# Still so a moment later, and the key has not fled.
sleep 0.5
player_is "2 8" || fail "the held keys moved on to ($(player_at))"
shows "你没有钥匙打不开门" || fail "the key fled: the turn ended on its cell"
SCREEN=$(screen)
[[ $(sed -n 4p <<<"$SCREEN") == *钥* ]] || fail "the key is gone from (1, 8)"

pass
