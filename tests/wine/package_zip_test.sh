#!/usr/bin/env bash
# The .zip a Windows player downloads, as `cmake --build build/windows
# --target package` makes it: named by the version and the platform, one
# folder holding vqz.exe, its pages in strings\ and a README.txt that Notepad
# reads (UTF-8 with a byte order mark, CR LF line ends). Unpacked into a
# folder whose path has Chinese and a space, vqz.exe started there under wine
# draws its login screen in GBK (tests/wine/vqz_exe_test.sh); started from
# another folder, it shows the pages beside it (a replay opens the
# announcements, and its screens go to standard output).
#
#   bash tests/wine/package_zip_test.sh /abs/path/to/build/windows   (from the repository root)
# WINEPREFIX defaults to the build's wineprefix folder.
set -uo pipefail

build=${1:?usage: package_zip_test.sh /abs/path/to/build/windows}
[[ -f "$build/CPackConfig.cmake" ]] || { echo "FAIL: $build is not a CMake build"; exit 1; }
build=$(cd "$build" && pwd)
for tool in cpack unzip iconv; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
repo=$PWD
# shellcheck source=tests/wine/lib.sh
source "$(dirname "$0")/lib.sh"
wine_start "$build/wineprefix"
# Wine reads the command line's bytes, and file names, as UTF-8 in a UTF-8 locale.
export LC_ALL=C.UTF-8

work=$(mktemp -d "${TMPDIR:-/tmp}/vqz-zip.XXXXXX")
trap 'rm -rf "$work"' EXIT


top=vqz-1.0.0-pre2-windows-x86_64
zip=$work/package/$top.zip
cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1
check "$top.zip made" test -f "$zip"
if [[ ! -f "$zip" ]]; then
  cat "$work/cpack.log"
  ls "$work/package"
  exit 1
fi

listing=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
want="$top/README.txt
$top/strings/notice1.vqz
$top/strings/notice2.vqz
$top/vqz.exe"
check "the zip holds vqz.exe, strings\\ and README.txt, in one folder" test "$listing" = "$want"
[[ "$listing" = "$want" ]] || printf '%s\n' "--- it holds:" "$listing"

folder="$work/新 游戏"
mkdir "$folder"
unzip -q "$zip" -d "$folder"
game=$folder/$top
readme=$game/README.txt
check "the pages are the game's" cmp -s "$game/strings/notice1.vqz" "$repo/strings/notice1.vqz"
check "README.txt starts with a UTF-8 byte order mark" \
  test "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf
check "README.txt is UTF-8" bash -c 'iconv -f UTF-8 -t UTF-8 "$1" >/dev/null' _ "$readme"
check "README.txt has CR LF line ends only" \
  bash -c '! LC_ALL=C grep -qav $'"'"'\r$'"'"' "$1"' _ "$readme"
check "README.txt names the version" grep -qF "v1.0.0-pre2" "$readme"
check "README.txt says where the save goes" grep -qF 'file\userdata.txt' "$readme"

# The player's double click: vqz.exe started in its own folder.
echo "vqz.exe started in $game:"
bash "$repo/tests/wine/vqz_exe_test.sh" "$game/vqz.exe" "$game" || fail=1

# Started from a folder with no strings\: the page is the package's own,
# marked so that it cannot be the source tree's.
printf 'UNZIPPED-PAGE-31\r\nfrom-the-zip\r\n' >"$game/strings/notice1.vqz"
mkdir "$work/elsewhere"
# The login, then Ctrl+Z at the main menu (Ctrl for Ctrl+E, not E; Ctrl and Z).
printf '%s\n' 'vqz-recording 2 v1.0.0-pre2' 'seed 1' '0 line Q000' '0 line 0' '0 wait' \
  '0 key 48 0' '0 key 57 0' '0 key 17 1' '0 key 69 0' '0 key 17 1' '0 key 90 1' >"$work/elsewhere/pages.vqzr"
(cd "$work/elsewhere" && timeout 30 "$wine" "$game/vqz.exe" --replay pages.vqzr --speed 0 \
  </dev/null >"$work/replay.out" 2>"$work/replay.err")
status=$?
check "from another folder: the replay ends with status 0 (it was $status)" test "$status" -eq 0
check "from another folder: the page beside vqz.exe shown" grep -qaF UNZIPPED-PAGE-31 "$work/replay.out"
check "from another folder: no strings folder made" test ! -e "$work/elsewhere/strings"
if ((fail)); then
  echo "--- replay's standard error:"
  head -c 2048 "$work/replay.err"
fi
exit "$fail"
