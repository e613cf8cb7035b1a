#!/usr/bin/env bash
# Runs the libFuzzer targets from their committed seed corpora. New inputs go to a scratch
# folder, so the seeds stay as committed.
#
#   scripts/fuzz.sh                      every target for a few seconds (what ./test.sh runs)
#   scripts/fuzz.sh 600 dispatcher       one target for ten minutes
#   scripts/fuzz.sh 60 gbk ini           some targets for a minute each
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-3}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(dispatcher launch socks5 ini wav gbk gif server_intake login_key config_file wire_views phrase_file)
fi

cmake --preset fuzz >/dev/null
cmake --build build/fuzz -j"$(nproc 2>/dev/null || echo 2)" >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for target in "${targets[@]}"; do
  mkdir -p "$scratch/$target"
  echo "fuzz: $target for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=1 build/fuzz/bin/"${target}"_fuzz -max_total_time="$seconds" -timeout=20 \
    -rss_limit_mb=2048 -print_final_stats=0 "$scratch/$target" "tests/fuzz/corpus/$target" 2>"$scratch/$target.log" \
    || { tail -n 60 "$scratch/$target.log"; echo "fuzz: $target failed"; exit 1; }
  grep -E "^Done [0-9]+ runs" "$scratch/$target.log" || true
done
