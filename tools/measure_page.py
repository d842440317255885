#!/usr/bin/python3
"""Figures of the game's web page: transfer size, first frame, flight pace and idle CPU.

Usage: measure_page.py PAGE_FOLDER

Serves PAGE_FOLDER on 127.0.0.1 and opens it in headless Chromium (Debian's, through the page
tests' driver). Prints:
  - the transfer size of every file of the page, gzipped at levels 6 and 9, and their sum;
  - the time from navigation to the game's first frame on the canvas, over fresh loads;
  - the flight pace: shell steps shown per second while shells fly;
  - the CPU that Chromium's processes use while the game waits at a prompt, in % of one core.
"""

import gzip
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "hosts", "web"))
from browser import Browser, StaticServer, wait_for  # noqa: E402

PAGE_FILES = ["index.html", "page.js", "speaker-worklet.js", "shellduel.js", "shellduel.wasm"]
LOADS = 10
IDLE_SECONDS = 10.0


def transfer_sizes(folder):
    print("transfer size (bytes): file, plain, gzip -6, gzip -9")
    totals = [0, 0, 0]
    for name in PAGE_FILES:
        data = open(os.path.join(folder, name), "rb").read()
        sizes = [len(data), len(gzip.compress(data, 6)), len(gzip.compress(data, 9))]
        totals = [a + b for a, b in zip(totals, sizes)]
        print("  %-20s %8d %8d %8d" % (name, *sizes))
    print("  %-20s %8d %8d %8d   (%.0f KB gzipped)" % ("all", *totals, totals[1] / 1024))


def first_frames(browser, server):
    # Every load fetches every file afresh, as a first visit does.
    browser.page.send("Network.enable")
    browser.page.send("Network.setCacheDisabled", cacheDisabled=True)
    times = []
    for _ in range(LOADS):
        browser.page.send("Page.navigate", url="about:blank")
        browser.open(server.address + "index.html?time=12:00:07")
        times.append(browser.state()["firstFrame"])
    browser.page.send("Network.setCacheDisabled", cacheDisabled=False)
    print("navigation to first frame (ms), %d uncached loads: median %.1f, min %.1f, max %.1f" % (
        LOADS, statistics.median(times), min(times), max(times)))


def flight_pace(browser, server):
    browser.open(server.address + "index.html?time=12:00:09")
    browser.wait_idle()
    for line in ["0", "", "N"]:
        browser.type_line(line)
    steps, seconds = 0, 0.0
    # Shots that stay long in the air without ending the battle.
    for shot in ["80,100", "80,100", "80,100", "80,100"]:
        before = browser.state()["frames"]
        started = time.monotonic()
        browser.type_line(shot)
        seconds += time.monotonic() - started
        steps += browser.state()["frames"] - before
        if browser.state()["ended"]:
            break
    print("flight pace: %d frames in %.2f s of flight, %.1f a second" % (steps, seconds, steps / seconds))


def chromium_cpu_seconds(browser):
    """User and system CPU seconds of Chromium and all its child processes."""
    parents = {}
    for name in os.listdir("/proc"):
        if name.isdigit():
            try:
                fields = open("/proc/%s/stat" % name).read().rsplit(")", 1)[1].split()
                parents[int(name)] = (int(fields[1]), int(fields[11]) + int(fields[12]))
            except (OSError, IndexError):
                pass
    tree, total = {browser.process.pid}, 0
    changed = True
    while changed:
        changed = False
        for pid, (parent, _) in parents.items():
            if parent in tree and pid not in tree:
                tree.add(pid)
                changed = True
    for pid in tree:
        total += parents.get(pid, (0, 0))[1]
    return total / os.sysconf("SC_CLK_TCK")


def idle_cpu(browser, server):
    browser.open(server.address + "index.html?time=12:00:09")
    browser.wait_idle()
    for line in ["0", "", "N"]:
        browser.type_line(line)  # the first battle's prompt, with the opening tunes playing
    time.sleep(1.0)

    def cpu_over(seconds):
        before, started = chromium_cpu_seconds(browser), time.monotonic()
        time.sleep(seconds)
        return 100 * (chromium_cpu_seconds(browser) - before) / (time.monotonic() - started)

    print("at a prompt while the opening tunes play: %.2f%% of one core over 3 s" % cpu_over(3.0))
    wait_for("the tunes to end", lambda: (lambda s: s["played"] == s["posted"])(browser.state()["sound"]),
             timeout=30)
    time.sleep(2.0)  # the sound rests a second after its last note
    print("idle at a prompt: Chromium's processes used %.2f%% of one core over %.0f s" % (
        cpu_over(IDLE_SECONDS), IDLE_SECONDS))


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    folder = sys.argv[1]
    transfer_sizes(folder)
    server = StaticServer(folder)
    browser = Browser()
    try:
        first_frames(browser, server)
        flight_pace(browser, server)
        idle_cpu(browser, server)
    finally:
        browser.close()
        server.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
