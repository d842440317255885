#!/usr/bin/env python3
"""Ctrl+Q ends the window as closing it does, with status 0 and nothing said, every time.

Usage: quit_key_test.py SHELLDUEL

Fifty runs on a virtual X display, half with no window manager and half under evilwm, each way of
presenting in turn, Ctrl+Q pressed at once or while the opening tunes still play. Exits 77
(skipped) only when Xvfb is not installed.
"""

import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_test  # noqa: E402  the display, the window and the program, shared with the window checks
from window_test import Failure, check  # noqa: E402

SKIPPED = 77
RUNS = 50
# How long each run lasts before Ctrl+Q: at once, while the window is still settling, and later on.
DELAYS = (0.0, 0.05, 0.15, 0.3, 0.6)


def quit_runs(binary, display, folder, first, count):
    for run in range(first, first + count):
        options = ["--renderer", "accelerated"] if run % 2 else []
        game = window_test.Game(binary, display, folder, *options)
        try:
            time.sleep(DELAYS[run % len(DELAYS)])
            game.key("ctrl+q")
            status = game.ended(window_test.WM_DELETE_TIMEOUT)
            # The one line the accelerated renderer gives on a display without a graphics card aside,
            # nothing is said.
            said = [line for line in game.stderr().splitlines() if "no graphics card draws" not in line]
            check(status == 0 and said == [],
                  "run %d of %d %s: Ctrl+Q gave status %s: %s" % (run + 1, RUNS, options, status, game.stderr()))
        finally:
            game.kill()


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    binary = os.path.abspath(sys.argv[1])
    if shutil.which("Xvfb") is None:
        print("Xvfb is not installed: skipped")
        return SKIPPED
    for tool in ("xdotool", "evilwm"):
        if shutil.which(tool) is None:
            print("%s is missing: run tools/setup.sh" % tool)
            return 1
    started = time.monotonic()
    server, display = window_test.start_xvfb()
    try:
        with tempfile.TemporaryDirectory() as folder:
            quit_runs(binary, display, folder, 0, RUNS // 2)
            manager, manager_errors = window_test.start_window_manager(display)
            try:
                quit_runs(binary, display, folder, RUNS // 2, RUNS - RUNS // 2)
                window_test.check_running(manager, manager_errors, "the window manager evilwm")
            finally:
                manager.terminate()
                manager.wait()
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    finally:
        server.terminate()
        server.wait()
    print("Ctrl+Q ended %d runs of %d with status 0 in %.1f s" % (RUNS, RUNS, time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
