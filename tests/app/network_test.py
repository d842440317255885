#!/usr/bin/env python3
"""Two machines, one battle, on 127.0.0.1: whole games of two headless programs, and a hand-made
peer that breaks the rules in every way the game must survive.

Usage: network_test.py PROGRAM REPLAYS_FOLDER CASE
Each case exits 0 when it passes and 1 with its reasons when it does not.
"""

import os
import re
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from websocket_peer import Peer, accept, close_answered, cpu_seconds, flood, join, listen, opening  # noqa: E402

PROGRAM, REPLAYS, CASE = sys.argv[1], sys.argv[2], sys.argv[3]
WORK = tempfile.mkdtemp(prefix="shellduel_network_")
FAULT_STATUS = 3
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


# --- the program


def path(name):
    return os.path.join(WORK, name)


def start(name, keys, *arguments):
    keys_file = path(name + ".keys")
    with open(keys_file, "w", encoding="utf-8") as file:
        file.write(keys)
    return subprocess.Popen(
        [PROGRAM, "--headless", "--keys", keys_file, *arguments],
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
    )


def host_port(process, timeout=10.0):
    ready, _, _ = select.select([process.stdout], [], [], timeout)
    if not ready:
        raise TimeoutError("the host said nowhere where it listens")
    line = process.stdout.readline().decode()
    found = re.search(r"port (\d+)", line)
    if not found:
        raise RuntimeError("no port in: " + line)
    return int(found.group(1)), line


def finish(process, timeout=20.0):
    """The exit status and standard error; a program that does not end in time has hung."""
    try:
        _, errors = process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        _, errors = process.communicate()
        check(False, "the program hung")
        return None, errors.decode(errors="replace")
    return process.returncode, errors.decode(errors="replace")


def read(name):
    with open(path(name), "rb") as file:
        return file.read()


def replays_cleanly(record, log):
    """The record plays back headless to exactly the log."""
    result = subprocess.run(
        [PROGRAM, "--headless", "--replay", path(record), "--log", path(record + ".log")],
        capture_output=True,
        timeout=30,
    )
    return check(result.returncode == 0, f"{record} does not replay: {result.stderr!r}") and check(
        read(record + ".log") == read(log), f"{record} replays to another log than {log}"
    )


def host(keys, *arguments):
    process = start("host", keys, "--host", "127.0.0.1:0", "--log", path("host.log"),
                    "--record", path("host.record"), *arguments)
    port, line = host_port(process)
    return process, port, line


def ends_with(process, status, message_part, who):
    """The program ends with the status and one of the messages (a text, or a tuple of texts)."""
    code, errors = finish(process)
    parts = message_part if isinstance(message_part, tuple) else (message_part,)
    check(code == status, f"{who} ended with {code}, not {status}; it said: {errors!r}")
    check(any(part in errors for part in parts), f"{who} did not say {message_part!r}; it said: {errors!r}")
    check(errors.count("\n") <= 2, f"{who} said more than a line or two: {errors!r}")
    return errors


# A fake host's greeting: time 12:00:05, the host on the left, colour 0, steady wind, three answers.
HOST_HELLO = ["hello shellduel 1 host 12:00:05 1 00000000 0 00000000 3", "line 1 0 0", "line 2 0 ", "line 3 0 N"]


def greeted_fake_joiner(port):
    peer = join(port)
    peer.send("hello shellduel 1 join")
    return peer


# --- the cases


def case_whole_games_by_computers():
    """Three battles, the computer at each machine, to the same log on both and both records."""
    hosting, port, line = host("1\n\nY\n5\nY\nY\nN\n", "--time", "12:00:07", "--computer", "left")
    check("127.0.0.1 port" in line, "the host does not say where it listens: " + line)
    joining = start("join", "Y\nY\nY\n", "--join", f"127.0.0.1:{port}", "--computer", "right",
                    "--log", path("join.log"), "--record", path("join.record"))
    host_status, host_errors = finish(hosting)
    join_status, join_errors = finish(joining)
    check(host_status == 0 and join_status == 0, f"ended with {host_status}/{join_status}: {host_errors!r} {join_errors!r}")
    log = read("host.log")
    check(log == read("join.log"), "the two logs differ")
    check(log.count(b'"event":"battle"') == 3 and log.count(b'"event":"end"') == 3,
          "not three whole battles: the host's N ends the game after the third")
    check(b'"wind"' in log and log.count(b'"event":"turn"') > 6, "hardly a game was played")
    replays_cleanly("host.record", "host.log")
    replays_cleanly("join.record", "host.log")


def case_typed_entries_on_both_sides():
    """Both players type at their own keyboards, the joiner with entries asked again: the battle is
    the one a single machine plays from the same lines, up to its end."""
    hosting, port, _ = host("0\n\nN\n61.0,140.9\n66.0,145.1\n64.5,143.0\n69.5,150.0\n49.5,143.7\nN\n",
                            "--time", "12:00:05")
    # Caps Lock is on: abc is typed as ABC.
    joining = start("join", "0,0\nabc,5\n135,1000\n135,1000\n,\n135,1000\n135,1000\nY\n",
                    "--join", f"localhost:{port}", "--log", path("join.log"), "--record", path("join.record"))
    host_status, host_errors = finish(hosting)
    join_status, join_errors = finish(joining)
    check(host_status == 0 and join_status == 0, f"ended with {host_status}/{join_status}: {host_errors!r} {join_errors!r}")
    log = read("host.log")
    check(log == read("join.log"), "the two logs differ")
    expected = read(os.path.join(REPLAYS, "near_miss_kill", "expected", "log.jsonl")).decode()
    lines = expected.splitlines(keepends=True)
    end = next(number for number, text in enumerate(lines) if '"event":"end"' in text)
    first_battle = "".join(lines[: end + 1])
    check(log.decode() == first_battle, "the battle differs from the same lines typed at one machine")
    check(b"0,0" in read("join.record") and b"ABC,5" in read("host.record"),
          "the entries asked again are missing from the records")
    replays_cleanly("host.record", "host.log")
    replays_cleanly("join.record", "host.log")


def case_both_ends_close_at_once():
    """At a game's end the host closes the connection as it sends its last answer, and the joiner
    closes it as soon as that answer comes: the two closes cross. However they cross, both programs
    end at once and well. The worst crossing is a matter of timing: sixteen games end at once, four
    times over."""
    host_keys = "0\n\nN\n61.0,140.9\n66.0,145.1\n64.5,143.0\n69.5,150.0\n49.5,143.7\nN\n"
    join_keys = "135,1000\n" * 4 + "N\n"
    for round_number in range(4):
        games = []
        for game_number in range(16):
            name = f"{round_number}.{game_number}"
            hosting = start("host" + name, host_keys, "--host", "127.0.0.1:0", "--time", "12:00:05",
                            "--log", path(f"host{name}.log"))
            port, _ = host_port(hosting)
            joining = start("join" + name, join_keys, "--join", f"127.0.0.1:{port}",
                            "--log", path(f"join{name}.log"))
            games.append((name, hosting, joining))
        for name, hosting, joining in games:
            for who, process in (("host", hosting), ("joiner", joining)):
                code, errors = finish(process, timeout=10.0)
                check(code == 0, f"game {name}: the {who} ended with {code}: {errors!r}")
            log = read(f"host{name}.log")
            check(log == read(f"join{name}.log"), f"game {name}: the two logs differ")
            check(b'"event":"end"' in log, f"game {name} did not reach the battle's end")


def case_host_on_the_right():
    """--side right: the host plays the right gun, the joiner the left."""
    hosting, port, _ = host("1\n\nN\nN\n", "--time", "12:00:07", "--side", "right", "--computer", "right")
    joining = start("join", "N\n", "--join", f"127.0.0.1:{port}", "--computer", "left",
                    "--log", path("join.log"))
    check(finish(hosting)[0] == 0 and finish(joining)[0] == 0, "the game did not end well")
    check(read("host.log") == read("join.log"), "the two logs differ")
    check(b'"event":"end"' in read("host.log"), "no battle was finished")


def case_the_opponent_vanishes_mid_battle():
    hosting, port, _ = host("1\n\nN\n", "--time", "12:00:05", "--computer", "left")
    peer = greeted_fake_joiner(port)
    seen = peer.receive_until("line 3 ")
    check(seen[0].startswith("hello shellduel 1 host 12:00:05 1 "), f"no host greeting first: {seen[:1]}")
    # The host fires first in this run; its shell is in flight or landed when the peer dies.
    peer.receive_until("line 4 ")
    peer.vanish()
    ends_with(hosting, FAULT_STATUS, "connection to the opponent was lost", "the host")
    check(read("host.record").count(b"\n") >= 6, "the host's record lost its lines")
    replays = subprocess.run([PROGRAM, "--headless", "--replay", path("host.record")], capture_output=True, timeout=30)
    check(replays.returncode == 0, "the host's record is not readable")


def case_a_lost_opponent_is_seen_at_the_players_own_prompt():
    """Keys from a pipe that stays open and says nothing more: the network opens before the first
    key, and an opponent that dies or falls silent while this player thinks ends the game at once,
    also while the pipe has stalled halfway through a line."""
    # How each way ends the opponent, the host's message, how long after its last word the host
    # may at most take to see it (the silent one is given a 1 s timeout), and what the keys say at
    # the host's own prompt before they stall.
    ways = [
        ("killed", [], Peer.vanish, "connection to the opponent was lost", 0.0, b""),
        ("silent", ["--peer-timeout", "1000"], lambda peer: None, "not even a heartbeat, for 1 s", 1.0, b""),
        ("killed, keys stalled halfway through a line", [], Peer.vanish, "connection to the opponent was lost",
         0.0, b"45"),
    ]
    for name, options, end, message, allowed, half_line in ways:
        hosting = subprocess.Popen(
            [PROGRAM, "--headless", "--keys", "-", "--host", "127.0.0.1:0", "--time", "12:00:05", *options],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            # Not a key typed yet, and the host already listens.
            port, _ = host_port(hosting)
            hosting.stdin.write(b"1\n\nN\n")
            hosting.stdin.flush()
            peer = greeted_fake_joiner(port)
            last_word = time.monotonic()
            peer.receive_until("line 3 ")
            # The host fires first: it sits at its own prompt, its keys stalled.
            hosting.stdin.write(half_line)
            hosting.stdin.flush()
            time.sleep(0.3)
            check(hosting.poll() is None, f"{name}: the host ended at its own prompt")
            end(peer)
            due = max(time.monotonic(), last_word + allowed)
            # Waited for with the keys still open: their end would end the game as well.
            try:
                hosting.wait(timeout=10)
            except subprocess.TimeoutExpired:
                check(False, f"{name}: the host never saw its opponent {name}")
                continue
            late = time.monotonic() - due
            errors = hosting.stderr.read().decode(errors="replace")
            check(hosting.returncode == FAULT_STATUS, f"{name}: the host ended with {hosting.returncode}: {errors!r}")
            check(message in errors, f"{name}: the host did not say {message!r}; it said: {errors!r}")
            print(f"{name}: the host ended {late:.3f} s after it could first have seen it")
            check(late < 1.0, f"{name}: the host ended only {late:.2f} s after it could have seen it")
        finally:
            if hosting.poll() is None:
                hosting.kill()
            hosting.wait()
            for stream in (hosting.stdin, hosting.stdout, hosting.stderr):
                stream.close()


def case_a_silent_opponent_is_noticed_and_a_thinking_one_is_not():
    # A peer that keeps sending heartbeats is there, however long it thinks.
    hosting, port, _ = host("1\n\nN\n", "--time", "12:00:05", "--computer", "left", "--peer-timeout", "1000")
    peer = greeted_fake_joiner(port)
    seen = peer.receive_until("line 4 ")
    beats = 0
    until = time.monotonic() + 2.5
    while time.monotonic() < until:
        peer.send("beat")
        message = peer.receive(0.3) if select.select([peer.sock], [], [], 0.3)[0] else ""
        beats += message == "beat"
    check(hosting.poll() is None, "the host gave up on an opponent that sends heartbeats")
    check(beats >= 3, f"the host sent {beats} heartbeats in 2.5 s with a 1 s timeout")
    # Then silence: noticed in about the timeout.
    silent_from = time.monotonic()
    errors = ends_with(hosting, FAULT_STATUS, "has sent nothing, not even a heartbeat, for 1 s", "the host")
    waited = time.monotonic() - silent_from
    check(waited < 3.0, f"the silence was noticed only after {waited:.1f} s")
    check(peer.last_word() in ("bye left", None), "the host did not say goodbye or close")
    del errors, seen


def case_garbage_from_the_opponent():
    cases = [
        ("bytes outside text", "text", "line 1 0 \x07\x1b[2J", "printable"),
        ("binary frame", "binary", b"\x00\x01\x02", "binary"),
        # Refused by the WebSocket itself, unread: its close frame says why.
        ("a message far too long", "long", "line 1 0 " + "A" * 5000, "longer than any"),
        ("a line too long", "text", "line 1 0 " + "A" * 256, "longer than the line input"),
        ("not a message", "text", "rm -rf /; shutdown now", "does not know"),
        # The flood sends no digests either: on a busy machine the host may play the flooded
        # lines' turns before it counts the lines, and then it misses the digests first.
        ("a flood", "flood", "", ("far more lines", "faster than any game", "does not report its turns")),
        ("out of order", "text", "line 9 0 45,100", "out of order"),
    ]
    for name, kind, payload, message in cases:
        # The joiner fires first: the host waits for its line, and has entries of its own to go on.
        hosting, port, _ = host("1\n\nN\n" + "45,100\n" * 40, "--time", "12:00:05", "--side", "right",
                                "--peer-timeout", "5000")
        try:
            peer = greeted_fake_joiner(port)
            peer.receive_until("line 3 ")
            if kind in ("text", "long"):
                peer.send(payload)
            elif kind == "binary":
                peer.frame(2, payload)
            else:
                for number in range(1, 2001):
                    peer.send(f"line {number} 0 45,100")
        except (OSError, EOFError, TimeoutError):
            pass  # the host may close as soon as it has seen enough
        if kind == "text":
            check(peer.last_word() == "bye fault", f"{name}: the peer was not told the fault")
        errors = ends_with(hosting, FAULT_STATUS, message, f"the host, given {name}")
        check("Segmentation" not in errors and "Aborted" not in errors, f"{name}: {errors!r}")


def case_a_second_joiner_is_turned_away():
    hosting, port, _ = host("1\n\nN\n", "--time", "12:00:05", "--side", "right", "--peer-timeout", "20000")
    first = greeted_fake_joiner(port)
    first.receive_until("line 3 ")
    second = join(port)
    check(second.receive(5.0) == "bye busy", "the second joiner was not told the game is taken")
    check(second.receive(5.0) is None, "the second joiner's connection was not closed")
    # A second shellduel says so and ends.
    third = start("third", "", "--join", f"127.0.0.1:{port}")
    ends_with(third, FAULT_STATUS, "the host already has an opponent", "the second joining program")
    check(hosting.poll() is None, "the host stopped for a second joiner")
    first.send("bye left")
    ends_with(hosting, FAULT_STATUS, "the opponent left the game", "the host")


def case_another_protocol_version():
    # A joiner of another version: the host names both versions, and says goodbye with the reason.
    hosting, port, _ = host("1\n\nN\n", "--time", "12:00:05")
    peer = join(port)
    peer.send("hello shellduel 2 join")
    ends_with(hosting, FAULT_STATUS, "protocol version 2, this game version 1", "the host")
    check(peer.last_word() == "bye version", "the joiner was not told of the version")
    # A host of another version, as the joiner sees it.
    listener, fake_port = listen()
    joining = start("join", "", "--join", f"127.0.0.1:{fake_port}", "--record", path("join.record"))
    fake = accept(listener)
    check(fake.receive(5.0) == "hello shellduel 1 join", "the joiner did not greet first")
    fake.send("hello shellduel 3 host and then some")
    ends_with(joining, FAULT_STATUS, "protocol version 3, this game version 1", "the joiner")
    check(fake.last_word() == "bye version", "the host was not told of the version")


def case_a_divergence_is_caught_at_its_turn():
    listener, fake_port = listen()
    joining = start("join", "", "--join", f"127.0.0.1:{fake_port}", "--record", path("join.record"),
                    "--log", path("join.log"))
    fake = accept(listener)
    fake.receive(5.0)
    for message in HOST_HELLO:
        fake.send(message)
    # The host fires first at 12:00:05 and claims a battle that is not the joiner's.
    fake.send("turn 1 0123456789abcdef")
    fake.send("line 4 10 61.0,140.9")
    ends_with(joining, FAULT_STATUS, "differs after turn 1", "the joiner")
    seen = fake.receive_until("bye ", 5.0)
    check(any(m and m.startswith("turn 1 ") for m in seen), "the joiner did not send its own digest")
    check(seen[-1] == "bye diverged", f"the host was not told of the divergence: {seen}")
    check(read("join.log").count(b'"event":"turn"') == 1, "the joiner's log does not stop at the turn")
    replays = subprocess.run([PROGRAM, "--headless", "--replay", path("join.record"), "--log", path("again.log")],
                             capture_output=True, timeout=30)
    check(replays.returncode == 0 and read("again.log") == read("join.log"),
          "the joiner's record does not replay to its log")


def case_a_line_is_passed_on_at_once():
    """A hand-made host sends its lines to a real joiner and answers the joiner's digests with the
    joiner's own, only once the joiner's next line has come. From the host's line to the joiner's
    next line, the joiner sends two small messages in a row, its digest and its line: the line
    must not wait for the host to acknowledge the digest (Nagle's rule against delayed
    acknowledgements held it for 40 ms)."""
    listener, fake_port = listen()
    joining = start("join", "135,1000\n" * 4 + "N\n", "--join", f"127.0.0.1:{fake_port}")
    fake = accept(listener)
    fake.receive(5.0)
    for message in HOST_HELLO:
        fake.send(message)
    delays = []
    turn = 0
    for sequence, entry in enumerate(["61.0,140.9", "66.0,145.1", "64.5,143.0", "69.5,150.0"], start=4):
        turn += 1
        sent = time.perf_counter()
        fake.send(f"line {sequence} {sequence} {entry}")
        seen = fake.receive_until("line ")
        delays.append(time.perf_counter() - sent)
        digests = [message for message in seen if message and message.startswith(f"turn {turn} ")]
        check(len(digests) == 1, f"no digest of turn {turn} before the joiner's line: {seen}")
        fake.send(digests[0] if digests else "")
        turn += 1
        fake.send(fake.receive_until(f"turn {turn} ")[-1])
    # Held back, every one of the lines waits 40 ms; the quickest of them tells, whatever else the
    # machine is busy with.
    delays.sort()
    check(delays[0] < 0.025, f"the joiner's line came {delays} s after the host's")
    fake.send("bye left")
    ends_with(joining, FAULT_STATUS, "the opponent left the game", "the joiner")


def case_nobody_at_the_address():
    listener, fake_port = listen()
    listener.close()
    joining = start("join", "", "--join", f"127.0.0.1:{fake_port}")
    ends_with(joining, FAULT_STATUS, "cannot reach the host", "the joiner")

def watch_until_closed(sock, limit, found):
    """Waits up to `limit` seconds for the host to close `sock`; `found["closed"]` says after how
    long, and stays None if it did not."""
    started = time.monotonic()
    sock.settimeout(limit)
    try:
        while sock.recv(4096):
            pass
        found["closed"] = time.monotonic() - started
    except ConnectionResetError:
        found["closed"] = time.monotonic() - started
    except (socket.timeout, OSError):
        pass


def trickle_until_closed(sock, data, pause, found):
    """Sends `data` a byte at a time, `pause` seconds apart, until the host closes the connection."""
    started = time.monotonic()
    for byte in data:
        try:
            sock.send(bytes([byte]))
            if select.select([sock], [], [], pause)[0] and not sock.recv(4096):
                break
        except OSError:
            break
    else:
        return
    found["closed"] = time.monotonic() - started


def case_strangers_before_the_friend():
    """Connections that open no WebSocket take no place: each is let go at the opening's limit of
    five seconds, the host waits on, and the friend who comes while one is still open plays the
    game to its end."""
    hosting, port, _ = host("1\n\nY\n5\nY\nN\n", "--time", "12:00:07", "--computer", "left")
    half_open, slow = {"closed": None}, {"closed": None}
    half_open_socket = socket.create_connection(("127.0.0.1", port), timeout=5)
    slow_socket = socket.create_connection(("127.0.0.1", port), timeout=5)
    request = (f"GET / HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n").encode()
    watchers = [threading.Thread(target=watch_until_closed, args=(half_open_socket, 9.0, half_open)),
                threading.Thread(target=trickle_until_closed, args=(slow_socket, request, 0.1, slow))]
    for watcher in watchers:
        watcher.start()
    # A port scan: connected and gone at once; then bytes that are no request at all.
    socket.create_connection(("127.0.0.1", port), timeout=5).close()
    garbage = socket.create_connection(("127.0.0.1", port), timeout=5)
    garbage.sendall(b"\x16\x03\x01\x02\x00 hello?\r\n\r\n")
    garbage_closed = {"closed": None}
    watch_until_closed(garbage, 3.0, garbage_closed)
    check(garbage_closed["closed"] is not None, "the host kept a connection that sent no request")
    garbage.close()
    # A web browser's plain request is answered, and let go.
    sock, status, head, _ = opening(port, upgrade=False)
    check(status == 426 and "websocket" in head.lower(), f"a plain web request was answered {head!r}")
    sock.close()
    for watcher in watchers:
        watcher.join(10.0)
    for name, found in (("half-open", half_open), ("slow", slow)):
        closed = found["closed"]
        check(closed is not None and 4.0 < closed < 7.5, f"the {name} connection was let go after {closed} s")
    half_open_socket.close()
    slow_socket.close()
    check(hosting.poll() is None, "the host stopped waiting for its opponent")
    # The friend comes while another connection waits half-open.
    waiting = socket.create_connection(("127.0.0.1", port), timeout=5)
    joining = start("join", "Y\nY\n", "--join", f"127.0.0.1:{port}", "--computer", "right",
                    "--log", path("join.log"))
    host_status, host_errors = finish(hosting)
    join_status, join_errors = finish(joining)
    waiting.close()
    check(host_status == 0 and join_status == 0,
          f"ended with {host_status}/{join_status}: {host_errors!r} {join_errors!r}")
    check(read("host.log") == read("join.log"), "the two logs differ")
    check(read("host.log").count(b'"event":"end"') == 2, "not the two battles the players asked for")


def case_only_a_websocket_at_the_games_path_from_an_allowed_page():
    hosting, port, _ = host("1\n\nN\n", "--time", "12:00:05", "--side", "right", "--peer-timeout", "20000",
                            "--allow-origin", "http://friend.example:8320")
    first = greeted_fake_joiner(port)  # a desktop game sends no Origin
    first.receive_until("line 3 ")
    # Past the screen, a later opponent is told the game is taken; refused, it is told why.
    cases = [
        ("a plain web request", "/", [], False, 426, None),
        ("another path", "/admin", [], True, 404, None),
        ("a path below the game's", "//", [], True, 404, None),
        ("the game's path with a query", "/?x=1", [], True, 101, None),
        ("a page of another site", "/", ["Origin: http://elsewhere.example"], True, 403, None),
        ("a site that only begins like a loopback name", "/", ["Origin: http://127.0.0.1.elsewhere.example"],
         True, 403, None),
        ("a page from a file", "/", ["Origin: null"], True, 403, None),
        ("a page served on the browser's machine", "/", ["Origin: http://127.0.0.1:8320"], True, 101,
         "game.example:7650"),
        ("a page of the host's own name, any port", "/", ["Origin: http://GAME.example:8320"], True, 101,
         "game.example:7650"),
        ("a page of another name", "/", ["Origin: http://other.example:7650"], True, 403, "game.example:7650"),
        ("a page of an allowed site", "/", ["Origin: http://FRIEND.example:8320"], True, 101, None),
        ("an allowed site's name at another port", "/", ["Origin: http://friend.example:9000"], True, 403, None),
    ]
    for name, target, headers, upgrade, status, named in cases:
        sock, answered, head, rest = opening(port, target, headers, upgrade, named)
        if check(answered == status, f"{name}: answered {head.splitlines()[0]!r}, not {status}") and status == 101:
            later = Peer(sock, client=True)
            later.pending = rest
            check(later.receive(5.0) == "bye busy", f"{name}: not told that the game is taken")
        sock.close()
    check(hosting.poll() is None, "a refused connection ended the game")
    first.send("bye left")
    ends_with(hosting, FAULT_STATUS, "the opponent left the game", "the host")


def case_a_close_code_no_websocket_sends_is_refused():
    # (code, refused): codes beyond those a WebSocket may send are not answered; a private one is.
    for code, refused in ((5000, True), (65535, True), (1006, True), (4000, False)):
        hosting, port, _ = host("1\n\nN\n", "--time", "12:00:05", "--side", "right")
        peer = greeted_fake_joiner(port)
        peer.receive_until("line 3 ")
        echoed = close_answered(peer, code)
        if refused:
            check(not echoed, f"close code {code} was answered with itself")
            ends_with(hosting, FAULT_STATUS, "a code no WebSocket sends", f"the host, closed with {code}")
        else:
            check(echoed, f"close code {code} was not answered")
            ends_with(hosting, FAULT_STATUS, "the opponent closed the connection", f"the host, closed with {code}")


def case_floods_hold_little_of_a_core():
    """A stream of empty continuation frames, and pings with heartbeats between them: over three
    seconds of either, the host spends under a tenth of a core."""
    seconds = 3.0
    for name in ("empty continuation frames", "pings with heartbeats"):
        hosting, port, _ = host("1\n\nN\n", "--time", "12:00:05", "--side", "right", "--peer-timeout", "20000")
        peer = greeted_fake_joiner(port)
        peer.receive_until("line 3 ")
        if name.startswith("empty"):
            peer.frame(1, b"line", fin=False)
            chunk, beat = peer.encoded(0, b"", fin=False) * 4096, None
        else:
            chunk, beat = peer.encoded(9, b"") * 4096, peer.encoded(1, b"beat")
        before = cpu_seconds(hosting.pid)
        sent = flood(peer, chunk, seconds, beat)
        spent = cpu_seconds(hosting.pid) - before
        check(sent > 100_000, f"{name}: only {sent} bytes could be sent")
        check(spent < 0.1 * seconds, f"{name}: the host spent {spent:.2f} s of a core in {seconds} s")
        check(hosting.poll() is None, f"{name}: the host did not wait out the flood")
        peer.vanish()
        ends_with(hosting, FAULT_STATUS, "connection to the opponent was lost", f"the host, after {name}")


CASES = {name[len("case_"):]: function for name, function in globals().items() if name.startswith("case_")}

if __name__ == "__main__":
    if CASE not in CASES:
        print(f"unknown case {CASE}; cases: {' '.join(CASES)}")
        shutil.rmtree(WORK, ignore_errors=True)
        sys.exit(2)
    try:
        CASES[CASE]()
    except Exception as error:  # a broken connection or a timeout fails the case, with its reason
        failures.append(f"{type(error).__name__}: {error}")
    finally:
        shutil.rmtree(WORK, ignore_errors=True)
    for failure in failures:
        print("FAILED:", failure)
    sys.exit(1 if failures else 0)
