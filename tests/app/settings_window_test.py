#!/usr/bin/env python3
"""The window's settings kept from one run to the next, on a virtual X display.

Usage: settings_window_test.py SHELLDUEL

A resized window, fullscreen and the sound switched off come back at the next start, a command-line option wins
over the file without being written to it, a bad line gives one line, costs only its own setting and
stays as it was, a failed save or a home folder that is not there gives one line, two windows keep
each other's changes, and F12 saves into the player's pictures folder, or the home folder
when none is named. Exits 77 (skipped) only when
Xvfb is not installed.
"""

import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_test  # noqa: E402  the display, the window and the program, shared with the window checks
from window_test import Failure, check, wait_for, window_size  # noqa: E402

SKIPPED = 77
DEFAULT_SIZE = (960, 720)


def read(path):
    with open(path) as f:
        return f.read()


def settings_lines(path):
    """The setting = value lines of the file, as a dict."""
    lines = [line.split("=", 1) for line in read(path).splitlines() if line.strip() and not line.startswith("#")]
    return {name.strip(): value.strip() for name, value in lines}


class Player:
    """One player's home and configuration folders, used by every run in turn."""

    def __init__(self, binary, display, folder):
        self.binary, self.display, self.folder = binary, display, folder
        self.home = os.path.join(folder, "home")
        self.config = os.path.join(self.home, "config")
        self.file = os.path.join(self.config, "shellduel", "settings.conf")
        os.makedirs(self.config)

    def start(self, *options):
        game = window_test.Game(self.binary, self.display, self.folder, *options, config=self.config,
                                home=self.home)
        # The window keeps the size it opened at until it is changed: no wait for it to settle.
        time.sleep(0.3)
        return game

    def close(self, game):
        window_test.send_close_request(self.display, game.window)
        status = game.ended(window_test.WM_DELETE_TIMEOUT)
        check(status == 0, "closing the window gave status %s: %s" % (status, game.stderr()))
        return game.stderr()


def kept_between_runs(player):
    # The player's pictures folder, named as xdg-user-dirs names it.
    pictures = os.path.join(player.home, "Bilder")
    os.makedirs(pictures)
    with open(os.path.join(player.config, "user-dirs.dirs"), "w") as f:
        f.write('# written by xdg-user-dirs-update\nXDG_PICTURES_DIR="$HOME/Bilder"\n')

    game = player.start()
    try:
        check(window_size(player.display, game.window) == DEFAULT_SIZE,
              "the first run opened at %s" % (window_size(player.display, game.window),))
        window_test.xdotool(player.display, "windowsize", game.window, "640", "480")
        wait_for("the smaller window", lambda: window_size(player.display, game.window) == (640, 480))
        game.key("ctrl+m", "F12")
        wait_for("the sound off and the screenshot",
                 lambda: "sound off" in game.stderr() and "screenshot" in game.stderr())
        shots = os.listdir(pictures)
        check(len(shots) == 1 and shots[0].startswith("shellduel-") and shots[0].endswith(".png"),
              "F12 saved %s in the pictures folder" % shots)
        check(os.path.join(pictures, shots[0]) in game.stderr(), "the screenshot's path is not on standard error: "
              + game.stderr())
        stderr = player.close(game)
    finally:
        game.kill()
    check(not any(name.startswith("shellduel-") for name in os.listdir(player.folder)),
          "a screenshot went to the current folder")
    check(os.path.exists(player.file), "no settings file after the window was resized: " + stderr)
    check(settings_lines(player.file) == {"scale": "2", "fullscreen": "no", "aspect": "4:3", "mute": "yes"},
          "the settings file holds:\n" + read(player.file))

    # The next start opens at that size with the sound off: Ctrl+M turns it on.
    game = player.start()
    try:
        check(window_size(player.display, game.window) == (640, 480),
              "the second run opened at %s" % (window_size(player.display, game.window),))
        check(game.stderr() == "", "the second run said: " + game.stderr())
        game.key("ctrl+m")
        wait_for("the sound on", lambda: "sound on" in game.stderr())
        player.close(game)
    finally:
        game.kill()
    check(settings_lines(player.file)["mute"] == "no", "the sound turned on was not kept:\n" + read(player.file))

    # An option wins over the file, and a run that changes nothing leaves the file alone.
    before = read(player.file)
    os.utime(player.file, (0, 0))
    game = player.start("--scale", "3", "--mute")
    try:
        check(window_size(player.display, game.window) == (960, 720),
              "--scale 3 opened %s" % (window_size(player.display, game.window),))
        player.close(game)
    finally:
        game.kill()
    check(read(player.file) == before and os.stat(player.file).st_mtime == 0,
          "a run with options and no changes rewrote the file:\n" + read(player.file))

    # A player's own edit is read: square pixels at scale 1.
    with open(player.file, "w") as f:
        f.write("# mine\nscale = 1\naspect = square\n")
    game = player.start()
    try:
        check(window_size(player.display, game.window) == (320, 200),
              "the edited file opened %s" % (window_size(player.display, game.window),))
        player.close(game)
    finally:
        game.kill()
    check(read(player.file) == "# mine\nscale = 1\naspect = square\n", "the edited file was rewritten")


def damaged_file(player):
    os.makedirs(os.path.dirname(player.file), exist_ok=True)
    damage = "scale = 2\nmute = loud\n"
    with open(player.file, "w") as f:
        f.write(damage)
    game = player.start()
    try:
        # The bad line costs only its own setting.
        check(window_size(player.display, game.window) == (640, 480),
              "a file with one bad line opened %s, not its scale 2" % (window_size(player.display, game.window),))
        stderr = player.close(game)
    finally:
        game.kill()
    lines = stderr.splitlines()
    check(len(lines) == 1 and player.file in lines[0] and "line 2" in lines[0] and "skipped" in lines[0],
          "a damaged file gave: %s" % lines)
    check(read(player.file) == damage, "the damaged file was overwritten though nothing changed")

    # Once the player changes a setting, its line is written anew and the others stay.
    game = player.start()
    try:
        game.key("ctrl+m")
        wait_for("the sound off", lambda: "sound off" in game.stderr())
        player.close(game)
    finally:
        game.kill()
    check(read(player.file) == "scale = 2\nmute = yes\n", "after a change the file holds:\n" + read(player.file))


def pictures_in_home(player):
    # With no pictures folder named, F12 saves in the home folder, as xdg-user-dir answers then,
    # not in the folder the game was started from.
    game = player.start()
    try:
        game.key("F12")
        wait_for("the screenshot", lambda: "screenshot" in game.stderr())
        player.close(game)
    finally:
        game.kill()
    shots = [name for name in os.listdir(player.home) if name.startswith("shellduel-")]
    check(len(shots) == 1 and shots[0].endswith(".png"), "F12 saved %s in the home folder" % shots)
    check(not any(name.startswith("shellduel-") for name in os.listdir(player.folder)),
          "a screenshot went to the current folder")


def two_windows(player):
    # Two windows open at once: one switches the sound off and ends, then the other is resized and
    # ends. Each keeps its own change.
    first, second = player.start(), player.start()
    try:
        window_test.xdotool(player.display, "windowfocus", "--sync", first.window)
        first.key("ctrl+m")
        wait_for("the sound off", lambda: "sound off" in first.stderr())
        player.close(first)
        window_test.xdotool(player.display, "windowsize", second.window, "640", "480")
        wait_for("the smaller window", lambda: window_size(player.display, second.window) == (640, 480))
        player.close(second)
    finally:
        first.kill()
        second.kill()
    check(settings_lines(player.file) == {"scale": "2", "fullscreen": "no", "aspect": "4:3", "mute": "yes"},
          "after two windows the file holds:\n" + read(player.file))


def nowhere_to_keep(player):
    # A home folder that is not there is not made; without any home the settings cannot be kept. Either
    # is said in one line once the player changed something, and the game still ends with status 0.
    missing = os.path.join(player.folder, "nonexistent", "x")
    for home, unset, said in ((missing, ("XDG_CONFIG_HOME",), "does not exist"),
                              (None, ("XDG_CONFIG_HOME", "HOME"), "cannot keep the settings")):
        game = window_test.Game(player.binary, player.display, player.folder, home=home, unset=unset)
        try:
            game.key("ctrl+m")
            wait_for("the sound off", lambda: "sound off" in game.stderr())
            stderr = player.close(game)
        finally:
            game.kill()
        complaints = [line for line in stderr.splitlines() if "settings" in line]
        check(len(complaints) == 1 and said in complaints[0], "with HOME=%s the game said: %s" % (home, stderr))
    check(not os.path.exists(os.path.join(player.folder, "nonexistent")), "the missing home folder was made")


def failed_save(player):
    # A file where the game's settings folder should be: nothing to read, and no way to save.
    with open(os.path.join(player.config, "shellduel"), "w") as f:
        f.write("in the way\n")
    game = player.start()
    try:
        game.key("ctrl+m")
        wait_for("the sound off", lambda: "sound off" in game.stderr())
        stderr = player.close(game)
    finally:
        game.kill()
    complaints = [line for line in stderr.splitlines() if "settings" in line]
    check(len(complaints) == 1 and "cannot save the settings to " + player.file in complaints[0],
          "a failed save gave: %s" % stderr.splitlines())


def fullscreen_kept(player):
    # Fullscreen needs a window manager that grants it, as every desktop has.
    manager, manager_errors = window_test.start_window_manager(player.display)
    try:
        game = player.start()
        try:
            game.key("F11")
            wait_for("fullscreen", lambda: window_size(player.display, game.window) == window_test.DESKTOP)
            player.close(game)
        finally:
            game.kill()
        # Left fullscreen, the window's own size is still the one it opened at: no scale is kept.
        check(settings_lines(player.file) == {"scale": "auto", "fullscreen": "yes", "aspect": "4:3", "mute": "no"},
              "after fullscreen the file holds:\n" + read(player.file))

        game = player.start()
        try:
            wait_for("the start in fullscreen",
                     lambda: window_size(player.display, game.window) == window_test.DESKTOP)
            game.key("F11")
            wait_for("the window", lambda: window_size(player.display, game.window) == DEFAULT_SIZE)
            player.close(game)
        finally:
            game.kill()
        check(settings_lines(player.file)["fullscreen"] == "no", "leaving fullscreen was not kept")
        window_test.check_running(manager, manager_errors, "the window manager evilwm")
    finally:
        manager.terminate()
        manager.wait()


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
    server, display = window_test.start_xvfb()
    try:
        for check_one in (kept_between_runs, fullscreen_kept, damaged_file, failed_save, two_windows,
                          nowhere_to_keep, pictures_in_home):
            with tempfile.TemporaryDirectory() as folder:
                check_one(Player(binary, display, folder))
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    finally:
        server.terminate()
        server.wait()
    print("settings checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
