#!/usr/bin/env bash
# Opens a table against three computer players: installs what is missing, builds the release
# programs, starts the local game server and the local hall, and the hall starts the client for
# the local player. Ctrl-C, SIGINT or SIGTERM to this script, closing the hall's window, or the
# end of the hall or of the client ends everything the script started. With no display the
# three run under Xvfb, and a screenshot of the table is written (the script says where).
set -euo pipefail

# A script started in the background by another script inherits SIGINT ignored, and bash can
# neither trap nor reset a signal ignored at its start: run once more with SIGINT and SIGTERM
# at their default actions.
if [ -z "${QFPY_PLAY_SIGNALS_RESET:-}" ]; then
  export QFPY_PLAY_SIGNALS_RESET=1
  exec env --default-signal=INT,TERM "$BASH" "$0" "$@"
fi
unset QFPY_PLAY_SIGNALS_RESET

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

# Every wait is a background sleep the shell waits for, so a signal is handled at once.
sleeper=""
pause() {
  sleep "$1" &
  sleeper=$!
  wait "$sleeper" || true
  sleeper=""
}

# Running, and not a zombie waiting to be collected.
running() {
  local state
  state="$(sed -n 's/^State:[[:space:]]*\([A-Z]\).*/\1/p' "/proc/$1/status" 2>/dev/null || true)"
  [ -n "$state" ] && [ "$state" != Z ]
}

# SIGTERM, then SIGKILL after 6 s.
stop() {
  local pid=$1
  kill -TERM "$pid" 2>/dev/null || return 0
  for _ in $(seq 60); do
    running "$pid" || break
    sleep 0.1
  done
  if running "$pid"; then
    echo "play.sh: process $pid did not end on SIGTERM; killing it" >&2
    kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || true
}

pids=()
hall=""
cleanup() {
  # Nothing interrupts the cleanup, not even a terminal gone away; it is bounded by the 6 s
  # per process.
  trap '' INT TERM PIPE HUP
  trap - EXIT
  [ -n "$sleeper" ] && kill -TERM "$sleeper" 2>/dev/null || true
  # The hall first (it ends the client it started, which also gets SIGTERM when the hall dies),
  # then the server (it tells the table), then the virtual display.
  local client=""
  if [ -n "$hall" ]; then
    client="$(cat "/proc/$hall/task/$hall/children" 2>/dev/null || true)"
  fi
  for (( i=${#pids[@]}-1; i>=0; i-- )); do
    stop "${pids[$i]}"
    if [ "${pids[$i]}" = "$hall" ]; then
      for pid in $client; do
        stop "$pid"
      done
    fi
  done
  echo "play.sh: stopped" 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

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
    pause 0.1
  done
fi

log="$state/server.log"
"$bin/qfpy-server" --port 0 --bots 3 --secret-file "$secret" --database "$state/qfpy-server.sqlite" >"$log" 2>&1 &
server=$!
pids+=("$server")
port=""
for _ in $(seq 100); do
  port="$(sed -n 's/^qfpy-server: listening on .*:\([0-9]*\)$/\1/p' "$log")"
  [ -n "$port" ] && break
  if ! running "$server"; then
    cat "$log" >&2
    exit 1
  fi
  pause 0.1
done
[ -n "$port" ] || { echo "play.sh: the server did not start (see $log)" >&2; exit 1; }
echo "play.sh: server on 127.0.0.1:${port} with three computer players (log: $log)"

"$bin/qfpy-hall" --secret-file "$secret" --server-port "$port" --launch --quit-with-client &
hall=$!
pids+=("$hall")
echo "play.sh: the hall opens the table; Ctrl-C ends the hall, the client and the server"

# Until the hall (which ends with its window or with its client) or the server ends; the
# screenshot is taken on the way. A wait for a process that already ended would wait for the
# others only: each wait lasts a second at most, and the loop looks again.
started=$SECONDS
while running "$hall" && running "$server"; do
  sleep 1 &
  sleeper=$!
  wait -n "$hall" "$server" "$sleeper" 2>/dev/null || true
  kill -TERM "$sleeper" 2>/dev/null || true
  wait "$sleeper" 2>/dev/null || true
  sleeper=""
  if [ -n "$screenshot" ] && (( SECONDS - started >= 10 )); then
    if import -window root "$screenshot" 2>/dev/null; then
      echo "play.sh: screenshot written to ${screenshot}"
    fi
    screenshot=""
  fi
done
if running "$hall"; then
  echo "play.sh: the server ended (see $log)" >&2
else
  echo "play.sh: the hall ended"
fi
