#!/usr/bin/env bash
# Formats every C++ file of the project with the committed .clang-format.
#   scripts/format.sh           rewrite the files
#   scripts/format.sh --check   only report files that differ (exit 1 if any)
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files -co --exclude-standard -- \
  'src/*.h' 'src/*.cpp' 'tests/*.h' 'tests/*.cpp' 'tools/*.h' 'tools/*.cpp' 'bench/*.h' 'bench/*.cpp' \
  'server/*.h' 'server/*.cpp' 'hall/*.h' 'hall/*.cpp')
if [ "${1:-}" = "--check" ]; then
  bad=0
  for f in "${files[@]}"; do
    [ -f "$f" ] || continue
    if ! clang-format --dry-run -Werror "$f" >/dev/null 2>&1; then
      echo "not formatted: $f (run scripts/format.sh)"
      bad=1
    fi
  done
  exit "$bad"
fi
for f in "${files[@]}"; do
  [ -f "$f" ] && clang-format -i "$f"
done
