#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds the client with the sanitizers, builds
# the toolkit-free core without Qt, runs every test, fuzzes every parser of outside bytes for a
# few seconds, and builds and checks the Debian package. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)

# The code is formatted as .clang-format says.
./scripts/format.sh --check

# The core libraries must build with no Qt at all.
cmake --preset core >/dev/null
cmake --build build/core -j"$jobs"

cmake --preset debug >/dev/null
cmake --build build/debug -j"$jobs"

# Tests start loopback servers, proxies and hall sockets; each gets its own runtime folder.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
ctest --preset debug -j"$jobs" --timeout 300

# The Debian package of a release build, checked by lintian and installed into a temporary tree
# (scripts/package.sh), meanwhile every parser of outside bytes is fuzzed for a few seconds from
# its seed corpus (clang); a fuzz target keeps one core busy, the package build takes the other.
mkdir -p build
./scripts/package.sh >build/package.log 2>&1 &
package=$!
fuzz_status=0
./scripts/fuzz.sh 3 || fuzz_status=$?
package_status=0
wait "$package" || package_status=$?
if [ "$package_status" -ne 0 ]; then
  tail -n 60 build/package.log
  echo "package: failed (build/package.log)"
else
  grep -E '^(package|W:|I:)' build/package.log || true
fi
[ "$fuzz_status" -eq 0 ] && [ "$package_status" -eq 0 ]
