#!/usr/bin/env python3
"""A link soak: the real qfpy (offscreen, started by the real qfpy-hall --headless --launch) plays
through a relay of our own on loopback against the real qfpy-server with three computer players.
In every hand the relay cuts the link once, at a random server packet (seeded), sometimes in the
middle of that packet. It reports where each cut fell, how long the reconnect took, and how each
hand ended: settled, or the table back in the hall. It flags a refused reconnect, and a table
that hears nothing for longer than the client's 66 s give-up.

  link_soak.py BIN_DIR [--hands 50] [--seed 1] [--minutes 30] [--ready-limit-ms 8000]
              [--starting-coins 100000000] [--work DIR]

The server's turn limits are short, so the server plays for the local seat as for a silent
player: the client only watches, reconnects and replays. Bounded: the relay holds at most one
client connection and forwards at most 64 KiB at a time.
"""

import argparse
import asyncio
import os
import random
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

PACKET = 272
DEAL, SETTLEMENT, LOGIN, NOTICE, RECONNECT_ANSWER = 1, 9, 18, 22, 29
GIVE_UP_S = 66


class Soak:
    def __init__(self, args):
        self.args = args
        self.rng = random.Random(args.seed)
        self.hands = []  # dicts: number, cut, reconnect_ms, outcome
        self.hand = None
        self.cut_pending = None  # (index, split) for the current hand
        self.cut_at = None
        self.refused = 0
        self.last_heard = time.monotonic()
        self.longest_silence = 0.0
        self.links = 0
        self.done = asyncio.Event()

    # The hand's bookkeeping, from the server's packets to the client.
    def new_hand(self):
        if self.hand and self.hand["outcome"] is None:
            self.hand["outcome"] = "redealt or unknown"
        self.hand = {"number": len(self.hands) + 1, "packets": 0, "settlements": 0, "cut": None, "trace": [],
                     "reconnect_ms": None, "outcome": None, "answer": None}
        self.hands.append(self.hand)
        # A hand has some 60-140 packets for one seat; a cut index beyond the hand's end falls in
        # its settlement packets (or between hands).
        self.cut_pending = (self.rng.randint(1, 120), self.rng.random() < 0.3)
        print(f"hand {self.hand['number']}: cut planned at packet {self.cut_pending[0]}"
              f"{' (split)' if self.cut_pending[1] else ''}", flush=True)

    def phase_of(self, command, sub):
        if self.hand is None:
            return "before the first hand"
        if self.hand["settlements"] >= 4:
            return "between hands"
        if command == SETTLEMENT or self.hand["settlements"] > 0:
            return f"settlement packet {self.hand['settlements']}"
        return {1: "deal", 2: "bidding", 5: "show choice", 6: "play"}.get(command, f"command {command}")

    async def relay(self, reader, writer):
        self.links += 1
        link = self.links
        try:
            up_r, up_w = await asyncio.open_connection("127.0.0.1", self.args.server_port)
        except OSError:
            writer.close()
            return
        state = {"cut": False}
        start = time.monotonic()

        def cut():
            if state["cut"]:
                return
            state["cut"] = True
            for w in (writer, up_w):
                sock = w.get_extra_info("socket")
                try:
                    sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                except OSError:
                    pass
                w.transport.abort()

        async def client_to_server():
            try:
                while not state["cut"]:
                    data = await reader.read(65536)
                    if not data:
                        break
                    up_w.write(data)
                    await up_w.drain()
            except (OSError, ConnectionError):
                pass
            cut()

        async def server_to_client():
            buf = b""
            try:
                while not state["cut"]:
                    data = await up_r.read(65536)
                    if not data:
                        break
                    buf += data
                    while len(buf) >= PACKET and not state["cut"]:
                        packet, buf = buf[:PACKET], buf[PACKET:]
                        self.on_packet(link, packet, start)
                        plan = self.cut_pending
                        if self.hand and plan and self.hand["packets"] >= plan[0] and self.hand["cut"] is None:
                            command = packet[3]
                            where = self.phase_of(command, packet[8])
                            self.hand["cut"] = f"packet {self.hand['packets']} ({where}{', split' if plan[1] else ''})"
                            self.cut_pending = None
                            self.cut_at = time.monotonic()
                            if plan[1]:
                                writer.write(packet[:PACKET // 2])
                                await writer.drain()
                            print(f"  cut at {self.hand['cut']}", flush=True)
                            cut()
                            return
                        writer.write(packet)
                    await writer.drain()
            except (OSError, ConnectionError):
                pass
            cut()

        await asyncio.gather(client_to_server(), server_to_client())

    def on_packet(self, link, packet, start):
        now = time.monotonic()
        self.longest_silence = max(self.longest_silence, now - self.last_heard)
        self.last_heard = now
        command = packet[3]
        if command == DEAL and packet[8] == 25:
            self.new_hand()
        if command == RECONNECT_ANSWER or command == LOGIN:
            accepted = packet[15] == 1
            if self.cut_at is not None:
                ms = int((now - self.cut_at) * 1000)
                self.cut_at = None
                kind = "reconnect" if command == RECONNECT_ANSWER else "login"
                if self.hand is not None:
                    self.hand["reconnect_ms"] = ms
                    self.hand["answer"] = f"{kind} {'accepted' if accepted else 'REFUSED'}"
                print(f"  {kind} {'accepted' if accepted else 'REFUSED'} {ms} ms after the cut", flush=True)
            if command == RECONNECT_ANSWER and not accepted:
                self.refused += 1
        if self.hand is None:
            return
        self.hand["packets"] += 1
        # The hand's commands as the relay forwarded them (the last one before a cut is the
        # packet it cut), to see what the client had when it decided.
        self.hand["trace"].append(command)
        if command == SETTLEMENT:
            self.hand["settlements"] += 1
            # A plan beyond the hand's end falls in its settlement packets or just after them.
            if self.hand["settlements"] == 1 and self.cut_pending and self.hand["cut"] is None:
                index, split = self.cut_pending
                self.cut_pending = (min(index, self.hand["packets"] + self.rng.randint(0, 4)), split)
            if self.hand["settlements"] == 4 and self.hand["outcome"] is None:
                self.hand["outcome"] = "settled"
                print(f"  hand {self.hand['number']} settled", flush=True)
                if sum(1 for h in self.hands if h["cut"]) >= self.args.hands:
                    self.done.set()
        if command == NOTICE and self.hand["outcome"] is None:
            self.hand["outcome"] = "table ended (command 22)"


async def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("bin")
    ap.add_argument("--hands", type=int, default=50)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--minutes", type=float, default=30)
    ap.add_argument("--work")
    # Longer than the client's 3 s between reconnect attempts: a seat cut during the settlement
    # is back before the next hand would start without it.
    ap.add_argument("--ready-limit-ms", type=int, default=8000)
    # The local seat loses most hands at the short turn limits: with the usual 20000 coins it is
    # out of coins (and rightly refused) after some 25 hands.
    ap.add_argument("--starting-coins", type=int, default=100_000_000)
    args = ap.parse_args()
    work = args.work or tempfile.mkdtemp(prefix="qfpy-soak-")
    os.makedirs(work, exist_ok=True)
    runtime = tempfile.mkdtemp(prefix="qfpy-soak-run-")
    os.chmod(runtime, 0o700)
    secret = os.path.join(work, "secret")
    with open(secret, "w") as f:
        f.write(os.urandom(24).hex())
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime, XDG_STATE_HOME=os.path.join(work, "state"),
               QT_QPA_PLATFORM="offscreen")
    bindir = os.path.join(work, "bin")
    os.makedirs(bindir, exist_ok=True)
    for name in ("qfpy", "chat.ini"):
        shutil.copy(os.path.join(args.bin, name), bindir)
    common = os.path.join(os.path.dirname(os.path.abspath(args.bin)), "common")
    if os.path.exists(common) and not os.path.exists(os.path.join(work, "common")):
        os.symlink(common, os.path.join(work, "common"))

    server = subprocess.Popen(
        [os.path.join(args.bin, "qfpy-server"), "--port", "0", "--database", os.path.join(work, "server.sqlite"),
         "--secret-file", secret, "--seed", str(args.seed), "--tables", "1", "--bots", "3",
         "--bot-delay-ms", "100", "--bot-think-ms", "60", "--bot-ready-ms", "500", "--start-limit-ms", "1000",
         "--bid-limit-ms", "600", "--deal-ms", "0", "--show-limit-ms", "600", "--play-limit-ms", "600",
         "--ready-limit-ms", str(args.ready_limit_ms), "--starting-coins", str(args.starting_coins)],
        stdout=subprocess.PIPE, stderr=open(os.path.join(work, "server.err"), "w"), env=env)
    line = server.stdout.readline().decode()
    args.server_port = int(line.strip().rsplit(":", 1)[1])
    soak = Soak(args)
    relay = await asyncio.start_server(soak.relay, "127.0.0.1", 0)
    relay_port = relay.sockets[0].getsockname()[1]
    print(f"server on {args.server_port}, relay on {relay_port}, work in {work}", flush=True)
    hall = await asyncio.create_subprocess_exec(
        os.path.join(args.bin, "qfpy-hall"), "--headless", "--launch", "--server-port", str(relay_port),
        "--secret-file", secret, "--table", "1", "--seat", "0", "--title", "qfpy-soak",
        "--client", os.path.join(bindir, "qfpy"),
        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
    back_in_hall = 0
    hall_log = open(os.path.join(work, "hall.out"), "w")

    async def watch_hall():
        nonlocal back_in_hall
        while True:
            raw = await hall.stdout.readline()
            if not raw:
                return
            text = raw.decode(errors="replace").rstrip()
            hall_log.write(text + "\n")
            hall_log.flush()
            if "received restore" in text:
                back_in_hall += 1
                if soak.hand is not None and soak.hand["outcome"] is None:
                    soak.hand["outcome"] = "back in the hall"
                    print(f"  the hand's commands up to the cut: {soak.hand['trace']}", flush=True)
                print(f"  the table is back in the hall: connect again", flush=True)
                await asyncio.sleep(1)
                hall.stdin.write(b"ask 22\n")
                await hall.stdin.drain()
            if "the client exited" in text or "the client ended" in text:
                print(f"  {text}: launching again", flush=True)
                hall.stdin.write(b"launch\n")
                await hall.stdin.drain()

    async def watch_silence():
        while not soak.done.is_set():
            await asyncio.sleep(1)
            quiet = time.monotonic() - soak.last_heard
            if quiet > GIVE_UP_S + 5:
                print(f"  FROZEN: nothing for {quiet:.0f} s", flush=True)
                soak.longest_silence = max(soak.longest_silence, quiet)
                soak.last_heard = time.monotonic()

    watchers = [asyncio.create_task(watch_hall()), asyncio.create_task(watch_silence())]
    started = time.monotonic()
    try:
        await asyncio.wait_for(soak.done.wait(), timeout=args.minutes * 60)
    except asyncio.TimeoutError:
        print("time is up", flush=True)
    elapsed = time.monotonic() - started
    try:
        hall.stdin.write(b"quit\n")
        await hall.stdin.drain()
        await asyncio.wait_for(hall.wait(), 10)
    except (asyncio.TimeoutError, ConnectionError):
        hall.kill()
    for w in watchers:
        w.cancel()
    relay.close()
    server.send_signal(signal.SIGTERM)
    try:
        server.wait(10)
    except subprocess.TimeoutExpired:
        server.kill()
    shutil.rmtree(runtime, ignore_errors=True)

    cut_hands = [h for h in soak.hands if h["cut"]]
    times = sorted(h["reconnect_ms"] for h in cut_hands if h["reconnect_ms"] is not None)
    outcomes = {}
    for h in cut_hands:
        outcomes[h["outcome"] or "open at the end"] = outcomes.get(h["outcome"] or "open at the end", 0) + 1
    print("\n== link soak ==")
    print(f"time {elapsed / 60:.1f} min, deals seen {len(soak.hands)}, hands cut {len(cut_hands)}, "
          f"connections through the relay {soak.links}")
    for h in cut_hands:
        print(f"  hand {h['number']:3}: cut at {h['cut']}; {h['answer'] or 'no answer'}"
              f"{'' if h['reconnect_ms'] is None else ' after %d ms' % h['reconnect_ms']}; {h['outcome']}")
    if times:
        print(f"reconnect/login answer after the cut: min {times[0]} ms, median {times[len(times) // 2]} ms, "
              f"max {times[-1]} ms over {len(times)}")
    print(f"outcomes: {outcomes}")
    print(f"reconnects refused: {soak.refused}; table back in the hall: {back_in_hall}; "
          f"longest silence towards the client: {soak.longest_silence:.1f} s (give-up {GIVE_UP_S} s)")
    with open(os.path.join(work, "server.err")) as f:
        log = f.read()
    print(f"server log: {log.count('reconnect refused')} refused reconnects, "
          f"{log.count('runtime error')} sanitizer reports, {log.count('hand could not be stored')} unstored hands")
    ok = soak.refused == 0 and soak.longest_silence <= GIVE_UP_S and all(h["outcome"] for h in cut_hands)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(asyncio.run(main()))
