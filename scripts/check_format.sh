#!/usr/bin/env bash
# Checks that the C++ files changed on this branch follow .clang-format.
# "Changed" means differing from the merge base with the main line
# (VQZ_FORMAT_BASE, else origin/main, else main); where no such base tells
# anything (a clone of main itself, no remote, no git) every tracked C++ file
# under src, tests, bench and fuzz is checked.
# With --fix the files are formatted in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-clang-format}
if ! command -v "$format" >/dev/null; then
  echo "format check: needs clang-format (.ci/run installs it)" >&2
  exit 1
fi
dirs=(src tests bench fuzz)
files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  base=""
  for ref in ${VQZ_FORMAT_BASE:-} origin/main main; do
    if git rev-parse -q --verify "$ref^{commit}" >/dev/null; then
      base=$(git merge-base HEAD "$ref" 2>/dev/null || true)
      break
    fi
  done
  if [[ -n "$base" && "$base" != "$(git rev-parse HEAD)" ]]; then
    echo "format check: C++ files changed since $(git rev-parse --short "$base")"
    mapfile -t files < <(git diff --name-only --diff-filter=ACMR "$base" -- "${dirs[@]}" |
                         grep -E '\.(cpp|h)$' || true)
  else
    echo "format check: every tracked C++ file"
    mapfile -t files < <(git ls-files -- "${dirs[@]}" | grep -E '\.(cpp|h)$' || true)
  fi
else
  echo "format check: every C++ file (not a git work tree)"
  mapfile -t files < <(find "${dirs[@]}" -name '*.cpp' -o -name '*.h' 2>/dev/null)
fi
((${#files[@]})) || { echo "format check: no C++ file to check"; exit 0; }

if [[ "${1:-}" == --fix ]]; then
  "$format" -i "${files[@]}"
  exit 0
fi
bad=()
for f in "${files[@]}"; do
  "$format" --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if ((${#bad[@]})); then
  echo "format check: not formatted as .clang-format says:" >&2
  printf '  %s\n' "${bad[@]}" >&2
  echo "scripts/check_format.sh --fix formats them" >&2
  exit 1
fi
echo "format check: ${#files[@]} files formatted"
