#!/usr/bin/python3
"""The web page joins a desktop host over a WebSocket on 127.0.0.1 and plays its gun.

Usage: page_network_test.py SHELLDUEL PAGE_FOLDER

A native headless host plays one side from a keys file; the page in headless Chromium joins it
with ?join=127.0.0.1:PORT and its side is typed key by key. Both must end with byte-identical logs,
the page's record must replay natively to the same log, and heartbeats must carry a player who
thinks for longer than the silence allowed. Then the host stopped or killed in the middle of the
battle: the page says why and ends, and its record is still readable. Last, a hand-made host that
sends what no game sends, and what a page refuses.
"""

import os
import re
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, Failure, StaticServer, check, run_checks, wait_for  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "app"))
from websocket_peer import accept, listen  # noqa: E402

LOG = "/game.log"
RECORD = "/shellduel-record.txt"  # the page's own record, as page.js names it
FAULT_STATUS = 3
# One battle over two machines: the host's lines (start-up answers and the left gun's shots) and
# the joiner's (the right gun's, entries asked again included, then its replay answer).
HOST_LINES = ["0", "", "N", "61.0,140.9", "66.0,145.1", "64.5,143.0", "69.5,150.0", "49.5,143.7", "N"]
PAGE_LINES = ["0,0", "abc,5", "135,1000", "135,1000", ",", "135,1000", "135,1000", "Y"]
SILENCE_MS = 1500
# The relays of these tests speak TLS with a certificate the test makes, which the browsers take.
TAKE_TEST_CERTIFICATES = ["--ignore-certificate-errors"]
# The longest time the page may go without running its timers while it waits for its host.
LONGEST_TIMER_GAP_MS = 100


class Host:
    """The native program hosting headless on 127.0.0.1 at a port the system picks."""

    def __init__(self, binary, folder, lines, *options):
        self.folder = folder
        keys = os.path.join(folder, "host.keys")
        with open(keys, "w", encoding="ascii") as out:
            out.write("".join(line + "\n" for line in lines))
        self.log = os.path.join(folder, "host.log")
        self.process = subprocess.Popen(
            [binary, "--headless", "--host", "127.0.0.1:0", "--keys", keys, "--log", self.log, *options],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        ready, _, _ = select.select([self.process.stdout], [], [], 10)
        check(ready, "the host said nowhere where it listens")
        line = self.process.stdout.readline().decode()
        found = re.search(r"port (\d+)", line)
        check(found, "no port in the host's first line: " + line)
        self.port = int(found.group(1))

    def finish(self, timeout=20):
        try:
            _, errors = self.process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.stop()
            raise Failure("the host did not end")
        return self.process.returncode, errors.decode(errors="replace")

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.communicate()


def page_record_replays(browser, binary, folder, expected_log=None):
    """The page's record replays natively; to the expected log when one is given."""
    record = os.path.join(folder, "page.record")
    with open(record, "wb") as out:
        out.write(browser.read_file(RECORD))
    log = os.path.join(folder, "replayed.log")
    done = subprocess.run([binary, "--headless", "--replay", record, "--log", log],
                          capture_output=True, timeout=60)
    check(done.returncode == 0, "the page's record does not replay: %r" % done.stderr)
    if expected_log is not None:
        check(open(log, "rb").read() == expected_log, "the page's record replays to another log")


def join(browser, server, host, silence_ms=SILENCE_MS):
    browser.open(server.address + "index.html?join=127.0.0.1:%d&log=%s&peer-timeout=%d" % (host.port, LOG, silence_ms))


def shown_on_screen(browser, reason):
    """Whether the screen's text holds the reason, wrapped over its rows as it may be."""
    words = " ".join(browser.text_dump().split()).upper()
    return " ".join(reason.split()).upper() in words


def play_page_lines(browser, which="the page's", before_first=None):
    """Types the page's player's lines, each once the page waits for it, then waits for its game to
    end; `before_first` runs at the first prompt, before anything is typed."""
    for number, line in enumerate(PAGE_LINES):
        browser.wait_idle(timeout=30)
        check(not browser.state()["ended"], "%s game ended before its line %d: %s" % (
            which, number + 1, browser.evaluate("document.getElementById('message').textContent")))
        if number == 0 and before_first is not None:
            before_first()
        browser.type_text(line)
        browser.key("Enter")
    wait_for(which.replace("the ", "", 1) + " game to end", lambda: browser.state()["ended"], timeout=30)


def whole_battle(browser, server, binary, folder):
    """A whole battle, host and page, to the same log; the page's player thinks for a while."""
    host = Host(binary, folder, HOST_LINES, "--time", "12:00:05", "--peer-timeout", str(SILENCE_MS))
    try:
        join(browser, server, host)
        # Longer than either side allows for silence before the first line: only heartbeats keep
        # the game going.
        play_page_lines(browser, before_first=lambda: time.sleep(1.5 * SILENCE_MS / 1000))
        status, errors = host.finish()
    finally:
        host.stop()
    check(status == 0, "the host ended with status %s: %s" % (status, errors))
    host_log = open(host.log, "rb").read()
    page_log = browser.read_file(LOG)
    check(b'"event":"end"' in host_log, "no battle came to its end")
    if page_log != host_log:
        at = next((i for i, (a, b) in enumerate(zip(page_log, host_log)) if a != b), min(len(page_log), len(host_log)))
        raise Failure("the logs differ first at byte %d: page ...%s... host ...%s..." % (
            at, page_log[max(0, at - 60) : at + 20].decode(errors="replace"),
            host_log[max(0, at - 60) : at + 20].decode(errors="replace")))
    page_record_replays(browser, binary, folder, host_log)


def hidden_battle(browser, server, binary, folder):
    """A whole battle with the page out of sight, given no frames by its browser: its game is stepped
    on without them, often enough that the host never waits for it, to the host's log."""
    host = Host(binary, folder, HOST_LINES, "--time", "12:00:05", "--peer-timeout", str(SILENCE_MS))
    try:
        join(browser, server, host)
        browser.wait_idle(timeout=30)
        # The browser's frames held back, as for a hidden tab.
        browser.evaluate("window.requestAnimationFrame = () => 0; 0")
        browser.set_hidden(True)
        play_page_lines(browser, "the hidden page's")
        status, errors = host.finish()
    finally:
        host.stop()
    check(status == 0, "the host ended with status %s: %s" % (status, errors))
    check(browser.read_file(LOG) == open(host.log, "rb").read(), "the hidden page's log and the host's differ")
    steps = browser.state()["ticking"]
    check(steps["count"] > 100, "the hidden page's game took %d steps" % steps["count"])
    check(steps["longest"] <= LONGEST_TIMER_GAP_MS,
          "the hidden page's game went %.0f ms without a step" % steps["longest"])
    check("paused" not in browser.evaluate("document.getElementById('note').textContent"),
          "a network game says it is paused")
    print("     hidden, the page stepped its game %d times, %.0f ms apart at most" % (steps["count"], steps["longest"]))


def host_gone_mid_battle(browser, server, binary, folder, kill, said):
    """The host stops answering, or is killed, while the page waits for its shot."""
    host = Host(binary, folder, ["1", "", "N"] + ["45,100"] * 20, "--time", "12:00:05", "--side", "right",
                "--computer", "right", "--peer-timeout", str(SILENCE_MS))
    # Killed, the host is gone at once, long before the page would miss its heartbeats.
    silence_ms = 10000 if kill else SILENCE_MS
    try:
        join(browser, server, host, silence_ms)
        browser.wait_idle(timeout=30)
        check(not browser.state()["ended"], "the page's game ended before its first shot")
        # Held still, the host can neither answer the page's shot nor send a heartbeat.
        os.kill(host.process.pid, signal.SIGSTOP)
        stopped = time.monotonic()
        # A timer every 10 ms notes the longest gap between two of its runs while the page waits.
        browser.evaluate("""window.timerGaps = {longest: 0, last: performance.now()};
            setInterval(() => { const now = performance.now();
                timerGaps.longest = Math.max(timerGaps.longest, now - timerGaps.last); timerGaps.last = now; }, 10);""")
        browser.type_text("45,100")
        browser.key("Enter")
        if kill:
            time.sleep(0.3)
            os.kill(host.process.pid, signal.SIGKILL)
        wait_for("the page to give up on its host", lambda: browser.state()["ended"], timeout=silence_ms / 1000 + 5)
        noticed = time.monotonic() - stopped
    finally:
        host.stop()
    message = browser.evaluate("document.getElementById('message').textContent")
    reason = next((line for line in message.split("\n") if said in line), None)
    check(reason is not None, "the page did not say %r; it said %r" % (said, message))
    check(shown_on_screen(browser, reason.replace("shellduel: ", "")),
          "the screen does not show why the game ended:\n" + browser.text_dump())
    # The page notices at the first look after the silence, once its own shot has flown; the host
    # beat every third of the silence until it was stopped.
    check(noticed < silence_ms / 1000 + 5, "the page took %.1f s to give up" % noticed)
    if not kill:
        check(noticed > SILENCE_MS / 1000 * 2 / 3, "the page gave up after %.1f s of silence" % noticed)
    longest = browser.evaluate("timerGaps.longest")
    # Killed, the host leaves the page barely a moment of waiting, mostly its game's end.
    check(kill or longest <= LONGEST_TIMER_GAP_MS,
          "the page's timers waited %.0f ms while it waited for its host" % longest)
    print("     the page ended %.1f s after its host was %s; its timers waited %.0f ms at most" % (
        noticed, "killed" if kill else "stopped", longest))
    page_record_replays(browser, binary, folder)


def host_killed_at_own_prompt(browser, server, binary, folder):
    """The page's player sits at their own prompt, typing nothing, and the host is killed: the
    page sees it and says so within a second, with no key pressed."""
    host = Host(binary, folder, ["1", "", "N"] + ["45,100"] * 20, "--time", "12:00:05", "--side", "right",
                "--computer", "right", "--peer-timeout", "10000")
    try:
        join(browser, server, host, 10000)
        browser.wait_idle(timeout=30)
        check(not browser.state()["ended"], "the page's game ended before its first shot")
        time.sleep(0.3)
        check(not browser.state()["ended"], "the page's game ended at its own prompt")
        os.kill(host.process.pid, signal.SIGKILL)
        killed = time.monotonic()
        wait_for("the page to see its host killed", lambda: browser.state()["ended"], timeout=5.0, interval=0.01)
        noticed = time.monotonic() - killed
    finally:
        host.stop()
    message = browser.evaluate("document.getElementById('message').textContent")
    check("connection to the opponent was lost" in message, "the page did not say its host was lost: %r" % message)
    check(noticed < 1.0, "the page saw its host killed only after %.2f s" % noticed)
    print("     the page ended %.3f s after its host was killed" % noticed)


def hostile_host(browser, server):
    """A hand-made host sees the browser's request and first message, then sends what no game sends."""
    for what, send, said in (
        ("binary", lambda peer: peer.frame(2, b"line 1 0 0"), "binary data"),
        ("too long", lambda peer: peer.send("line 1 0 " + "0" * 3000), "longer than any the game sends"),
    ):
        listener, port = listen()
        try:
            browser.open(server.address + "index.html?join=127.0.0.1:%d" % port, first_frame=False)
            peer = accept(listener)
            headers = peer.headers.lower()
            check("\norigin: http://127.0.0.1:" in headers, what + ": the page sent no Origin of its own")
            check("sec-websocket-protocol" not in headers, what + ": the page asked for a subprotocol")
            first = peer.receive()
            check(first == "hello shellduel 1 join", what + ": the page's first message is %r" % first)
            send(peer)
            wait_for("the page to say " + said, lambda: said in browser.evaluate(
                "document.getElementById('message').textContent"), timeout=10)
            peer.sock.close()
            wait_for("the page's game to end", lambda: browser.state()["ended"], timeout=5)
        finally:
            listener.close()


def refusals(browser, server):
    """A page cannot host, and a host nobody serves is named."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        closed_port = probe.getsockname()[1]  # nobody listens: the socket is only bound
        for query, said in (
            ("host=0", "cannot host"),
            ("join=127.0.0.1:%d" % closed_port, "cannot reach the host 127.0.0.1:%d" % closed_port),
            # A name the browser's address parser would throw at.
            ("join=a%25zz:7650", "cannot connect to a host named a%zz"),
        ):
            browser.open(server.address + "index.html?" + query, first_frame=False)
            wait_for("the page to say " + said, lambda: said in browser.evaluate(
                "document.getElementById('message').textContent"), timeout=10)
            wait_for("the page's game to end", lambda: browser.state()["ended"], timeout=5)


def first_match(process, pattern, what, timeout=10):
    ready, _, _ = select.select([process.stdout], [], [], timeout)
    check(ready, what + " said nothing")
    line = process.stdout.readline().decode()
    found = re.search(pattern, line)
    check(found, "no %s in: %r" % (pattern, line))
    return found.group(1)


def make_certificate(folder):
    """A certificate for 127.0.0.1, signed by itself: its file and its key's."""
    certificate, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                    "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", certificate],
                   check=True, capture_output=True)
    return certificate, key


def start_relay(binary, page_folder, *options):
    """The relay beside the game's program, serving the page on a port the system picks: the
    process and its port."""
    relay = subprocess.Popen([os.path.join(os.path.dirname(binary), "shellduel-relay"), "127.0.0.1:0",
                              "--page", page_folder, *options], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        return relay, int(first_match(relay, r"port (\d+)", "the relay"))
    except Exception:
        relay.kill()
        relay.communicate()
        raise


def through_a_relay(browser, server, binary, page_folder, folder):
    """The relay serves the page over https, whose choice of game offers rooms there and only
    there; a desktop game opens a room over wss, trusting the test's certificate, the page joins it
    with ?room=CODE, and both play the battle to one log."""
    certificate, key = make_certificate(folder)
    relay, port = start_relay(binary, page_folder, "--tls-cert", certificate, "--tls-key", key)
    opener = None
    try:
        served = "https://127.0.0.1:%d/" % port
        browser.open(server.address + "index.html", first_frame=False)
        time.sleep(0.5)
        check(browser.evaluate("document.getElementById('choose-friend').hidden"),
              "a page served without a relay offers rooms")
        browser.open(served + "index.html", first_frame=False)
        wait_for("the page served by the relay to offer rooms",
                 lambda: browser.evaluate("!document.getElementById('choose-friend').hidden"), timeout=10)
        keys = os.path.join(folder, "opener.keys")
        with open(keys, "w", encoding="ascii") as out:
            out.write("".join(line + "\n" for line in HOST_LINES))
        opener_log = os.path.join(folder, "opener.log")
        opener = subprocess.Popen([binary, "--headless", "--room", "NEW", "--relay", "wss://127.0.0.1:%d" % port,
                                   "--ca-file", certificate, "--keys", keys, "--log", opener_log, "--time", "12:00:05",
                                   "--peer-timeout", str(SILENCE_MS)], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  env=dict(os.environ, XDG_STATE_HOME=os.path.join(folder, "state")))
        code = first_match(opener, r"room ([2-9A-Z]{6}) is open", "the desktop game")
        browser.open(served + "index.html?room=%s&log=%s&peer-timeout=%d" % (code.lower(), LOG, SILENCE_MS))
        play_page_lines(browser)
        try:
            _, errors = opener.communicate(timeout=20)
        except subprocess.TimeoutExpired:
            raise Failure("the desktop game did not end")
        check(opener.returncode == 0, "the desktop game ended with %s: %s" % (opener.returncode, errors))
        check(os.path.exists(opener_log), "the desktop game wrote no log; it said: %r" % errors)
        opener_bytes = open(opener_log, "rb").read()
        check(b'"event":"end"' in opener_bytes, "no battle came to its end")
        check(browser.read_file(LOG) == opener_bytes, "the page's log and the desktop game's differ")
    finally:
        for process in (opener, relay):
            if process is not None and process.poll() is None:
                process.kill()
            if process is not None:
                process.communicate()


def two_pages_through_a_relay(binary, page_folder, folder):
    """Two pages served by the relay over https meet in a room over wss: the first opens it and
    answers the start-up questions, the second opens the room's code; each page's player types at
    its own prompts, and both play the battle to one log. The relay's certificate is one the test
    makes, which both browsers are told to take."""
    opener_log, friend_log, messages = two_pages_with_reloads(binary, page_folder, folder, {})
    check(b'"event":"end"' in opener_log, "no battle came to its end")
    check(friend_log == opener_log, "the two pages' logs differ")
    for who, message in zip(("opener", "friend"), messages):
        check("lost" not in message and "left" not in message, "the %s's page ended with %r" % (who, message))


def two_pages_with_reloads(binary, page_folder, folder, reloads):
    """Two pages meet in a room of the relay over https and wss and play one battle, each page
    reloaded once its player has typed as many lines as `reloads` says (by "opener" and "friend");
    the two logs and the two pages' messages."""
    certificate, key = make_certificate(folder)
    relay, port = start_relay(binary, page_folder, "--tls-cert", certificate, "--tls-key", key)
    browser = friend = None
    try:
        served = "https://127.0.0.1:%d/index.html" % port
        browser = Browser(extra_arguments=TAKE_TEST_CERTIFICATES)
        browser.open(served + "?room=new&time=12:00:05&log=%s&peer-timeout=%d" % (LOG, SILENCE_MS))
        found = wait_for("the opener's page to show its room's code",
                         lambda: re.search(r"ROOM ([2-9A-Z]{6}): WAITING", browser.text_dump()), timeout=10)
        code = found.group(1)
        friend = Browser(extra_arguments=TAKE_TEST_CERTIFICATES)
        friend.open(served + "?room=%s&log=%s&peer-timeout=%d" % (code, LOG, SILENCE_MS))
        # Each player types the next of their lines whenever their own page waits for one.
        players = [("opener", browser, list(HOST_LINES)), ("friend", friend, list(PAGE_LINES))]
        typed = {"opener": 0, "friend": 0}
        deadline = time.monotonic() + 90
        while not all(page.state()["ended"] for _, page, _ in players):
            if time.monotonic() > deadline:
                raise Failure("the two pages did not finish their battle; lines left: %s" % (
                    [len(lines) for _, _, lines in players]))
            for who, page, lines in players:
                state = page.state()
                if not state["waiting"] or state["ended"] or not lines:
                    continue
                if reloads.get(who) == typed[who]:
                    del reloads[who]
                    # A reload of the page's own address, which names the room once it is open.
                    address = page.evaluate("location.href")
                    check("room=%s" % code in address, "the %s's address does not name its room: %s" % (who, address))
                    page.open(address)
                    continue
                page.type_text(lines.pop(0))
                page.key("Enter")
                typed[who] += 1
            time.sleep(0.02)
        check(not reloads, "a page was not reloaded: %s" % reloads)
        check(all(not lines for _, _, lines in players), "a page's game ended before its player's lines did")
        return browser.read_file(LOG), friend.read_file(LOG), [
            page.evaluate("document.getElementById('message').textContent") for page in (browser, friend)]
    finally:
        for page in (browser, friend):
            if page is not None:
                page.close()
        if relay.poll() is None:
            relay.kill()
        relay.communicate()


def reloaded_pages_come_back(binary, page_folder, folder):
    """The friend's page reloaded mid-battle, then the opener's: each returns to its seat from the
    tab's own store, types the battle so far again, and the battle ends as it would have without
    the reloads; the page that stays says it waits for the other to come back."""
    expected, _, _ = two_pages_with_reloads(binary, page_folder, folder, {})
    opener_log, friend_log, messages = two_pages_with_reloads(binary, page_folder, folder,
                                                              {"friend": 3, "opener": 6})
    check(b'"event":"end"' in expected, "no battle came to its end")
    check(opener_log == expected, "the opener's log differs from that of the battle without reloads")
    check(friend_log == expected, "the friend's log differs from that of the battle without reloads")
    for who, message in zip(("opener", "friend"), messages):
        check("back in room" in message, "the %s's page did not come back: %r" % (who, message))
        check("lost" not in message and "left" not in message, "the %s's page ended with %r" % (who, message))
    # The friend's page, reloaded first, stayed while the opener's was reloaded.
    check("waiting for the opponent to come back" in messages[1], "the friend's page did not wait: %r" % messages[1])


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    binary, page_folder = sys.argv[1:]
    scratch = tempfile.mkdtemp(prefix="shellduel-page-network-")
    server = StaticServer(page_folder)
    browser = Browser(extra_arguments=TAKE_TEST_CERTIFICATES)
    checks = [
        ("a whole battle against a desktop host", lambda: whole_battle(browser, server, binary, scratch)),
        ("a whole battle with the page hidden", lambda: hidden_battle(browser, server, binary, scratch)),
        ("the host falls silent", lambda: host_gone_mid_battle(
            browser, server, binary, scratch, False, "has sent nothing, not even a heartbeat")),
        ("the host is killed", lambda: host_gone_mid_battle(
            browser, server, binary, scratch, True, "connection to the opponent was lost")),
        ("the host is killed at the page's own prompt", lambda: host_killed_at_own_prompt(
            browser, server, binary, scratch)),
        ("a hand-made host sends what no game sends", lambda: hostile_host(browser, server)),
        ("no host, and no hosting on a page", lambda: refusals(browser, server)),
        ("a room of the relay over TLS", lambda: through_a_relay(browser, server, binary, page_folder, scratch)),
        ("two pages meet in a room of the relay over TLS", lambda: two_pages_through_a_relay(
            binary, page_folder, scratch)),
        ("reloaded pages come back to their room", lambda: reloaded_pages_come_back(binary, page_folder, scratch)),
    ]
    return run_checks(checks, browser, server, scratch)


if __name__ == "__main__":
    sys.exit(main())
