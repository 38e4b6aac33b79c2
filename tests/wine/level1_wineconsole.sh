#!/usr/bin/env bash
# The Windows build played with real keys: vqz.exe in wine's own console
# window (wineconsole) on an X server of this script's own, where the
# console reports xdotool's presses and releases. From the fresh code Q000 (no
# network), stories switched off in the settings console, level 1 on normal
# won by the kick: to the door, thrown back to (7, 5), then S and four
# times A. The save file then holds the new code: 10 coins, level 1 cleared.
#
# Wine's console cannot be read from outside, so each key goes in once the
# game has had time to wait for it; the save file is the verdict.
#
#   bash tests/wine/level1_wineconsole.sh /abs/path/to/build/windows/vqz.exe
# WINEPREFIX defaults to a wineprefix folder beside vqz.exe. E2E_KEEP=1 keeps
# the working folder (with shot.xwd, the screen at the end, where xwd is
# installed).
set -euo pipefail
# The end-to-end plumbing, and start_xvfb from the kitty side of it.
# shellcheck source=tests/e2e/lib/kitty.sh
source "$(dirname "$0")/../e2e/lib/kitty.sh"
e2e_init "$@" Xvfb xdotool
# Wine's console cannot be read from outside; what a failure can show instead.
screen() { echo "(wine's console cannot be read: E2E_KEEP=1 keeps a picture of it, shot.xwd)"; }

# shellcheck source=tests/wine/lib.sh
source "$(dirname "$0")/lib.sh"
wine_start "$(dirname "$VQZ")/wineprefix"
[[ -n "$wineserver" ]] || fail "no wineserver beside $wine"

# Wine's processes of an earlier run in this prefix (the test command's
# stages before this one) live on for a while after it, tied to no X
# display: a console window started meanwhile would never show.
timeout 60 "$wineserver" -w || fail "wine of an earlier run is still busy"
start_xvfb
cp "$VQZ" "$WORK/vqz.exe"
(cd "$WORK" && exec "$wine" wineconsole vqz.exe >"$WORK/wine.log" 2>&1) &
background_pid $!
at_exit wine_stop
# The screen as it was at the end, to look at when the run failed.
if command -v xwd >/dev/null; then at_exit sh -c "xwd -root -silent >'$WORK/shot.xwd'"; fi

window_shown() { WINDOW=$(xdotool search --name 'vqz' 2>/dev/null | head -1) && [ -n "$WINDOW" ]; }
until_true window_shown || fail "no console window: $(cat "$WORK/wine.log")"
sleep 2
xdotool windowfocus --sync "$WINDOW"

# A key as a hand presses it, then time for the game to draw and wait again.
press() {
  local key
  for key in "$@"; do
    xdotool keydown "$key"
    sleep 0.05
    xdotool keyup "$key"
    sleep 0.3
  done
}
walk() { # the moves of a path such as SSDA, one a turn
  local i
  for ((i = 0; i < ${#1}; i++)); do press "${1:i:1}"; done
}

# The login: the fresh code, then no network; the main menu.
xdotool type --delay 80 Q000
xdotool key Return
sleep 1
xdotool type 0
xdotool key Return
sleep 1.5
[ "$(cat "$WORK/file/userdata.txt" 2>/dev/null)" = "" ] || fail "saved before any win"

# Settings console (Ctrl+E): page 2, stories off, back to the menu.
xdotool key ctrl+e
sleep 0.8
press d 1 b
# The level select, level 1 and its three seconds' countdown.
press 1
sleep 0.5
press 4
sleep 4.5

# To the door: no key, so it throws the player back to (7, 5).
to_door=${LEVEL1_TO_DOOR%A}  # the last step on its own, below
walk "${to_door,,}"
press a
sleep 6
# Straight back without touching row 6 or column 6: the kick wins.
walk saaa
press a

SAVED="$(coin_char 1)a00" # 10 coins, level 1 cleared, nothing else
expect_saved "$SAVED"
pass
