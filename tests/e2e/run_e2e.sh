#!/usr/bin/env bash
# One end-to-end run: the real qfpy-server on loopback with three computer players and a fixed
# seed, the real qfpy-hall (headless, --launch) starting the real qfpy on the offscreen platform
# with the test driver loaded as a Qt generic plugin. The driver plays (or, for "timeouts",
# watches) and ends driver.log with "DONE ok" or "DONE fail: ..."; then this script stops the
# programs and checks the server's log and store.
#
#   run_e2e.sh RUN BIN_DIR PLUGIN_DIR ARTIFACT_DIR WORK_DIR
#
# RUN is "buttons" (1280 x 1024, a framed window; the driver tries the chrome, then clicks),
# "timeouts" (800 x 600, the client answers by its own time-outs) or "firstbid" (1024 x 768,
# the local seat bids first and answers by its own time-out against a tight server bid limit;
# see firstbid_settings) or "autoplay" (1024 x 768, the counter and auto-play switched on at the
# deal, then auto-play alone plays the whole hand). QFPY_E2E_SCREEN=WxH runs one on another screen (for screenshots by
# hand; the checks of the chrome need a framed one). Screenshots and driver.log land in
# ARTIFACT_DIR; the server's store,
# logs and the runtime folder in WORK_DIR. The score board's close button and the records window
# are part of the buttons run; QFPY_E2E_PANELS=optional only logs them (see e2e_driver.cpp).
set -uo pipefail

run=$1
bin=$2
plugins=$3
artifacts=$4
work=$5

seat=0            # the hall's seat for the local player
bid_limit_ms=40000 # the server's; longer than the client's own answer
bot_think_ms=150   # the computer players' pace

# The first bidder of a table's first hand is seat 3. At full scale the client's deal animation
# takes 1.32 s of pauses (about 1.7 s in this sanitized build), and only then does its 15 s bid
# countdown start; it answers 1 s after 0, which its late pump ticks make about 16.7 s here. The
# server's bid limit is set 0.5 s above that answer, 17.2 s, and the server adds the deal's
# length to a deal's first bid by itself: the client must still answer first. (Without the
# deal's length the server answers first: the client's answer comes about 18.4 s after the deal.)
firstbid_settings() {
    screen_w=1024 screen_h=768
    seat=3
    bid_limit_ms=17200
}

case $run in
buttons) screen_w=1280 screen_h=1024 ;;
timeouts) screen_w=800 screen_h=600 ;;
firstbid) firstbid_settings ;;
autoplay) screen_w=1024 screen_h=768 bot_think_ms=50 seat=3 ;;
*)
    echo "unknown run: $run" >&2
    exit 2
    ;;
esac
if [[ -n ${QFPY_E2E_SCREEN:-} ]]; then
    screen_w=${QFPY_E2E_SCREEN%x*}
    screen_h=${QFPY_E2E_SCREEN#*x}
fi

readonly seed=7
readonly seat
readonly table=1
readonly wait_done=240 # seconds for the driver to finish

rm -rf "$artifacts" "$work"
mkdir -p "$artifacts" "$work/state" "$work/bin"
# The client keeps its files (quick phrases, hand records) beside itself: a copy of it runs from
# this run's own folder, with the sounds where an installed hall has them.
cp "$bin/qfpy" "$bin/chat.ini" "$work/bin/"
ln -s "$(readlink -f "$bin/../common")" "$work/common"
client=$work/bin/qfpy
runtime=$(mktemp -d "${TMPDIR:-/tmp}/qfpy-e2e-$run.XXXXXX")
chmod 700 "$runtime"
head -c 32 /dev/urandom | base64 >"$work/secret"
cat >"$work/screens.json" <<EOF
{ "screens": [ { "name": "e2e", "x": 0, "y": 0, "width": $screen_w, "height": $screen_h,
                 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] }
EOF

server_pid=
hall_pid=
client_pid=

# Ends what this run started: the hall (which stops its client), a client that outlived it only
# when its pid is still our qfpy, then the server.
teardown() {
    if [[ -n $hall_pid ]] && kill -0 "$hall_pid" 2>/dev/null; then
        kill -TERM "$hall_pid"
        for _ in $(seq 100); do kill -0 "$hall_pid" 2>/dev/null || break; sleep 0.1; done
        kill -0 "$hall_pid" 2>/dev/null && kill -KILL "$hall_pid"
        wait "$hall_pid" 2>/dev/null
    fi
    if [[ -n $client_pid ]] && kill -0 "$client_pid" 2>/dev/null; then
        if [[ $(readlink -f "/proc/$client_pid/exe") == $(readlink -f "$client") ]]; then
            echo "the client $client_pid outlived the hall: killed"
            kill -KILL "$client_pid"
        fi
    fi
    if [[ -n $server_pid ]] && kill -0 "$server_pid" 2>/dev/null; then
        kill -TERM "$server_pid"
        for _ in $(seq 100); do kill -0 "$server_pid" 2>/dev/null || break; sleep 0.1; done
        kill -0 "$server_pid" 2>/dev/null && kill -KILL "$server_pid"
        wait "$server_pid" 2>/dev/null
    fi
    rm -rf "$runtime"
    rm -f "$client"
}
trap teardown EXIT

failures=()
fail() { failures+=("$1"); }

show_logs() {
    for f in "$artifacts/driver.log" "$work/server.out" "$work/server.err" "$work/hall.out"; do
        echo "===== $f"
        cat "$f" 2>/dev/null
    done
}

export XDG_RUNTIME_DIR=$runtime
export XDG_STATE_HOME=$work/state

# The server's own limits are longer than the client's (bid 16 s, show 11 s, play 21 s, ready
# 16 s), so that the client answers first, and the next hand starts only from the client's ready.
"$bin/qfpy-server" --port 0 --database "$work/server.sqlite" --secret-file "$work/secret" --seed $seed \
    --tables 1 --bots 3 --bot-delay-ms 100 --bot-think-ms $bot_think_ms --start-limit-ms 1000 \
    --bid-limit-ms $bid_limit_ms --show-limit-ms 40000 --play-limit-ms 40000 --ready-limit-ms 120000 \
    >"$work/server.out" 2>"$work/server.err" &
server_pid=$!
port=
for _ in $(seq 200); do
    port=$(sed -n 's/^qfpy-server: listening on .*:\([0-9]*\)$/\1/p' "$work/server.out")
    [[ -n $port ]] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
done
if [[ -z $port ]]; then
    echo "the server did not start"
    show_logs
    exit 1
fi

start_ms=$(($(date +%s%N) / 1000000))
QT_QPA_PLATFORM="offscreen:configfile=$work/screens.json" \
    QT_QPA_GENERIC_PLUGINS=qfpye2edriver QT_PLUGIN_PATH="$plugins" \
    QFPY_E2E_SCRIPT=$run QFPY_E2E_OUT="$artifacts" QFPY_E2E_PANELS=${QFPY_E2E_PANELS:-required} \
    "$bin/qfpy-hall" --headless --launch --server-port "$port" --secret-file "$work/secret" \
    --table $table --seat $seat --title "qfpy-e2e-$run" --client "$client" \
    </dev/null >"$work/hall.out" 2>&1 &
hall_pid=$!

done_line=
for _ in $(seq $((wait_done * 5))); do
    [[ -z $client_pid && -f $artifacts/driver.log ]] &&
        client_pid=$(sed -n 's/.*driver loaded: .*client pid \([0-9]*\).*/\1/p' "$artifacts/driver.log")
    done_line=$(grep -m1 ' DONE ' "$artifacts/driver.log" 2>/dev/null)
    [[ -n $done_line ]] && break
    if ! kill -0 "$hall_pid" 2>/dev/null || ! kill -0 "$server_pid" 2>/dev/null; then
        fail "the hall or the server ended early"
        break
    fi
    if [[ -n $client_pid ]] && ! kill -0 "$client_pid" 2>/dev/null; then
        fail "the client ended early"
        break
    fi
    sleep 0.2
done
elapsed_ms=$(($(date +%s%N) / 1000000 - start_ms))
echo "run $run: the driver finished after $((elapsed_ms / 1000)) s: ${done_line:-no verdict}"

teardown
trap - EXIT

[[ -z $client_pid ]] && fail "the driver was not loaded into the client"
[[ $done_line == *"DONE ok"* ]] || fail "driver: ${done_line:-no verdict}"

# The server refused nothing of the local seat and never answered for it; its leaving at the
# teardown is the only thing said about it.
seat_lines=$(grep "table $table seat $seat: " "$work/server.err" | grep -v 'left during a hand' || true)
[[ -z $seat_lines ]] || fail "the server about the local seat: $seat_lines"
grep -q 'turn limit' "$work/server.err" && grep 'turn limit' "$work/server.err"

hands=$(sqlite3 "$work/server.sqlite" 'SELECT hand_number, landlord, bid, shown FROM hands ORDER BY id;' 2>&1)
echo "hands stored (number|landlord seat|bid|shown):"
echo "$hands"
settled=$(sqlite3 "$work/server.sqlite" 'SELECT count(*) FROM hands;')
case $run in
buttons) shots=(chrome-1 chrome-hover panel-1 deal-1 bidding-1 bomb-1 sheets-1 sheets-2 deal-3 chat-history chat-bubble) ;;
timeouts) shots=(deal-1 bidding-1 sheets-1 deal-2) ;;
firstbid) shots=(deal-1 bidding-1) ;;
autoplay) shots=(deal-1 autoplay-1 autoplay-hover sheets-1) ;;
esac
for shot in "${shots[@]}"; do
    [[ -s $artifacts/$shot.png ]] || fail "no screenshot $shot.png"
done

case $run in
buttons)
    ((settled >= 2)) || fail "the store holds $settled hands, not 2"
    # Each hand the local seat bid 30 in, it was the landlord and showed its hand.
    bids=$(grep -c 'bid 30 (button' "$artifacts/driver.log")
    own=$(sqlite3 "$work/server.sqlite" "SELECT count(*) FROM hands WHERE landlord = $seat AND bid = 30 AND shown = 1;")
    wrong=$(sqlite3 "$work/server.sqlite" "SELECT count(*) FROM hands WHERE landlord = $seat AND (bid != 30 OR shown != 1);")
    ((own >= 1)) || fail "the local seat was never the landlord with a shown hand"
    ((wrong == 0)) || fail "the local seat was the landlord without bidding 30 and showing"
    ((own <= bids)) || fail "the store has $own hands of the local landlord, the driver bid 30 only $bids times"
    ;;
autoplay)
    ((settled >= 1)) || fail "the store holds no hand"
    # The counter's state is kept in the client's own settings file.
    grep -q '^CardCounter=1' "$work/bin/qfpy.ini" || fail "the card counter was not remembered"
    ;;
timeouts)
    ((settled >= 1)) || fail "the store holds no hand"
    own=$(sqlite3 "$work/server.sqlite" "SELECT count(*) FROM hands WHERE landlord = $seat;")
    ((own == 0)) || fail "the local seat, which only passed, is a landlord in the store"
    ;;
esac

if ((${#failures[@]})); then
    printf 'FAILED: %s\n' "${failures[@]}"
    show_logs
    exit 1
fi
echo "run $run passed; screenshots in $artifacts"
