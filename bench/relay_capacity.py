#!/usr/bin/env python3
"""How many rooms one relay holds on one core, and what a turn costs it: simulated pairs of
players on 127.0.0.1. A benchmark, not a test (./check does not run it).

Usage: bench/relay_capacity.py build/shellduel-relay [--rooms 10000] [--rounds 3]

Opens the rooms one after another (an opener at /room/NEW, then its friend at /room/CODE), then
plays rounds of turns in every room as the game does (the shooter's line to the other side, then
each side's digest to the other) and prints: the rooms held, the relay's memory per room, its CPU
time and the bytes it passes per turn, and the delay it adds to a line against the same message
sent over a plain loopback connection. The relay raises its descriptors to their hard limit, which
bounds the rooms to half of it; the pairs are shared among load processes, each within that limit
too.
"""

import argparse
import multiprocessing
import os
import resource
import socket
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "app"))
from websocket_peer import Peer, join  # noqa: E402

# Descriptors a load process keeps for itself besides two a room.
SPARE_DESCRIPTORS = 64
LINE = "line 12 34567 47.5,132"
DIGEST = "turn 12 0123456789abcdef"


def rss_bytes(pid):
    with open(f"/proc/{pid}/status", encoding="ascii") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) * 1024
    return 0


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat", encoding="ascii") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def framed(text, masked):
    size = len(text.encode())
    return size + 2 + (2 if size >= 126 else 0) + (4 if masked else 0)


def raise_own_limit():
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    return hard


def start_relay(program, rooms):
    command = [program, "127.0.0.1:0", "--max-rooms", str(rooms + 16), "--max-per-address", "1000000",
               "--room-expiry", "3600"]
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    line = process.stdout.readline().decode()
    return process, int(line.split(" port ")[1].split(",")[0])


def direct_pair():
    """Two ends of a plain loopback TCP connection, framed as the relay's players are."""
    listener = socket.create_server(("127.0.0.1", 0))
    client = socket.create_connection(listener.getsockname())
    server, _ = listener.accept()
    listener.close()
    return Peer(client, client=True), Peer(server, client=False)


def one_way(sender, receiver, text):
    sent = time.perf_counter()
    sender.send(text)
    got = receiver.receive(10.0)
    if got != text:
        raise RuntimeError(f"sent {text!r}, came {got!r}")
    return time.perf_counter() - sent


def players(connection, port, first, count, rounds):
    """One load process: opens its rooms, then plays its rounds when told, and sends back the
    times of the lines."""
    raise_own_limit()
    pairs = []
    for number in range(first, first + count):
        # Addresses of the whole 127/8 block, so that no one source runs out of ports.
        source = f"127.0.{1 + number // 250 % 250}.{1 + number % 250}"
        opener = join(port, "/room/NEW", source=source)
        code = opener.receive(10.0).split(" ")[1]
        friend = join(port, f"/room/{code}", source=source)
        if not (friend.receive(10.0) or "").startswith(f"room {code} "):
            raise RuntimeError("a friend was not seated")
        pairs.append((opener, friend))
    connection.send(len(pairs))
    connection.recv()
    lines = []
    for round_number in range(rounds):
        for index, (opener, friend) in enumerate(pairs):
            shooter, other = (opener, friend) if (index + round_number) % 2 == 0 else (friend, opener)
            lines.append(one_way(shooter, other, LINE))
            one_way(shooter, other, DIGEST)
            one_way(other, shooter, DIGEST)
    connection.send(lines)
    connection.recv()
    for opener, friend in pairs:
        opener.sock.close()
        friend.sock.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("relay")
    parser.add_argument("--rooms", type=int, default=10000)
    parser.add_argument("--rounds", type=int, default=3)
    arguments = parser.parse_args()
    limit = raise_own_limit()
    # The relay's descriptors bound the rooms: two a room, and a few of its own.
    rooms = min(arguments.rooms, (limit - SPARE_DESCRIPTORS) // 2)
    if rooms < arguments.rooms:
        print(f"descriptor limit {limit}: {rooms} rooms, not {arguments.rooms}")
    per_process = (limit - SPARE_DESCRIPTORS) // 2
    relay, port = start_relay(arguments.relay, rooms)
    workers = []
    try:
        time.sleep(0.2)
        rss_empty = rss_bytes(relay.pid)
        started = time.monotonic()
        for first in range(0, rooms, per_process):
            ours, theirs = multiprocessing.Pipe()
            process = multiprocessing.Process(target=players,
                                              args=(theirs, port, first, min(per_process, rooms - first),
                                                    arguments.rounds))
            process.start()
            workers.append((process, ours))
        held = sum(connection.recv() for _, connection in workers)
        opening = time.monotonic() - started
        time.sleep(0.5)
        rss_full = rss_bytes(relay.pid)
        print(f"rooms held: {held} (opened in {opening:.1f} s, {held / opening:.0f} a second)")
        print(f"relay memory: {rss_empty / 1024:.0f} KB empty, {rss_full / 1024 / 1024:.1f} MB full, "
              f"{(rss_full - rss_empty) / held / 1024:.1f} KB a room")

        cpu_before = cpu_seconds(relay.pid)
        turns_started = time.monotonic()
        for _, connection in workers:
            connection.send("play")
        through_relay = [line for _, connection in workers for line in connection.recv()]
        turns = len(through_relay)
        turns_took = time.monotonic() - turns_started
        cpu = cpu_seconds(relay.pid) - cpu_before
        # Framed bytes the relay takes in (masked, from clients) and sends on (unmasked) per turn.
        taken = framed(LINE, True) + 2 * framed(DIGEST, True)
        sent = framed(LINE, False) + 2 * framed(DIGEST, False)
        print(f"turns: {turns} in {turns_took:.1f} s by {len(workers)} load processes; relay CPU {cpu:.2f} s, "
              f"{cpu / turns * 1e6:.1f} us a turn; bytes a turn: {taken} in and {sent} out, framed "
              f"(TCP and IP not counted)")

        plain_a, plain_b = direct_pair()
        direct = [one_way(plain_a, plain_b, LINE) for _ in range(min(turns, 20000))]
        relay_median = statistics.median(through_relay)
        direct_median = statistics.median(direct)
        print(f"a line one way: median {relay_median * 1e3:.3f} ms through the relay, "
              f"{direct_median * 1e3:.3f} ms over plain loopback; the relay adds "
              f"{(relay_median - direct_median) * 1e3:.3f} ms (99th percentile through the relay "
              f"{statistics.quantiles(through_relay, n=100)[98] * 1e3:.3f} ms)")
        print(f"relay CPU over the whole run: {cpu_seconds(relay.pid):.1f} s")
    finally:
        for process, connection in workers:
            try:
                connection.send("done")
            except OSError:
                pass
            process.join(timeout=30)
        relay.terminate()
        relay.wait(timeout=10)
    return 0


if __name__ == "__main__":
    sys.exit(main())
