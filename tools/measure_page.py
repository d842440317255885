#!/usr/bin/python3
"""Figures of the game's web page: transfer size, first frame, flight pace and idle CPU.

Usage: measure_page.py PAGE_FOLDER

Serves PAGE_FOLDER on 127.0.0.1 and opens it in headless Chromium (Debian's, through the page
tests' driver). Prints:
  - the transfer size of every file of the page, gzipped at levels 6 and 9, and as the bundled
    server sends it (the build's gzipped copy where there is one), and their sums;
  - the time from navigation to the game's first frame on the canvas, over fresh loads;
  - the flight pace: shell steps shown per second while shells fly, with the page at 1280x800 and
    at 3840x2160, and the time the page's presenting takes per frame;
  - the CPU that Chromium's processes use while the game waits at a prompt, in % of one core.
"""

import gzip
import os
import re
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "hosts", "web"))
from browser import Browser, StaticServer, wait_for  # noqa: E402

PAGE_FILES = ["index.html", "page.js", "controls.js", "mirror.js", "speaker-worklet.js", "speaker-samples.js",
              "shellduel.js", "shellduel.wasm", "manifest.webmanifest", "icon-32.png"]
LOADS = 10
IDLE_SECONDS = 30.0


def transfer_sizes(folder):
    print("transfer size (bytes): file, plain, gzip -6, gzip -9, as served")
    totals = [0, 0, 0, 0]
    for name in PAGE_FILES:
        data = open(os.path.join(folder, name), "rb").read()
        packed = os.path.join(folder, name + ".gz")
        served = os.path.getsize(packed) if os.path.exists(packed) else len(data)
        sizes = [len(data), len(gzip.compress(data, 6)), len(gzip.compress(data, 9)), served]
        totals = [a + b for a, b in zip(totals, sizes)]
        print("  %-20s %8d %8d %8d %8d" % (name, *sizes))
    print("  %-20s %8d %8d %8d %8d   (%.0f KB as served)" % ("all", *totals, totals[3] / 1024))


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


def flight_pace(browser, server, width, height):
    browser.page.send("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1,
                      mobile=False)
    browser.open(server.address + "index.html?time=12:00:09")
    browser.wait_idle()
    for line in ["0", "", "N"]:
        browser.type_line(line)
    steps, seconds, presented, presenting = 0, 0.0, 0, 0.0
    # Shots that stay long in the air without ending the battle.
    for shot in ["80,100", "80,100", "80,100", "80,100"]:
        before, shown_before = browser.state()["frames"], browser.state()["presenting"]
        started = time.monotonic()
        browser.type_line(shot)
        seconds += time.monotonic() - started
        after = browser.state()
        steps += after["frames"] - before
        presented += after["presenting"]["count"] - shown_before["count"]
        presenting += after["presenting"]["milliseconds"] - shown_before["milliseconds"]
        if after["ended"]:
            break
    canvas = browser.evaluate("[document.getElementById('screen').width, document.getElementById('screen').height]")
    print("flight pace at %dx%d (canvas %dx%d): %d frames in %.2f s of flight, %.1f a second; presenting "
          "%.2f ms a frame" % (width, height, canvas[0], canvas[1], steps, seconds, steps / seconds,
                               presenting / max(1, presented)))
    browser.page.send("Emulation.clearDeviceMetricsOverride")


def chromium_cpu_seconds(browser):
    """CPU seconds (user and system) of Chromium's processes by kind: the page's renderer, the
    browser, the GPU and audio processes and the rest."""
    seconds = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            command = open("/proc/%s/cmdline" % name).read().replace("\0", " ")
            fields = open("/proc/%s/stat" % name).read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if "--user-data-dir=" + browser.profile not in command:
            continue
        kind = re.search(r"--type=(\S+)", command)
        sub = re.search(r"--utility-sub-type=(\S+)", command)
        label = (kind.group(1) if kind else "browser") + ("/" + sub.group(1) if sub else "")
        seconds[label] = seconds.get(label, 0.0) + (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    return seconds


def idle_cpu(browser, server):
    browser.open(server.address + "index.html?time=12:00:09")
    browser.wait_idle()
    for line in ["0", "", "N"]:
        browser.type_line(line)  # the first battle's prompt, with the opening tunes playing
    time.sleep(1.0)

    def cpu_over(seconds):
        before, started = chromium_cpu_seconds(browser), time.monotonic()
        time.sleep(seconds)
        after, elapsed = chromium_cpu_seconds(browser), time.monotonic() - started
        shares = {kind: 100 * (after[kind] - before.get(kind, 0.0)) / elapsed for kind in after}
        return "%.2f%% of one core in all (%s)" % (sum(shares.values()), ", ".join(
            "%s %.2f%%" % (kind, share) for kind, share in sorted(shares.items(), key=lambda item: -item[1])
            if share > 0.005))

    print("at a prompt while the opening tunes play, 3 s: " + cpu_over(3.0))
    def tunes_over():
        sound = browser.state()["sound"]
        return sound["posted"] > 0 and sound["played"] == sound["posted"]

    wait_for("the tunes to end", tunes_over, timeout=30)
    time.sleep(5.0)  # the sound rests a second after its last note; Chromium settles
    print("idle at a prompt, %.0f s: %s" % (IDLE_SECONDS, cpu_over(IDLE_SECONDS)))
    browser.page.send("Page.navigate", url="about:blank")
    time.sleep(5.0)
    print("about:blank for comparison, %.0f s: %s" % (IDLE_SECONDS, cpu_over(IDLE_SECONDS)))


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
        flight_pace(browser, server, 1280, 800)
        flight_pace(browser, server, 3840, 2160)
        idle_cpu(browser, server)
    finally:
        browser.close()
        server.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
