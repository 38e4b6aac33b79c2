#!/usr/bin/env bash
# Starts the Windows build under wine with nothing on standard input, from an
# empty working folder (or the one given): it must draw the login screen in
# GBK bytes, say that standard input has ended, and exit with a failure status
# instead of hanging. Its --help is the Windows build's own: the console, and
# only the environment variables this build reads.
#
#   bash tests/wine/vqz_exe_test.sh /abs/path/to/build/windows/vqz.exe [WORKING_FOLDER]
# WINEPREFIX defaults to a wineprefix folder beside vqz.exe.
set -uo pipefail

exe=${1:?usage: vqz_exe_test.sh /abs/path/to/vqz.exe [WORKING_FOLDER]}
[[ -f "$exe" ]] || { echo "FAIL: no $exe"; exit 1; }
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")
# shellcheck source=tests/wine/lib.sh
source "$(dirname "$0")/lib.sh"
wine_start "$(dirname "$exe")/wineprefix"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/vqz-wine.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
work=${2:-$tmp}
[[ -d "$work" ]] || { echo "FAIL: no folder $work"; exit 1; }

(cd "$work" && timeout 30 "$wine" "$exe" </dev/null >"$tmp/out" 2>"$tmp/err")
status=$?
(cd "$work" && timeout 30 "$wine" "$exe" --help </dev/null >"$tmp/help" 2>&1)
help_status=$?

has() { LC_ALL=C grep -qaF -- "$1" "$tmp/out"; }
lacks() { ! has "$1"; }
in_help() { grep -qF -- "$1" "$tmp/help"; }

prompt=$(gbk "请输入读档码(./file/userdata.txt)")
end_line=$(gbk "标准输入已结束,游戏退出")
check "finished within the time-out" test "$status" -ne 124
check "exit status $status is a failure" test "$status" -ne 0
check "title logo in GBK" has "$(gbk "新")$(gbk "·")$(gbk "啾啾迷阵记")"
check "save code prompt in GBK" has "$prompt"
check "fresh code line in GBK" has "$(gbk "初始存档码:")"
check "end-of-input line in GBK" has "$end_line"
check "no UTF-8 text" lacks "请输入读档码"
# The end-of-input line comes after the prompt, each on a line of its own.
check "prompt before the end-of-input line" \
  bash -c 'LC_ALL=C awk -v p="$1" -v e="$2" "index(\$0,p){sp=NR} index(\$0,e){se=NR} END{exit !(sp && se > sp)}" "$3"' \
  _ "$prompt" "$end_line" "$tmp/out"
check "no save file written" test ! -e "$work/file/userdata.txt"

check "--help ends with status 0" test "$help_status" -eq 0
for part in "in a console window" '.\file\userdata.txt' '.\strings\' "beside vqz.exe" \
            VQZ_SEED VQZ_ENDPOINT "Ctrl+C"; do
  check "--help names $part" in_help "$part"
done
# The terminal's own settings mean nothing to the console build.
for part in VQZ_KEYS VQZ_SETTLE_MS VQZ_COLORS locale share/vqz; do
  check "--help leaves out $part" bash -c '! grep -qF -- "$1" "$2"' _ "$part" "$tmp/help"
done

if ((fail)); then
  echo "--- standard output (hex, first 1 KiB):"
  head -c 1024 "$tmp/out" | od -An -tx1 | head -40
  echo "--- standard error:"
  head -c 2048 "$tmp/err"
  echo "--- --help:"
  head -c 4096 "$tmp/help"
  exit 1
fi
exit 0
