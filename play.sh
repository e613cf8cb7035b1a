#!/usr/bin/env bash
# Opens a table against three computer players: installs what is missing, builds the release
# programs, starts the local game server and the local hall, and the hall starts the client for
# the local player. Ctrl-C (or closing the hall's window) ends all three. With no display the
# three run under Xvfb, and a screenshot of the table is written (the script says where).
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build build/release --target qfpy qfpy-server qfpy-hall
bin="$PWD/build/release/bin"

# The secret shared by the hall and the server, and the server's store, live in a private
# folder of the user's; the secret is made once, at random.
state="${XDG_STATE_HOME:-$HOME/.local/state}/qfpy"
mkdir -p "$state"
chmod 700 "$state"
secret="$state/secret"
if [ ! -s "$secret" ]; then
  (umask 077 && head -c 32 /dev/urandom | base64 > "$secret")
fi
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR="$(mktemp -d)"
  export XDG_RUNTIME_DIR
fi

pids=()
cleanup() {
  trap - EXIT INT TERM
  # The hall first (it ends the client it started), then the server (it tells the table), then
  # the virtual display.
  for (( i=${#pids[@]}-1; i>=0; i-- )); do
    kill -TERM "${pids[$i]}" 2>/dev/null || true
    wait "${pids[$i]}" 2>/dev/null || true
  done
  echo "play.sh: stopped"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

screenshot=""
if [ -z "${DISPLAY:-}" ]; then
  display=99
  while [ -e "/tmp/.X${display}-lock" ]; do display=$((display + 1)); done
  # In a session of its own, so a Ctrl-C at the terminal does not take the display away first.
  setsid Xvfb ":${display}" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  export DISPLAY=":${display}"
  screenshot="$state/screenshot.png"
  echo "play.sh: no display; running under Xvfb on ${DISPLAY}; a screenshot of the table will be written to ${screenshot}"
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X${display}" ] && break
    sleep 0.1
  done
fi

log="$state/server.log"
"$bin/qfpy-server" --port 0 --bots 3 --secret-file "$secret" --database "$state/qfpy-server.sqlite" >"$log" 2>&1 &
pids+=($!)
port=""
for _ in $(seq 100); do
  port="$(sed -n 's/^qfpy-server: listening on .*:\([0-9]*\)$/\1/p' "$log")"
  [ -n "$port" ] && break
  if ! kill -0 "${pids[-1]}" 2>/dev/null; then
    cat "$log" >&2
    exit 1
  fi
  sleep 0.1
done
[ -n "$port" ] || { echo "play.sh: the server did not start (see $log)" >&2; exit 1; }
echo "play.sh: server on 127.0.0.1:${port} with three computer players (log: $log)"

"$bin/qfpy-hall" --secret-file "$secret" --server-port "$port" --launch &
hall=$!
pids+=("$hall")
echo "play.sh: the hall opens the table; Ctrl-C ends the hall, the client and the server"

if [ -n "$screenshot" ]; then
  sleep 10
  if import -window root "$screenshot" 2>/dev/null; then
    echo "play.sh: screenshot written to ${screenshot}"
  fi
fi
wait "$hall" || true
