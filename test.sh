#!/usr/bin/env bash
# Installs what is missing, builds the client with the sanitizers, builds the toolkit-free core
# without Qt, and runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)

# The core libraries must build with no Qt at all.
cmake --preset core >/dev/null
cmake --build build/core -j"$jobs"

cmake --preset debug >/dev/null
cmake --build build/debug -j"$jobs"

# Tests start loopback servers, proxies and hall sockets; each gets its own runtime folder.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
ctest --preset debug -j"$jobs" --timeout 300
