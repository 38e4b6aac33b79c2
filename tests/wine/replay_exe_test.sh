#!/usr/bin/env bash
# Records and replays a game with the Windows build under wine, the file
# named in Chinese: the name must reach the game whole (Windows hands main
# its arguments in the ANSI code page, where it would be question marks),
# and a replay with nothing on standard input must end with status 0 at
# its closing note, not with the failure of a key wait that cannot wait.
#
#   bash tests/wine/replay_exe_test.sh /abs/path/to/build/windows/vqz.exe
# WINEPREFIX defaults to a wineprefix folder beside vqz.exe.
set -uo pipefail

exe=${1:?usage: replay_exe_test.sh /abs/path/to/vqz.exe}
[[ -f "$exe" ]] || { echo "FAIL: no $exe"; exit 1; }
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")
# shellcheck source=tests/wine/lib.sh
source "$(dirname "$0")/lib.sh"
wine_start "$(dirname "$exe")/wineprefix"
# Wine reads the command line's bytes as UTF-8 in a UTF-8 locale.
export LC_ALL=C.UTF-8

work=$(mktemp -d "${TMPDIR:-/tmp}/vqz-wine-replay.XXXXXX")
trap 'rm -rf "$work"' EXIT

shows() { LC_ALL=C grep -qaF -- "$(gbk "$2")" "$work/$1"; }  # shows FILE TEXT: in GBK

# Recording: standard input ends at the login, and the game with it; the
# file it was told to write is there under its own name, header first.
(cd "$work" && timeout 30 "$wine" "$exe" --record 录像.vqzr </dev/null >"$work/out1" 2>"$work/err1")
check "recording: finished within the time-out" test $? -ne 124
check "recording: written under its Chinese name" test -f "$work/录像.vqzr"
check "recording: starts with the header" \
  bash -c 'head -c 28 "$1" | grep -qx "vqz-recording 2 v1.0.0-pre2"' _ "$work/录像.vqzr"

# Replay: the login typed, the menu shown, then the closing note; no key
# can be read, so the replay ends there, with status 0.
printf 'vqz-recording 2 v1.0.0-pre2\nseed 1\n0 line Q000\n0 line 0\n' >"$work/回放.vqzr"
(cd "$work" && timeout 30 "$wine" "$exe" --replay 回放.vqzr --speed 0 </dev/null >"$work/out2" 2>"$work/err2")
status=$?
check "replay: exit status $status is 0" test "$status" -eq 0
check "replay: the menu shown" shows out2 "当前版本:v1.0.0-pre2"
check "replay: the closing note shown" shows out2 "回放结束,按任意键退出"
# The note alone on the last line: no key wait after it whose failure
# would be glued to it.
check "replay: the closing note is the last line, alone" \
  bash -c '[[ "$(tail -n 1 "$1" | tr -d "\r")" == "$2" ]]' _ "$work/out2" "$(gbk "回放结束,按任意键退出")"
check "replay: nothing on standard error" test ! -s "$work/err2"
check "replay: no save file written" test ! -e "$work/file/userdata.txt"

if ((fail)); then
  for f in err1 err2; do echo "--- $f:"; head -c 2048 "$work/$f"; done
  echo "--- files:"; ls -la "$work"
  exit 1
fi
exit 0
