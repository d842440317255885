#!/usr/bin/env python3
"""The relay on 127.0.0.1: two headless games meet in a room by its code, over ws and wss, and
whatever a stranger sends the relay, the room's players are not disturbed.

Usage: relay_test.py RELAY GAME CASE
Each case exits 0 when it passes and 1 with its reasons when it does not.
"""

import gzip
import http.client
import os
import re
import select
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app"))
from websocket_peer import close_answered, cpu_seconds, flood, join, upgrade  # noqa: E402

RELAY, GAME, CASE = sys.argv[1], sys.argv[2], sys.argv[3]
WORK = tempfile.mkdtemp(prefix="shellduel_relay_")
FAULT_STATUS = 3
# The games keep their seats in rooms in a folder of the test's own.
GAME_ENVIRONMENT = dict(os.environ, XDG_STATE_HOME=os.path.join(WORK, "state"))
failures = []
running = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


def path(name):
    return os.path.join(WORK, name)


def read(name):
    with open(path(name), "rb") as file:
        return file.read()


def first_line(process, pattern, timeout=10.0):
    """The first group of `pattern` in the next line the process prints."""
    ready, _, _ = select.select([process.stdout], [], [], timeout)
    if not ready:
        raise TimeoutError(f"nothing printed within {timeout} s")
    line = process.stdout.readline().decode()
    found = re.search(pattern, line)
    if not found:
        raise RuntimeError(f"no {pattern!r} in: {line!r}")
    return found.group(1), line


def relay(*arguments):
    """A relay on a port the system picks; the process, its port and what it says first."""
    process = subprocess.Popen([RELAY, "127.0.0.1:0", *arguments], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    running.append(process)
    port, line = first_line(process, r"port (\d+)")
    return process, int(port), line


def stop(process):
    """Stops the relay as the system does, and returns its log."""
    process.terminate()
    try:
        _, log = process.communicate(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        _, log = process.communicate()
        check(False, "the relay did not stop at SIGTERM")
    check(process.returncode == 0, f"the relay stopped with {process.returncode}")
    return log.decode(errors="replace")


def game(name, keys, *arguments):
    keys_file = path(name + ".keys")
    with open(keys_file, "w", encoding="utf-8") as file:
        file.write(keys)
    process = subprocess.Popen([GAME, "--headless", "--keys", keys_file, "--log", path(name + ".log"), *arguments],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=GAME_ENVIRONMENT)
    running.append(process)
    return process


def finish(process, timeout=60.0):
    try:
        _, errors = process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        _, errors = process.communicate()
        check(False, "a game hung")
    return process.returncode, errors.decode(errors="replace")


def open_room(relay_address, *arguments, keys="1\n\nY\n5\nN\n"):
    """A game that opens a room, the computer at its gun; the game and the room's code."""
    opener = game("opener", keys, "--room", "NEW", "--relay", relay_address, "--time", "12:00:07",
                  "--computer", "left", *arguments)
    code, line = first_line(opener, r"room ([2-9A-Z]{6}) is open", timeout=30.0)
    # wss:// is the game's own default, and goes without saying.
    told = relay_address.removeprefix("wss://")
    check(f"--room {code} --relay {told} " in line and f"/?room={code}" in line,
          f"the opener is not told how the friend joins: {line!r}")
    return opener, code


def friend(relay_address, code, *arguments):
    return game("friend", "N\n", "--room", code.lower(), "--relay", relay_address, "--computer", "right",
                *arguments)


def same_battle(opener, joiner):
    """Both games end well with one log of whole battles."""
    opener_status, opener_errors = finish(opener)
    friend_status, friend_errors = finish(joiner)
    check(opener_status == 0 and friend_status == 0,
          f"ended with {opener_status}/{friend_status}: {opener_errors!r} {friend_errors!r}")
    log = read("opener.log")
    check(log == read("friend.log"), "the two logs differ")
    check(log.count(b'"event":"end"') == 1 and log.count(b'"event":"turn"') > 2, "no whole battle was played")


OPENING = re.compile(r"room ([2-9A-HJ-NP-Z]{6}) ([A-Za-z0-9_-]{21}[AQgw])")


def seated(peer):
    """The code and secret the relay gives a player it seats; empty ones for any other first message."""
    found = OPENING.fullmatch(peer.receive(5.0) or "")
    return (found.group(1), found.group(2)) if found else ("", "")


def refused(peer):
    """The close code and reason a refused player gets, once the relay closes."""
    message = peer.receive(5.0)
    check(message is None, f"the relay sent {message!r} instead of closing")
    return peer.close_code, peer.close_reason


# --- the cases


def case_games_meet_by_code():
    process, port, line = relay()
    check("plain http and ws" in line, f"the relay does not say it speaks plain http and ws: {line!r}")
    address = f"ws://127.0.0.1:{port}"
    opener, code = open_room(address)
    same_battle(opener, friend(address, code))
    log = stop(process)
    check(f"room {code} opened" in log and f"room {code} closed" in log, f"no line for the room: {log!r}")
    check(log.count(f"room {code}") == 3, f"not one line each for opened, joined and closed: {log!r}")
    check("61." not in log and "line " not in log, f"the relay logs the players' lines: {log!r}")


def make_certificate():
    """A certificate for localhost and 127.0.0.1, signed by itself."""
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                    "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1",
                    "-keyout", path("key.pem"), "-out", path("cert.pem")], check=True, capture_output=True)
    return path("cert.pem"), path("key.pem")


def case_games_meet_over_tls():
    certificate, key = make_certificate()
    page = path("page")
    os.mkdir(page)
    with open(os.path.join(page, "index.html"), "w", encoding="utf-8") as file:
        file.write("<!doctype html><title>shellduel</title>" + "<p>the page</p>" * 50)
    process, port, line = relay("--tls-cert", certificate, "--tls-key", key, "--page", page)
    check("https and wss" in line, f"the relay does not say it speaks TLS: {line!r}")
    # The page over https.
    context = ssl.create_default_context(cafile=certificate)
    connection = http.client.HTTPSConnection("localhost", port, context=context, timeout=10)
    connection.request("GET", "/?room=ABCDEF")
    answer = connection.getresponse()
    check(answer.status == 200 and b"the page" in answer.read(), "the page is not served over https")
    connection.close()
    # A game that trusts only the system's authorities does not trust this certificate.
    address = f"wss://localhost:{port}"
    stranger = game("stranger", "", "--room", "NEW", "--relay", address)
    status, errors = finish(stranger)
    check(status == FAULT_STATUS and "certificate verify failed" in errors,
          f"a certificate of no known authority was taken: {status} {errors!r}")
    opener, code = open_room(address, "--ca-file", certificate)
    same_battle(opener, friend(f"wss://127.0.0.1:{port}", code, "--ca-file", certificate))
    stop(process)


def case_strangers_before_the_friend():
    """An HTTP request, a half-open connection and a slow handshake while the room waits: none takes
    a seat or disturbs the room, and the friend then plays the battle to its end."""
    page = path("page")
    os.mkdir(page)
    text = "<!doctype html><title>shellduel</title>" + "<p>the page of the game</p>\n" * 100
    with open(os.path.join(page, "index.html"), "w", encoding="utf-8") as file:
        file.write(text)
    with open(os.path.join(page, "page.js"), "w", encoding="utf-8") as file:
        file.write("console.log('shellduel');\n")
    process, port, _ = relay("--page", page)
    address = f"ws://127.0.0.1:{port}"
    opener, code = open_room(address)
    half_open = socket.create_connection(("127.0.0.1", port))
    # Taken before the connection, so that the relay's clock for it cannot have started earlier.
    started = time.monotonic()
    slow = socket.create_connection(("127.0.0.1", port))
    slow.sendall(f"GET /room/{code} HTTP/1.1\r\nHost: 127.0.0.1\r\n".encode())
    # The page, compressed for a browser that takes gzip and plain for one that does not.
    for encoding in ("gzip, deflate, br", None):
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        connection.request("GET", f"/?room={code}", headers={"Accept-Encoding": encoding} if encoding else {})
        answer = connection.getresponse()
        body = answer.read()
        if encoding:
            check(answer.getheader("Content-Encoding") == "gzip" and len(body) < len(text) // 4,
                  f"the page is not sent compressed: {answer.getheaders()}")
            body = gzip.decompress(body)
        check(answer.status == 200 and body.decode() == text and "text/html" in answer.getheader("Content-Type"),
              f"the page is not served as it is ({encoding})")
        connection.close()
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    connection.request("GET", "/../relay_test.py")
    check(connection.getresponse().status == 404, "a path outside the page is served")
    connection.close()
    # The slow handshake never finishes: the relay lets it go after a few seconds.
    slow.settimeout(30)
    try:
        closed = slow.recv(100) == b""
    except ConnectionResetError:
        closed = True
    waited = time.monotonic() - started
    # Five seconds on the relay's clock; a busy machine may let the relay notice it late.
    check(closed and 4.9 < waited < 20.0, f"the slow handshake was let go after {waited:.1f} s ({closed})")
    check(opener.poll() is None, "the room's opener gave up while strangers called")
    same_battle(opener, friend(address, code))
    half_open.close()
    slow.close()
    stop(process)


def case_a_flooding_player_holds_little_of_a_core():
    """Empty continuation frames, and pings with lines between them, from one player of a room: over
    three seconds of either the relay spends under a tenth of a core, and the other player's lines
    reach the flooder as promptly as ever."""
    process, port, _ = relay()
    seconds = 3.0
    for name in ("empty continuation frames", "pings with lines"):
        other = join(port, "/room/NEW")
        code = other.receive(5.0).split(" ")[1]
        flooder = join(port, f"/room/{code}")
        check(seated(flooder)[0] == code, f"{name}: the flooder is not seated")
        if name.startswith("empty"):
            flooder.frame(1, b"line", fin=False)
            chunk, beat = flooder.encoded(0, b"", fin=False) * 4096, None
        else:
            chunk, beat = flooder.encoded(9, b"") * 4096, flooder.encoded(1, b"line 61.2")
        lines = int(seconds / 0.25)
        sent_at, heard = {}, {"lines": [], "delays": []}

        def speak():
            for number in range(lines):
                sent_at[f"line {number}"] = time.monotonic()
                other.send(f"line {number}")
                time.sleep(0.25)

        def listen():
            while len(heard["lines"]) < lines:
                message = flooder.receive(seconds + 5.0)
                if message is None:
                    break
                heard["lines"].append(message)
                heard["delays"].append(time.monotonic() - sent_at.get(message, 0.0))

        threads = [threading.Thread(target=speak), threading.Thread(target=listen)]
        before = cpu_seconds(process.pid)
        for thread in threads:
            thread.start()
        sent = flood(flooder, chunk, seconds, beat)
        spent = cpu_seconds(process.pid) - before
        for thread in threads:
            thread.join(seconds + 10.0)
        got, late = heard["lines"], heard["delays"]
        check(sent > 100_000, f"{name}: only {sent} bytes could be sent")
        check(spent < 0.1 * seconds, f"{name}: the relay spent {spent:.2f} s of a core in {seconds} s")
        check(got == [f"line {number}" for number in range(lines)], f"{name}: the other player's lines: {got}")
        # Far longer than a line takes, even on a busy machine; far shorter than the flood lasts.
        check(late and max(late) < 2.0, f"{name}: the other player's lines came after up to {max(late or [0]):.2f} s")
        check(process.poll() is None, f"{name}: the relay did not wait out the flood")
        flooder.vanish()
        # What the flooder sent before it went may still come, then word that it is gone.
        passed = other.receive_until("gone", 10.0)
        check(passed[-1] == "gone" and set(passed[:-1]) <= {"line 61.2"},
              f"{name}: the other player, once the flooder is gone, got {passed[:3]}")
        print(f"{name}: {sent} bytes in {seconds} s, the relay spent {spent:.3f} s, "
              f"the other's lines came after up to {max(late or [0]):.3f} s")
        other.sock.close()
    stop(process)


def case_refusals():
    process, port, _ = relay("--allow-origin", "https://friends.example")
    for what, where, origin, status in [
        ("a wrong path", "/", None, "404"),
        ("a room's code of look-alikes", "/room/ABCDE0", None, "404"),
        ("a foreign page", "/room/NEW", "http://elsewhere.example", "403"),
        ("a page of the relay on another port", "/room/NEW", "http://127.0.0.1:1", "403"),
    ]:
        head, _, sock = upgrade(port, where, origin)
        sock.close()
        check(head.split("\r\n")[0].split(" ")[1] == status, f"{what}: {head.splitlines()[0]!r}, not {status}")
    # The relay's own page, a site the options allow, and a program without Origin all open rooms.
    codes = []
    for origin in (f"http://127.0.0.1:{port}", "https://friends.example", None):
        opener = join(port, "/room/new", origin)
        opening = opener.receive(5.0)
        check(opening is not None and OPENING.fullmatch(opening),
              f"no room's code for {origin}: {opening!r}")
        codes.append((opener, opening.split(" ")[1] if opening else ""))
    opener, code = codes[0]
    # The opener's heartbeat is answered by the relay while the room waits.
    opener.send("beat")
    check(opener.receive(5.0) == "beat", "the relay does not answer a waiting opener's heartbeat")
    visitor = join(port, f"/room/{code}")
    check(seated(visitor)[0] == code, "the friend is not told its room")
    opener.send("hello from the opener")
    check(visitor.receive(5.0) == "hello from the opener", "the opener's message is not passed on")
    visitor.frame(2, b"\x00\x01binary")
    check(opener.receive(5.0) == "\x00\x01binary", "the friend's binary message is not passed on")
    third = join(port, f"/room/{code}")
    check(refused(third)[0] == 4409, "a third player is not refused a full room")
    unknown = join(port, "/room/ZZZZZZ")
    close_code, reason = refused(unknown)
    check(close_code == 4404 and "no room ZZZZZZ is open" in reason, f"a wrong code: {close_code} {reason!r}")
    # A message longer than the game's longest ends the room; the other player is let go.
    opener.send("A" * 5000)
    check(visitor.receive(5.0) is None and visitor.close_code == 1000, "the room outlived a message far too long")
    # The desktop game tells a player the relay's reason.
    lost = game("lost", "", "--room", "ZZZZZZ", "--relay", f"ws://127.0.0.1:{port}")
    status, errors = finish(lost)
    check(status == FAULT_STATUS and "no room ZZZZZZ is open" in errors, f"a wrong code: {status} {errors!r}")
    stop(process)


def case_a_close_code_no_websocket_sends_is_refused():
    """A player's close frame with a code no WebSocket may send is not answered: the relay drops
    that connection, and the room ends for the other player too. A private code is answered."""
    process, port, _ = relay()
    for close_code, refused_code in ((5000, True), (65535, True), (1006, True), (4000, False)):
        other = join(port, "/room/NEW")
        code = other.receive(5.0).split(" ")[1]
        player = join(port, f"/room/{code}")
        check(seated(player)[0] == code, f"{close_code}: the player is not seated")
        echoed = close_answered(player, close_code)
        check(echoed != refused_code, f"close code {close_code} was {'answered' if echoed else 'not answered'}")
        check(other.receive(5.0) is None, f"{close_code}: the room outlived its player's close")
        other.sock.close()
    log = stop(process)
    check(log.count("closed its connection with a code no WebSocket sends") == 3,
          f"the relay does not say which players closed with a code no WebSocket sends: {log!r}")


def case_guessing_is_throttled():
    process, port, _ = relay()
    opener = join(port, "/room/NEW")
    code = opener.receive(5.0).split(" ")[1]
    answers = {}
    started = time.monotonic()
    for guess in range(1000):
        wrong = "".join("23456789"[(guess >> (3 * place)) & 7] for place in range(6))
        peer = join(port, f"/room/{wrong}")
        close_code = refused(peer)[0]
        answers[close_code] = answers.get(close_code, 0) + 1
        peer.sock.close()
    took = time.monotonic() - started
    check(answers.get(4404, 0) <= 12 and answers.get(4429, 0) >= 988,
          f"1,000 guesses from one address in {took:.1f} s were answered {answers}")
    # Even the right code is refused to this address now; another address joins.
    late = join(port, f"/room/{code}")
    check(refused(late)[0] == 4429, "the guessing address is let into the room")
    other = join(port, f"/room/{code}", source="127.0.0.2")
    check(seated(other)[0] == code, "another address cannot join the room")
    stop(process)


def case_an_unused_room_expires():
    process, port, _ = relay("--room-expiry", "1")
    address = f"ws://127.0.0.1:{port}"
    started = time.monotonic()
    opener, code = open_room(address)
    status, errors = finish(opener, timeout=10)
    waited = time.monotonic() - started
    check(status == FAULT_STATUS and f"room {code} expired" in errors, f"the room did not expire: {status} {errors!r}")
    check(waited < 4.0, f"the room expired only after {waited:.1f} s")
    late = join(port, f"/room/{code}")
    check(refused(late)[0] == 4404, "the expired room can still be joined")
    log = stop(process)
    check(f"room {code} closed" in log and "nobody joined" in log, f"no line for the expired room: {log!r}")


def case_its_command_line():
    result = subprocess.run([RELAY, "--help"], capture_output=True, timeout=10)
    text = result.stdout.decode()
    check(result.returncode == 0, f"--help ended with {result.returncode}")
    for option in ("--tls-cert", "--tls-key", "--page", "--allow-origin", "--room-expiry", "--rejoin-time", "--max-rooms",
                   "--max-per-address", "--max-code-misses", "--version", "[ADDRESS:]PORT"):
        check(option in text, f"--help does not list {option}")
    empty = path("empty")
    os.mkdir(empty)
    certificate = path("cert.pem")
    with open(certificate, "w", encoding="utf-8") as file:
        file.write("not a certificate\n")
    for arguments, status, words in [
        (["--no-such-option", "7651"], 2, "no-such-option"),
        ([], 2, "ADDRESS:PORT"),
        (["127.0.0.1:web"], 2, "where to listen"),
        (["--tls-cert", certificate, "0"], 2, "go together"),
        (["--tls-cert", certificate, "--tls-key", certificate, "127.0.0.1:0"], 1, "cannot use the certificate"),
        (["--page", empty, "127.0.0.1:0"], 1, "no index.html"),
        (["--room-expiry", "0", "0"], 2, "room-expiry"),
        (["--rejoin-time", "0", "0"], 2, "rejoin-time"),
        (["192.0.2.1:0"], 1, "cannot listen"),
        (["--code-signs", "AB0", "0"], 2, "--code-signs"),
    ]:
        result = subprocess.run([RELAY, *arguments], capture_output=True, timeout=10)
        errors = result.stderr.decode()
        check(result.returncode == status and words in errors and errors.count("\n") == 1,
              f"{arguments}: ended with {result.returncode}, saying {errors!r}")
    # A relay behind a balancer opens only rooms whose codes begin with its own signs.
    process, port, _ = relay("--code-signs", "z9")
    firsts = set()
    for _ in range(20):
        opener = join(port, "/room/NEW")
        firsts.add(opener.receive(5.0)[len("room ")])
        opener.sock.close()
    check(firsts == {"Z", "9"}, f"codes of 20 rooms begin with {sorted(firsts)}, not Z and 9")
    stop(process)


def pair(port):
    """A room with both its players: the opener, the friend, the code and each one's secret."""
    opener = join(port, "/room/NEW")
    code, first = seated(opener)
    friend = join(port, f"/room/{code}")
    friends_code, second = seated(friend)
    check(code and friends_code == code and first and second and first != second,
          f"no room with two secrets: {code} {friends_code} {first!r} {second!r}")
    return opener, friend, code, first, second


def come_back(port, code, secret, source="127.0.0.1"):
    """A player returning to its seat in the room with the seat's secret."""
    peer = join(port, f"/room/{code}/back", source=source)
    peer.send(f"back {secret}")
    return peer


def passes(sender, receiver, text):
    """Whether the message the sender sends is the next the receiver gets."""
    sender.send(text)
    return receiver.receive(5.0) == text


def quiet(peer, seconds):
    """Whether nothing comes to the peer for that long."""
    try:
        peer.receive(seconds)
    except TimeoutError:
        return True
    return False


def case_a_lost_player_returns():
    """A player whose connection ends without a close, or with a page's 1001, gets its seat back
    with its secret, and the room goes on; a close with 1000 still ends the room."""
    process, port, _ = relay()
    opener, friend, code, first, second = pair(port)
    check(passes(opener, friend, "line 1 0 45,100"), "the room does not pass messages on")
    friend.vanish()
    check(opener.receive(5.0) == "gone", "the player who stays is not told the other is gone")
    # While the seat waits, the stayer's heartbeats are answered and its other messages dropped.
    opener.send("line 2 10 30,80")
    opener.send("beat")
    check(opener.receive(5.0) == "beat" and quiet(opener, 0.5), "the stayer's heartbeat is not answered once")
    check(refused(join(port, f"/room/{code}"))[0] == 4409, "a friend without the secret takes the kept seat")
    returner = come_back(port, code, second)
    check(returner.receive(5.0) == "back", "the returner is not told it is back")
    check(opener.receive(5.0) == "back", "the player who stayed is not told the other is back")
    check(passes(opener, returner, "line 3 20 45,100") and passes(returner, opener, "turn 1 0123456789abcdef"),
          "messages do not pass both ways after the return")
    # A reloaded page closes with 1001: its seat is kept as well, here the opener's.
    close_answered(opener, 1001)
    check(returner.receive(5.0) == "gone", "a close with 1001 is not taken for a lost connection")
    opener = come_back(port, code, first)
    check(opener.receive(5.0) == "back" and returner.receive(5.0) == "back", "the opener does not get its seat back")
    check(passes(returner, opener, "line 4 30 10,10"), "the returned opener gets nothing")
    # A normal close ends the room, as ever.
    close_answered(returner, 1000)
    check(opener.receive(5.0) is None and opener.close_code == 1000, "a close with 1000 kept the room")
    check(refused(come_back(port, code, second))[0] == 4404, "a room ended by a normal close can be returned to")
    log = stop(process)
    for line in (f"room {code}: player 2 gone, kept 120 s", f"room {code}: player 2 back after 0 s",
                 f"room {code}: player 1 gone, kept 120 s", f"room {code}: player 1 back after 0 s"):
        check(line in log, f"no line {line!r} in the log: {log!r}")
    check(first not in log and second not in log and "127.0.0.1" not in log, f"the relay logs a secret: {log!r}")


def case_a_wrong_secret_is_refused():
    """A return without the seat's secret is refused with 4403 and counts as a missed code: once
    the address has missed as many as it may, even the right secret is refused to it for a while.
    The room's players are not disturbed."""
    process, port, _ = relay("--max-code-misses", "5")
    opener, friend, code, first, second = pair(port)
    other_code, other_secret = seated(join(port, "/room/NEW"))
    wrong = ("B" if second[0] == "A" else "A") + second[1:]
    refusal = (4403, f"wrong secret for room {code}")
    # Nothing within five seconds.
    started = time.monotonic()
    silent = join(port, f"/room/{code}/back")
    check(silent.receive(15.0) is None and (silent.close_code, silent.close_reason) == refusal,
          f"a silent return: {silent.close_code} {silent.close_reason!r}")
    waited = time.monotonic() - started
    check(4.9 < waited < 10.0, f"a silent return was let go after {waited:.1f} s")
    for what, first_message in [
        ("a wrong secret", lambda peer: peer.send(f"back {wrong}")),
        ("another room's secret", lambda peer: peer.send(f"back {other_secret}")),
        ("a heartbeat", lambda peer: peer.send("beat")),
        ("the secret in a binary message", lambda peer: peer.frame(2, f"back {second}".encode())),
    ]:
        peer = join(port, f"/room/{code}/back")
        first_message(peer)
        check(refused(peer) == refusal, f"{what}: {peer.close_code} {peer.close_reason!r}")
    check(refused(come_back(port, code, second))[0] == 4429, "an address that missed five times may still return")
    check(refused(come_back(port, "ZZZZZZ", second, source="127.0.0.2"))[0] == 4404, "a return to no room")
    check(passes(opener, friend, "line 1 0 45,100") and passes(friend, opener, "turn 1 0123456789abcdef"),
          "the room was disturbed by the wrong returns")
    log = stop(process)
    check(second not in log and wrong not in log and first not in log, f"the relay logs a secret: {log!r}")
    check(other_code and "back after" not in log, f"a wrong secret took a seat: {log!r}")


def case_a_return_takes_the_seat_of_a_connection_still_open():
    """A player returns while its old connection has not died yet: the old one is let go with 4001,
    the new one takes the seat, and its end no longer ends anything."""
    process, port, _ = relay()
    opener, friend, code, _, second = pair(port)
    returner = come_back(port, code, second)
    check(returner.receive(5.0) == "back" and opener.receive(5.0) == "back", "both players are not told of the return")
    check(friend.receive(5.0) is None and (friend.close_code, friend.close_reason) ==
          (4001, "your seat was taken by your return"), f"the old connection: {friend.close_code} {friend.close_reason!r}")
    friend.vanish()
    check(passes(opener, returner, "line 1 0 45,100") and passes(returner, opener, "turn 1 0123456789abcdef"),
          "messages do not pass between the opener and the returned friend")
    check(quiet(opener, 0.5), "the old connection's end reached the opener")
    log = stop(process)
    check(f"room {code}: player 2 back after 0 s" in log and "gone" not in log, f"the log: {log!r}")


def case_a_kept_seat_waits_only_so_long():
    """Nobody comes back within --rejoin-time: the player who stayed is let go with 4410 and the room
    closes. The one who stays leaving too closes it at once."""
    process, port, _ = relay("--rejoin-time", "1")
    opener, friend, code, _, second = pair(port)
    friend.vanish()
    check(opener.receive(5.0) == "gone", "the player who stays is not told the other is gone")
    started = time.monotonic()
    check(opener.receive(10.0) is None and (opener.close_code, opener.close_reason) ==
          (4410, "the opponent did not come back within 1 s"), f"{opener.close_code} {opener.close_reason!r}")
    waited = time.monotonic() - started
    check(waited < 3.0, f"the player who stayed was let go after {waited:.1f} s")
    check(refused(come_back(port, code, second))[0] == 4404, "a room given up can be returned to")
    opener, friend, other_code, _, other_second = pair(port)
    friend.vanish()
    check(opener.receive(5.0) == "gone", "the player who stays is not told the other is gone")
    opener.vanish()
    time.sleep(0.3)
    check(refused(come_back(port, other_code, other_second))[0] == 4404, "a room both have left can be returned to")
    log = stop(process)
    check(f"room {code}: player 2 gone, kept 1 s" in log and "the opponent did not come back" in log,
          f"the log: {log!r}")


def turns_logged(name):
    try:
        return read(name).count(b'"event":"turn"')
    except FileNotFoundError:
        return 0


def wait_for_turns(name, at_least, timeout=20.0):
    """Waits until the log shows at least that many turns and no more come for a moment."""
    deadline = time.monotonic() + timeout
    seen, since = -1, time.monotonic()
    while time.monotonic() < deadline:
        count = turns_logged(name)
        if count != seen:
            seen, since = count, time.monotonic()
        elif count >= at_least and time.monotonic() - since > 0.5:
            return count
        time.sleep(0.05)
    raise TimeoutError(f"{name} shows {seen} turns, not {at_least} at rest")


def a_game_with_a_drop(killed):
    """The same game twice, the host's keys typed by hand at the left gun and the computer at the
    joiner's: once without a drop, and once with one side (`killed`, "host" or "joiner") killed
    mid-battle while the host waits at its own prompt, then started again with the same --room CODE
    and the rest of its keys. It returns to its seat, types the run so far again, the battle goes on
    to its end, and both logs are those of the game without the drop; the returned side's record
    replays the whole battle."""
    process, port, _ = relay()
    address = f"ws://127.0.0.1:{port}"
    # The replay question takes no shot's entry (it has one field): it asks again until the N.
    start_up, first_shots, later_shots = ["1", "", "Y", "5"], ["45,1000"] * 2, ["45,1000"] * 60 + ["N"]

    def keys_text(lines):
        return "".join(line + "\n" for line in lines)

    def host_game(name, keys, **options):
        """A host that types the keys; the game and its room's code."""
        game_process = subprocess.Popen([GAME, "--headless", "--keys", keys, "--log", path(name + ".log"), "--record",
                                         path(name + ".record"), "--room", "NEW", "--relay", address, "--time",
                                         "12:00:07"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        env=GAME_ENVIRONMENT, **options)
        running.append(game_process)
        return game_process, first_line(game_process, r"room ([2-9A-Z]{6}) is open", timeout=30.0)[0]

    def joining(name, code, keys="N\n", computer=True):
        """The friend, the computer at its gun unless told otherwise; its replay answer is its only key."""
        return game(name, keys, "--room", code, "--relay", address, "--record", path(name + ".record"),
                    *(["--computer", "right"] if computer else []))

    # The game played without a drop.
    with open(path("plain.keys"), "w", encoding="utf-8") as file:
        file.write(keys_text(start_up + first_shots + later_shots))
    plain_host, code = host_game("plain", path("plain.keys"))
    plain_friend = joining("friend", code)
    plain_status, plain_errors = finish(plain_host)
    friend_status, friend_errors = finish(plain_friend)
    expected = read("plain.log")
    check(plain_status == 0 and friend_status == 0 and expected == read("friend.log"),
          f"the game without the drop: {plain_status}/{friend_status} {plain_errors!r} {friend_errors!r}")
    # The same game with a drop once the host waits at its own prompt.
    host, code = host_game("host", "-", stdin=subprocess.PIPE)
    joiner = joining("joiner", code)
    host.stdin.write(keys_text(start_up + first_shots).encode())
    host.stdin.flush()
    wait_for_turns("host.log", 2 * len(first_shots))
    gone, stayer = (joiner, host) if killed == "joiner" else (host, joiner)
    gone.kill()
    gone.wait()
    gone_log = "joiner.log" if killed == "joiner" else "host.log"
    check(0 < turns_logged(gone_log) < expected.count(b'"event":"turn"') and b'"event":"end"' not in read(gone_log),
          f"the {killed} was not killed mid-battle: {turns_logged(gone_log)} turns")
    kept = os.path.join(WORK, "state", "shellduel", "rooms", code)
    check(os.path.exists(kept) and os.stat(kept).st_mode & 0o777 == 0o600, f"the {killed}'s seat is not kept for it alone")
    if killed == "joiner":
        back = joining("back", code)
        host.stdin.write(keys_text(later_shots).encode())
        host.stdin.flush()
    else:
        # The host's seat knows its role and the run's time of day: the command is the friend's.
        back = joining("back", code, keys_text(later_shots), computer=False)
    stayer_status, stayer_errors = finish(stayer)
    back_status, back_errors = finish(back)
    check(stayer_status == 0 and back_status == 0,
          f"ended with {stayer_status}/{back_status}: {stayer_errors!r} {back_errors!r}")
    check("waiting for the opponent to come back" in stayer_errors, f"the other side did not wait: {stayer_errors!r}")
    check("back in room" in back_errors, f"the {killed} did not return: {back_errors!r}")
    stayed_log = "host.log" if killed == "joiner" else "joiner.log"
    check(read(stayed_log).count(b'"event":"end"') == 1, "the battle did not come to its end")
    check(read(stayed_log) == expected, "the log of the side that stayed differs from that of the game without the drop")
    check(read("back.log") == expected, f"the returned {killed}'s log differs from that of the game without the drop")
    check(not os.path.exists(kept), "the seat is still kept after the game ended")
    replayed = subprocess.run([GAME, "--headless", "--replay", path("back.record"), "--log", path("replayed.log")],
                              capture_output=True, timeout=60)
    check(replayed.returncode == 0 and read("replayed.log") == expected,
          f"the returned {killed}'s record does not replay the battle: {replayed.returncode} {replayed.stderr!r}")
    stop(process)


def case_a_joiner_killed_mid_battle_comes_back():
    a_game_with_a_drop("joiner")


def case_a_host_killed_mid_battle_comes_back():
    a_game_with_a_drop("host")


CASES = {name[len("case_"):]: function for name, function in globals().items() if name.startswith("case_")}

if __name__ == "__main__":
    if CASE not in CASES:
        print(f"unknown case {CASE}; cases: {' '.join(CASES)}")
        sys.exit(2)
    try:
        CASES[CASE]()
    except Exception as error:  # a broken connection or a timeout fails the case, with its reason
        failures.append(f"{type(error).__name__}: {error}")
    finally:
        for leftover in running:
            if leftover.poll() is None:
                leftover.kill()
                leftover.wait()
        shutil.rmtree(WORK, ignore_errors=True)
    for failure in failures:
        print("FAILED:", failure)
    sys.exit(1 if failures else 0)
