#!/usr/bin/env bash
# The game as a player gets it without building it, two ways: installed by
# `cmake --install` into a prefix of its own, and unpacked from the .tar.gz
# that `cmake --build build --target package` makes (laid out the same way).
# Each is started from a folder with no strings/: the announcements are its
# own pages (found beside the executable, wherever the tree lies), and the
# save goes to ./file/ of the folder the game runs in.
# Usage: bash tests/e2e/install_tmux.sh /abs/path/to/build/vqz   (from the repository root)
set -euo pipefail
source "$(dirname "$0")/lib/tmux.sh"
e2e_init_tmux "$@" cmake cpack tar

BUILD=$(dirname "$VQZ")
[ -f "$BUILD/cmake_install.cmake" ] || fail "$BUILD is not the CMake build of $VQZ"

# play_from TREE MARK: TREE's own bin/vqz, started from a fresh folder, saves
# there and shows TREE's first page, marked with MARK so that it cannot be
# mistaken for the source tree's or another tree's.
RUN=0
play_from() {
  local tree=$1 mark=$2
  [ -x "$tree/bin/vqz" ] || fail "no executable at $tree/bin/vqz"
  [ -f "$tree/share/vqz/strings/notice1.vqz" ] || fail "no pages in $tree/share/vqz/strings"
  printf '%s\nfrom-the-tree\n' "$mark" >"$tree/share/vqz/strings/notice1.vqz"
  RUN=$((RUN + 1))
  local here=$WORK/elsewhere$RUN
  mkdir "$here"
  tmux_game 120 40 "cd '$here' && exec '$tree/bin/vqz'"
  read_fresh_code
  login "$CODE"
  press 0
  wait_for "./file/userdata.txt修改已生效:$CODE"
  [ "$(cat "$here/file/userdata.txt")" = "$CODE" ] || fail "$mark: the save is not in ./file/ of the working folder"
  # The save line's second over, the menu is back.
  wait_gone "./file/userdata.txt修改已生效"
  press_ctrl z
  wait_for "$mark"
  wait_for "from-the-tree"
  [ ! -e "$here/strings" ] || fail "$mark: the game made a strings folder"
}

cmake --install "$BUILD" --prefix "$WORK/prefix" >/dev/null
play_from "$WORK/prefix" INSTALLED-PAGE-17

# The package, made from this build, is named by the version and the
# platform, and holds the game and its pages in one folder, nothing else.
cpack --config "$BUILD/CPackConfig.cmake" -B "$WORK/package" >/dev/null
TOP=vqz-1.0.0-pre2-linux-$(uname -m)
[ -f "$WORK/package/$TOP.tar.gz" ] || fail "no $TOP.tar.gz made: $(ls "$WORK/package")"
listing=$(tar tzf "$WORK/package/$TOP.tar.gz" | grep -v '/$' | sort)
want="$TOP/bin/vqz
$TOP/share/vqz/strings/notice1.vqz
$TOP/share/vqz/strings/notice2.vqz"
[ "$listing" = "$want" ] || fail "the package holds:
$listing"
mkdir "$WORK/unpacked"
tar xzf "$WORK/package/$TOP.tar.gz" -C "$WORK/unpacked"
cmp -s "$WORK/unpacked/$TOP/share/vqz/strings/notice2.vqz" strings/notice2.vqz ||
  fail "the packaged second page is not the game's"
play_from "$WORK/unpacked/$TOP" UNPACKED-PAGE-23
pass
