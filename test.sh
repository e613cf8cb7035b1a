#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds the client with the sanitizers, builds
# the toolkit-free core without Qt, runs every test, and fuzzes every parser of outside bytes
# for a few seconds. Exits non-zero on any failure.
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

# Every parser of outside bytes, fuzzed for a few seconds from its seed corpus (clang).
./scripts/fuzz.sh 3
