#!/usr/bin/env bash
# Runs each fuzz target (fuzz/*_fuzz.cpp) for SECONDS (3 by default: the
# smoke run of scripts/test.sh), or only the targets named. Builds them first
# in build/clang (VQZ_FUZZ_BUILD), configuring it when needed.
#
#   fuzz/run.sh [SECONDS] [TARGET...]     e.g. fuzz/run.sh 600 notice_fuzz
#
# What a run learns stays in BUILD/fuzz-corpus/TARGET and the next run goes
# on from there (the seeds in fuzz/corpus/TARGET are read too). An input that
# breaks a target is kept as BUILD/fuzz-crashes/TARGET-crash-*; run the
# target with that file as its argument to see it again.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-3}
shift $(($# > 0 ? 1 : 0))
build=${VQZ_FUZZ_BUILD:-build/clang}
targets=("$@")
if ((${#targets[@]} == 0)); then
  for source in fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
    -DVQZ_WERROR=ON -DVQZ_REQUIRE_TESTS=ON -DVQZ_FUZZ=ON >/dev/null
fi
if ! cmake --build "$build" -j"$(nproc 2>/dev/null || echo 2)" --target "${targets[@]}" \
       >"$build/fuzz-build.log" 2>&1; then
  cat "$build/fuzz-build.log" >&2
  exit 1
fi

build=$(cd "$build" && pwd)
# Targets run in a folder of their own: the login looks for its version file
# in the working directory.
scratch="$build/fuzz-work"
mkdir -p "$scratch" "$build/fuzz-crashes"
failed=0
for target in "${targets[@]}"; do
  corpus="$build/fuzz-corpus/$target"
  mkdir -p "$corpus"
  seeds=()
  [[ -d "fuzz/corpus/$target" ]] && seeds+=("$PWD/fuzz/corpus/$target")
  log="$build/fuzz-crashes/$target.log"
  if (cd "$scratch" && "$build/$target" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -artifact_prefix="$build/fuzz-crashes/$target-" \
        "$corpus" "${seeds[@]}") >"$log" 2>&1; then
    echo "$target: $(grep -Eo 'Done [0-9]+ runs in [0-9]+ second' "$log" | tail -1 || true)," \
         "$(grep -Eo 'cov: [0-9]+' "$log" | tail -1 || true)"
  else
    failed=1
    echo "$target: FAILED (the whole output is in $log)" >&2
    grep -E 'property failed|ERROR|SUMMARY|runtime error|Test unit written' "$log" >&2 || tail -20 "$log" >&2
  fi
done
exit "$failed"
