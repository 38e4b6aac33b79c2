#!/usr/bin/env bash
# `cmake --install` into a prefix of its own, then the installed game started
# from a folder with no strings/: the announcements are the installed pages
# (found beside the executable, whatever the prefix), and the save goes to
# ./file/ of the folder the game runs in.
# Usage: bash tests/e2e/install_tmux.sh /abs/path/to/build/vqz   (from the repository root)
set -euo pipefail
source "$(dirname "$0")/lib/tmux.sh"
e2e_init_tmux "$@" cmake

BUILD=$(dirname "$VQZ")
[ -f "$BUILD/cmake_install.cmake" ] || fail "$BUILD is not the CMake build of $VQZ"
cmake --install "$BUILD" --prefix "$WORK/prefix" >/dev/null
INSTALLED=$WORK/prefix/bin/vqz
[ -x "$INSTALLED" ] || fail "nothing installed at $INSTALLED"
PAGES=$WORK/prefix/share/vqz/strings
[ -f "$PAGES/notice1.vqz" ] || fail "no pages installed in $PAGES"
# A page of this install's own, so it cannot be mistaken for the source tree's.
printf 'INSTALLED-PAGE-17\nfrom-the-prefix\n' >"$PAGES/notice1.vqz"

mkdir "$WORK/elsewhere"
tmux_game 120 40 "cd '$WORK/elsewhere' && exec '$INSTALLED'"
read_fresh_code
login "$CODE"
press 0
wait_for "./file/userdata.txt修改已生效:$CODE"
[ "$(cat "$WORK/elsewhere/file/userdata.txt")" = "$CODE" ] || fail "the save is not in ./file/ of the working folder"
# The save line's second over, the menu is back.
wait_gone "./file/userdata.txt修改已生效"
press_ctrl z
wait_for "INSTALLED-PAGE-17"
wait_for "from-the-prefix"
[ ! -e "$WORK/elsewhere/strings" ] || fail "the game made a strings folder"
pass
