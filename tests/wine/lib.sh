# shellcheck shell=bash
# The wine start-up every script that runs the Windows build shares; sourced
# (by tests/wine/*.sh and scripts/test.sh), never run.
#
#   source tests/wine/lib.sh
#   wine_start DEFAULT_PREFIX
#
# wine_start finds wine ($WINE, else /usr/lib/wine/wine64, else wine64 or
# wine on the PATH) as $wine and its wineserver as $wineserver, keeps wine's
# own debug lines out of the output (WINEDEBUG=-all), exports WINEPREFIX
# (DEFAULT_PREFIX unless one is set already: the stages of the test command
# share one) and makes that prefix on its first use, which takes wine a few
# seconds that are not the game's time. wine_stop ends wine's processes of
# the prefix (wineserver -k).
#
# Beside it, what the checks of these scripts share: `check DESCRIPTION
# COMMAND...` reports ok or FAIL and sets $fail on a failure; `gbk TEXT` is
# TEXT in the bytes the Windows build writes it in.

wine_start() {
  wine=${WINE:-/usr/lib/wine/wine64}
  if [[ ! -x "$wine" ]]; then
    wine=$(command -v wine64 || command -v wine) || { echo "FAIL: no wine" >&2; exit 1; }
  fi
  wineserver=$(dirname "$wine")/wineserver
  [[ -x "$wineserver" ]] || wineserver=$(command -v wineserver || true)
  export WINEDEBUG=-all
  export WINEPREFIX=${WINEPREFIX:-${1:?wine_start: no default prefix}}
  if [[ ! -d "$WINEPREFIX/drive_c" ]]; then
    timeout 120 "$wine" wineboot --init >/dev/null 2>&1 </dev/null || true
  fi
}

wine_stop() {
  if [[ -n "${wineserver:-}" ]]; then "$wineserver" -k 2>/dev/null || true; fi
}

# shellcheck disable=SC2034  # $fail is the sourcing script's verdict
fail=0
# shellcheck disable=SC2034
check() {  # check DESCRIPTION COMMAND...: report, remember a failure
  if "${@:2}"; then echo "ok: $1"; else echo "FAIL: $1"; fail=1; fi
}
gbk() { printf '%s' "$1" | iconv -f UTF-8 -t GBK; }
