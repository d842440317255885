#!/usr/bin/python3
"""Two machines far apart: the game between two network namespaces whose link is slowed by Debian's
vde_switch and wirefilter (this kernel has no netem) or loses packets by nftables.

The host's namespace and the joiner's each have a veth pair to a third namespace, the wire, where
each end sits on a bridge with a tap device; vde_switch holds one tap, and wirefilter carries the
frames from it to the other tap, late by the delay asked for in both directions. Packet loss is an
nftables rule in the joiner's namespace that drops that share of what comes in and goes out.

Under each condition:
- the round trip of one byte over TCP between the namespaces, the link's own;
- a line's round trip: a hand-made host (tests/app/websocket_peer.py) sends its line to a real
  joiner and times until the joiner's own line comes back (the joiner plays the host's shot, sends
  its digest and its line, which a player typed ahead); the game's part is what exceeds the link's
  round trip;
- whole games of three battles between two real programs, computers at both guns: both logs must
  be the same byte for byte, and each side's record must replay to that log.

Usage (as root, which network namespaces need): tools/measure_distance.py build/shellduel
It needs Debian's vde2 and nftables (apt-get install vde2 nftables), which the build and the
tests do not.
Everything it makes (namespaces, links, the switch and filter, files) is gone when it ends.
"""

import json
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "app"))

TAG = "sdm%d" % (os.getpid() % 10000)
HOST_NS, JOIN_NS, WIRE_NS = TAG + "h", TAG + "j", TAG + "w"
HOST_ADDRESS, JOIN_ADDRESS = "10.250.%d.1" % (os.getpid() % 250), "10.250.%d.2" % (os.getpid() % 250)
PORT, ECHO_PORT = 7650, 7651

# (name, wirefilter's delay in ms as MS+JITTER or None, share of packets lost in each direction)
CONDITIONS = [
    ("no delay", None, 0),
    ("80 ms +-20 ms each way", "80+20", 0),
    ("10% of packets lost", None, 10),
    ("80 ms +-20 ms and 5% lost", "80+20", 5),
]
GAMES = 3  # whole games under each condition
LINE_RUNS = 5  # battles of four timed lines under each condition

# The hand-made host's greeting and its entries of the near_miss_kill battle at 12:00:05.
HOST_HELLO = ["hello shellduel 1 host 12:00:05 1 00000000 0 00000000 3", "line 1 0 0", "line 2 0 ", "line 3 0 N"]
HOST_ENTRIES = ["61.0,140.9", "66.0,145.1", "64.5,143.0", "69.5,150.0"]


def run(*command, namespace=None, check=True):
    if namespace:
        command = ("ip", "netns", "exec", namespace) + command
    return subprocess.run(command, check=check, capture_output=True, text=True)


class Link:
    """The three namespaces and the wire between them."""

    def __init__(self, folder):
        self.folder = folder
        self.filter_log = open(os.path.join(folder, "wirefilter.log"), "w", encoding="ascii")
        for namespace in (HOST_NS, JOIN_NS, WIRE_NS):
            run("ip", "netns", "add", namespace)
        for side, namespace, address in (("h", HOST_NS, HOST_ADDRESS), ("j", JOIN_NS, JOIN_ADDRESS)):
            inner, outer = TAG + side + "0", TAG + side + "1"
            run("ip", "link", "add", inner, "type", "veth", "peer", "name", outer)
            run("ip", "link", "set", inner, "netns", namespace)
            run("ip", "link", "set", outer, "netns", WIRE_NS)
            run("ip", "addr", "add", address + "/24", "dev", inner, namespace=namespace)
            run("ip", "link", "set", inner, "up", namespace=namespace)
            run("ip", "link", "set", "lo", "up", namespace=namespace)
            run("ip", "tuntap", "add", "tap" + side, "mode", "tap", namespace=WIRE_NS)
            run("ip", "link", "add", "br" + side, "type", "bridge", namespace=WIRE_NS)
            for port in (outer, "tap" + side):
                run("ip", "link", "set", port, "master", "br" + side, namespace=WIRE_NS)
                run("ip", "link", "set", port, "up", namespace=WIRE_NS)
            run("ip", "link", "set", "br" + side, "up", namespace=WIRE_NS)
        self.switch_socket = os.path.join(folder, "switch")
        self.switch = subprocess.Popen(
            ["ip", "netns", "exec", WIRE_NS, "vde_switch", "--hub", "--tap", "taph", "--sock", self.switch_socket],
            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.filter = None

    def shape(self, delay, loss):
        """Restarts the filter with the delay (None: none) and sets the loss."""
        self.stop_filter()
        arguments = ["wirefilter", "-v", self.switch_socket + ":tap://tapj"]
        if delay:
            arguments += ["-d", delay]
        # wirefilter ends when its standard input does: a pipe held open until it is stopped.
        self.filter = subprocess.Popen(["ip", "netns", "exec", WIRE_NS, *arguments], stdin=subprocess.PIPE,
                                       stdout=self.filter_log, stderr=self.filter_log)
        run("nft", "flush", "ruleset", namespace=JOIN_NS)
        if loss:
            rules = "table inet distance {\n" + "".join(
                f"  chain {hook} {{ type filter hook {hook} priority 0; numgen random mod 100 < {loss} drop; }}\n"
                for hook in ("input", "output")) + "}\n"
            subprocess.run(["ip", "netns", "exec", JOIN_NS, "nft", "-f", "-"], input=rules, text=True, check=True)
        # The filter takes a moment to join the switch; the link carries once the host answers.
        deadline = time.monotonic() + 10
        while subprocess.run(in_namespace(JOIN_NS, "--probe", HOST_ADDRESS)).returncode != 0:
            if time.monotonic() > deadline:
                raise RuntimeError("the link between the namespaces carries nothing")

    def stop_filter(self):
        if self.filter:
            self.filter.stdin.close()
            self.filter.terminate()
            self.filter.wait(5)
            self.filter = None

    def close(self):
        self.stop_filter()
        if self.switch:
            self.switch.stdin.close()
            self.switch.terminate()
            self.switch.wait(5)
        for namespace in (HOST_NS, JOIN_NS, WIRE_NS):
            for pid in run("ip", "netns", "pids", namespace, check=False).stdout.split():
                os.kill(int(pid), signal.SIGKILL)
            run("ip", "netns", "del", namespace, check=False)
        self.filter_log.close()


# --- the helpers run inside a namespace


def probe(address):
    """0 when the host's namespace answers at all (a refusal is an answer): the link carries."""
    try:
        socket.create_connection((address, 9), timeout=1).close()
    except ConnectionRefusedError:
        return 0  # refused is an answer
    except OSError:
        return 1
    return 0


def echo_server(address):
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((address, ECHO_PORT))
    listener.listen(1)
    print("ready", flush=True)
    connection, _ = listener.accept()
    connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    while True:
        data = connection.recv(100)
        if not data:
            return 0
        connection.sendall(data)


def echo_client(address, count):
    connection = socket.create_connection((address, ECHO_PORT), timeout=30)
    connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    times = []
    for _ in range(count):
        sent = time.perf_counter()
        connection.sendall(b"x")
        connection.recv(10)
        times.append((time.perf_counter() - sent) * 1000.0)
        time.sleep(0.02)
    print(json.dumps(times))
    return 0


def fake_host(address, runs):
    """Hosts `runs` battles against a real joiner, each on a new connection; prints every line's
    round trip in milliseconds."""
    from websocket_peer import accept  # noqa: E402

    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((address, PORT))
    listener.listen(1)
    print("ready", flush=True)
    times = []
    for _ in range(runs):
        peer = accept(listener, 60)
        peer.receive(60)
        for message in HOST_HELLO:
            peer.send(message)
        turn = 0
        for sequence, entry in enumerate(HOST_ENTRIES, start=4):
            turn += 1
            sent = time.perf_counter()
            peer.send(f"line {sequence} {sequence} {entry}")
            seen = peer.receive_until("line ", 60)
            times.append((time.perf_counter() - sent) * 1000.0)
            digest = [m for m in seen if m and m.startswith(f"turn {turn} ")]
            peer.send(digest[0] if digest else "turn 0 0")
            turn += 1
            peer.send(peer.receive_until(f"turn {turn} ", 60)[-1])
        peer.send("bye left")
        peer.last_word(5)
        peer.sock.close()
    print(json.dumps(times))
    return 0


# --- the measurements


def in_namespace(namespace, *arguments):
    return ["ip", "netns", "exec", namespace, sys.executable, __file__, *arguments]


def link_round_trips(count=20):
    server = subprocess.Popen(in_namespace(HOST_NS, "--echo-server", HOST_ADDRESS), stdout=subprocess.PIPE,
                              text=True)
    server.stdout.readline()
    client = subprocess.run(in_namespace(JOIN_NS, "--echo-client", HOST_ADDRESS, str(count)), capture_output=True,
                            text=True, timeout=120)
    server.wait(10)
    return json.loads(client.stdout)


def line_round_trips(program, folder):
    host = subprocess.Popen(in_namespace(HOST_NS, "--fake-host", HOST_ADDRESS, str(LINE_RUNS)),
                            stdout=subprocess.PIPE, text=True)
    host.stdout.readline()
    keys = os.path.join(folder, "lines.keys")
    with open(keys, "w", encoding="ascii") as out:
        out.write("135,1000\n" * 4 + "N\n")
    for _ in range(LINE_RUNS):
        subprocess.run(["ip", "netns", "exec", JOIN_NS, program, "--headless", "--keys", keys,
                        "--join", f"{HOST_ADDRESS}:{PORT}"], capture_output=True, timeout=120)
    output, _ = host.communicate(timeout=60)
    return json.loads(output.strip().splitlines()[-1])


def whole_game(program, folder, number):
    """One game of three battles; its time, its turns, and what went wrong (nothing: empty)."""
    def file(name):
        return os.path.join(folder, f"{number}.{name}")

    with open(file("host.keys"), "w", encoding="ascii") as out:
        out.write("1\n\nY\n5\nY\nY\nN\n")
    with open(file("join.keys"), "w", encoding="ascii") as out:
        out.write("Y\nY\nY\n")
    started = time.perf_counter()
    host = subprocess.Popen(["ip", "netns", "exec", HOST_NS, program, "--headless", "--keys", file("host.keys"),
                             "--host", f"{HOST_ADDRESS}:{PORT}", "--time", "12:00:07", "--computer", "left",
                             "--log", file("host.log"), "--record", file("host.record")],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    host.stdout.readline()
    join = subprocess.run(["ip", "netns", "exec", JOIN_NS, program, "--headless", "--keys", file("join.keys"),
                           "--join", f"{HOST_ADDRESS}:{PORT}", "--computer", "right", "--log", file("join.log"),
                           "--record", file("join.record")], capture_output=True, timeout=300)
    _, host_errors = host.communicate(timeout=60)
    elapsed = time.perf_counter() - started
    faults = []
    if host.returncode != 0 or join.returncode != 0:
        faults.append(f"ended with {host.returncode}/{join.returncode}: {host_errors!r} {join.stderr!r}")
        return elapsed, 0, faults
    with open(file("host.log"), "rb") as one, open(file("join.log"), "rb") as other:
        log = one.read()
        if log != other.read():
            faults.append("the two logs differ")
    for side in ("host", "join"):
        replayed = subprocess.run([program, "--headless", "--replay", file(side + ".record"),
                                   "--log", file(side + ".again")], capture_output=True, timeout=60)
        with open(file(side + ".again"), "rb") as again:
            if replayed.returncode != 0 or again.read() != log:
                faults.append(f"the {side}'s record does not replay to the log")
    return elapsed, log.count(b'"event":"turn"'), faults


def summary(times):
    times = sorted(times)
    return "median %.0f ms, %.0f to %.0f ms (%d)" % (statistics.median(times), times[0], times[-1], len(times))


def measure(program):
    if os.geteuid() != 0:
        print("measure_distance.py makes network namespaces, which needs root")
        return 2
    lacking = [tool for tool in ("vde_switch", "wirefilter", "nft", "ip") if not shutil.which(tool)]
    if lacking:
        print("measure_distance.py needs " + ", ".join(lacking) + ": apt-get install vde2 nftables iproute2")
        return 2
    folder = tempfile.mkdtemp(prefix="shellduel_distance_")
    link = None
    failed = False
    try:
        link = Link(folder)
        for name, delay, loss in CONDITIONS:
            link.shape(delay, loss)
            echo = link_round_trips()
            lines = line_round_trips(program, folder)
            games = [whole_game(program, folder, number) for number in range(GAMES)]
            faults = [fault for _, _, found in games for fault in found]
            failed = failed or bool(faults)
            turns = sum(turn for _, turn, _ in games)
            seconds = sum(elapsed for elapsed, _, _ in games)
            print(f"{name}:")
            print(f"  link round trip      {summary(echo)}")
            print(f"  a line's round trip  {summary(lines)}")
            print(f"  whole games          {GAMES} of 3 battles, {turns} turns in {seconds:.1f} s "
                  f"({1000 * seconds / max(turns, 1):.0f} ms a turn): "
                  + ("logs alike, records replay" if not faults else "; ".join(faults)))
            sys.stdout.flush()
    finally:
        if link:
            link.close()
        shutil.rmtree(folder, ignore_errors=True)
    return 1 if failed else 0


def main():
    arguments = sys.argv[1:]
    if arguments[:1] == ["--probe"]:
        return probe(arguments[1])
    if arguments[:1] == ["--echo-server"]:
        return echo_server(arguments[1])
    if arguments[:1] == ["--echo-client"]:
        return echo_client(arguments[1], int(arguments[2]))
    if arguments[:1] == ["--fake-host"]:
        return fake_host(arguments[1], int(arguments[2]))
    if len(arguments) != 1:
        print(__doc__)
        return 2
    return measure(os.path.abspath(arguments[0]))


if __name__ == "__main__":
    sys.exit(main())
