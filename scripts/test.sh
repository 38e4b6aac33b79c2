#!/usr/bin/env bash
# Builds everything and runs every test: the scripted game tests, the
# end-to-end tests in real terminals, and a short benchmark run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVQZ_WERROR=ON -DVQZ_REQUIRE_TESTS=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
