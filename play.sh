#!/usr/bin/env bash
# Opens a table against three computer players: the local server, the local hall and the client.
# The server and the hall are not built yet, so for now this builds the client and says so.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
cmake --preset debug >/dev/null
cmake --build build/debug --target qfpy

echo "The client is built (build/debug/bin/qfpy). The local game server and hall that it plays"
echo "against are not part of the project yet, so there is no table to open."
exit 1
