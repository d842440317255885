#!/usr/bin/python3
"""The delay a line typed in the web page adds on its way to a host, on 127.0.0.1.

A hand-made host, which answers every digest with the page's own, plays the host's entries of a
known battle (the near_miss_kill replay, time 12:00:05) against the page in headless Chromium; at
each of the page's turns its entry is typed, and from the moment its Enter is handed to the
browser to the moment the page's line reaches the host is the key's way into the page, the line
input, and the line's way out through the browser's WebSocket.

Usage: tools/measure_page_network.py build-web/page
"""

import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "app"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "hosts", "web"))
from browser import Browser, StaticServer  # noqa: E402
from websocket_peer import accept, listen  # noqa: E402


def next_starting(host, prefix):
    while True:
        message = host.receive(30.0)
        if message is None or message.startswith(prefix):
            return message


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    server = StaticServer(sys.argv[1])
    browser = Browser()
    listener, port = listen()
    try:
        browser.open(server.address + "index.html?join=127.0.0.1:%d" % port, first_frame=False)
        host = accept(listener)
        host.receive(10.0)
        for message in ["hello shellduel 1 host 12:00:05 1 00000000 0 00000000 3", "line 1 0 0", "line 2 0 ",
                        "line 3 0 N"]:
            host.send(message)
        entries = ["61.0,140.9", "66.0,145.1", "64.5,143.0", "69.5,150.0", "49.5,143.7"]
        sequence, turn, delays = 3, 0, []
        for entry in entries:
            sequence += 1
            turn += 1
            host.send("line %d %d %s" % (sequence, turn * 1000, entry))
            host.send(next_starting(host, "turn %d " % turn))
            if entry == entries[-1]:
                break
            browser.wait_idle()
            browser.type_text("135,1000")
            typed = time.perf_counter()
            browser.key("Enter")
            line = next_starting(host, "line ")
            delays.append((time.perf_counter() - typed) * 1000.0)
            turn += 1
            host.send(next_starting(host, "turn %d " % turn))
        print("the page's last line: %r" % line)
        print("  Enter handed to the page to its line at the host, ms: " + ", ".join("%.1f" % d for d in delays))
        print("  median %.1f ms, largest %.1f ms" % (statistics.median(delays), max(delays)))
        host.send("bye finished")
    finally:
        listener.close()
        browser.close()
        server.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
