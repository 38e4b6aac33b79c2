#!/usr/bin/env bash
# Builds everything and runs every test: the layout of the changed files, the
# scripted game tests, the end-to-end tests in real terminals, the unit tests
# once more from a terminal (a tmux pane), a short benchmark run, the unit
# tests under the sanitizers with a short run of each fuzz target, and the
# Windows build with its tests under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
scripts/check_format.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVQZ_WERROR=ON -DVQZ_REQUIRE_TESTS=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
# The release's Linux package (its contents are install_tmux's to check).
cmake --build build --target package >/dev/null

# The unit tests once more from a terminal, as a developer types this
# command in one (a tmux pane): the pty tests must pass there too, and leave
# the pane as it was.
scripts/tests_in_a_terminal.sh build/vqz_tests

# The same code must stay warning-free under clang++, built here with
# AddressSanitizer and UndefinedBehaviorSanitizer: the unit tests run there,
# then each fuzz target for a few seconds (fuzz/run.sh; fuzz/README.md).
cmake -S . -B build/clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DVQZ_WERROR=ON -DVQZ_REQUIRE_TESTS=ON -DVQZ_FUZZ=ON
cmake --build build/clang -j"$jobs" --target vqz vqz_tests
UBSAN_OPTIONS=print_stacktrace=1 build/clang/vqz_tests --gtest_brief=1
UBSAN_OPTIONS=print_stacktrace=1 fuzz/run.sh 3

# Windows: the mingw-w64 cross build, its whole scripted test suite under
# wine, vqz.exe started there with nothing on standard input, a game recorded
# and replayed under file names that are not ASCII, the release's .zip
# unpacked and started, and level 1 played to a win in wine's console window
# with real keys (Xvfb, xdotool).
# VQZ_WINDOWS=0 leaves this stage out (on a machine without the cross tools).
if [[ "${VQZ_WINDOWS:-1}" != 0 ]]; then
  wine=/usr/lib/wine/wine64
  if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null || [[ ! -x "$wine" ]] ||
     [[ ! -f /usr/src/googletest/CMakeLists.txt ]]; then
    echo "Windows stage: needs g++-mingw-w64-x86-64, wine64 and googletest (.ci/run installs them)," \
         "or VQZ_WINDOWS=0 to leave it out" >&2
    exit 1
  fi
  cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVQZ_WERROR=ON -DVQZ_REQUIRE_TESTS=ON
  cmake --build build/windows -j"$jobs"
  # One prefix for every stage, the build's own, made here on its first use.
  source tests/wine/lib.sh
  export WINE=$wine WINEPREFIX="$PWD/build/windows/wineprefix"
  wine_start "$WINEPREFIX"
  # Started from the build folder, not the source root: the tests find their
  # fixtures wherever they are started from.
  echo "vqz_tests.exe under wine:"
  (cd build/windows && timeout 600 "$wine" ./vqz_tests.exe --gtest_brief=1 </dev/null)
  echo "vqz.exe under wine:"
  bash tests/wine/vqz_exe_test.sh "$PWD/build/windows/vqz.exe"
  echo "vqz.exe recording and replaying under wine:"
  bash tests/wine/replay_exe_test.sh "$PWD/build/windows/vqz.exe"
  echo "the Windows package, unpacked and started under wine:"
  cmake --build build/windows --target package >/dev/null
  bash tests/wine/package_zip_test.sh "$PWD/build/windows"
  echo "vqz.exe in wine's console window:"
  bash tests/wine/level1_wineconsole.sh "$PWD/build/windows/vqz.exe"
fi
