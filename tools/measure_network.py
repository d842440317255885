#!/usr/bin/env python3
"""The network figures of docs/performance.md, on 127.0.0.1.

Bytes per turn: a host and a joiner, the computer playing at each, talk through a relay that counts
every message and the WebSocket framing around it, over whole battles.

Delay a line adds: a hand-made host, which answers every digest with the joiner's own, sends the
host's entries of a known battle to a real headless joiner; from the moment a line is sent to the
moment the joiner's digest of that turn comes back is the line's way there, its typing at the
panel, the flight worked out headless, and the digest's way back.

Usage: tools/measure_network.py build/shellduel [--battles N]
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "app"))
from websocket_peer import accept, join, listen  # noqa: E402

WORK = tempfile.mkdtemp(prefix="shellduel_measure_")


def start(program, name, keys, *arguments):
    keys_file = os.path.join(WORK, name + ".keys")
    with open(keys_file, "w", encoding="utf-8") as file:
        file.write(keys)
    return subprocess.Popen([program, "--headless", "--keys", keys_file, *arguments],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def frame_bytes(payload, masked):
    size = len(payload)
    header = 2 if size < 126 else (4 if size < 65536 else 10)
    return header + (4 if masked else 0) + size


def traffic(program, battles):
    keys = "1\n\nY\n5\n" + "Y\n" * (battles - 1) + "N\n"
    log = os.path.join(WORK, "traffic.log")
    hosting = start(program, "host", keys, "--host", "127.0.0.1:0", "--time", "12:00:07",
                    "--computer", "left", "--log", log)
    port = int(re.search(r"port (\d+)", hosting.stdout.readline().decode()).group(1))
    listener, relay_port = listen()
    joining = start(program, "join", "Y\n" * battles, "--join", f"127.0.0.1:{relay_port}", "--computer", "right")
    to_joiner = accept(listener)
    to_host = join(port)
    counts = {}

    def relay(source, target, direction, masked):
        while True:
            try:
                message = source.receive(10.0)
            except (OSError, EOFError, TimeoutError):
                return
            if message is None:
                return
            kind = message.split(" ", 1)[0]
            entry = counts.setdefault((direction, kind), [0, 0, 0])
            entry[0] += 1
            entry[1] += len(message)
            entry[2] += frame_bytes(message.encode("latin-1"), masked)
            try:
                target.send(message)
            except OSError:
                return

    threads = [threading.Thread(target=relay, args=(to_host, to_joiner, "host to joiner", False)),
               threading.Thread(target=relay, args=(to_joiner, to_host, "joiner to host", True))]
    for thread in threads:
        thread.start()
    hosting.wait(60)
    joining.wait(60)
    for thread in threads:
        thread.join(15)
    with open(log, encoding="utf-8") as file:
        text = file.read()
    turns = text.count('"event":"turn"')
    battle_count = text.count('"event":"battle"')
    print(f"{battle_count} battles, {turns} turns")
    total = [0, 0, 0]
    for (direction, kind), (messages, payload, wire) in sorted(counts.items()):
        print(f"  {direction:15} {kind:6} {messages:5} messages {payload:7} bytes of text {wire:7} bytes framed")
        total = [total[0] + messages, total[1] + payload, total[2] + wire]
    print(f"  per turn, both ways: {total[0] / turns:.2f} messages, {total[1] / turns:.1f} bytes of text, "
          f"{total[2] / turns:.1f} bytes framed")


def delay(program):
    listener, port = listen()
    joining = start(program, "delay", "135,1000\n" * 4 + "N\n", "--join", f"127.0.0.1:{port}")
    host = accept(listener)
    host.receive(10.0)
    for message in ["hello shellduel 1 host 12:00:05 1 00000000 0 00000000 3", "line 1 0 0", "line 2 0 ",
                    "line 3 0 N"]:
        host.send(message)
    entries = ["61.0,140.9", "66.0,145.1", "64.5,143.0", "69.5,150.0", "49.5,143.7"]
    sequence = 3
    turn = 0
    delays = []
    for entry in entries:
        sequence += 1
        turn += 1
        sent = time.perf_counter()
        host.send(f"line {sequence} {int(sent * 1000) % 100000} {entry}")
        digest = next(m for m in iter(lambda: host.receive(10.0), None) if m.startswith(f"turn {turn} "))
        delays.append((time.perf_counter() - sent) * 1000.0)
        host.send(digest)
        if entry == entries[-1]:
            break
        turn += 1
        host.send(next(m for m in iter(lambda: host.receive(10.0), None) if m.startswith(f"turn {turn} ")))
    answer = next(m for m in iter(lambda: host.receive(10.0), None) if m.startswith("line "))
    sequence += 1
    host.send(f"line {sequence} 99999 N")
    host.send("bye finished")
    status = joining.wait(30)
    print(f"joiner ended with {status} after its answer {answer!r}")
    print("  line sent to the joiner's digest of that turn back, ms: "
          + ", ".join(f"{value:.2f}" for value in delays))
    print(f"  median {statistics.median(delays):.2f} ms, largest {max(delays):.2f} ms")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("--battles", type=int, default=10)
    arguments = parser.parse_args()
    print("== bytes per turn")
    traffic(arguments.program, arguments.battles)
    print("== delay a line adds")
    delay(arguments.program)


if __name__ == "__main__":
    main()
