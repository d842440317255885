#!/usr/bin/env python3
"""Measures the game in a window on virtual X displays (Xvfb), without changing or tracing it.

    tools/measure_window.py [PROGRAM] [--runs N] [--renderers plain,accelerated]

For each way of presenting (--renderer plain, the default, and --renderer accelerated) it prints
the median of N runs of:
  - start-up: from just before the program is started to the first picture of its first
    question, seen by polling the window's pixels through the X server every millisecond;
  - how often a window of the game is mapped while it starts;
  - peak memory (VmHWM) and threads at the first question;
  - key press to picture: an XTEST key press, then polling the cell where the character will
    show until it does;
  - while shells fly: the frames the X server receives (counted with the DAMAGE extension, one
    frame per burst of updates) in one flight of 44 to 55 steps, frames a second, and the CPU of
    the whole process over four flights, in a 960x720 window and fullscreen at 1440x1080 and 2880x2160 (displays of 1920x1080
    and 3840x2160 with the window manager evilwm granting fullscreen).

Needs Xvfb, evilwm and the X libraries libX11, libXtst and libXdamage.
"""

import argparse
import ctypes
import ctypes.util
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

# The answers up to the first shot: blue background, the instructions, a steady wind.
ANSWERS = ["1", "", "n"]
# Shots that fly long (44 to 55 steps each), all of them on the screen, and land on open
# ground, so the battle goes on.
SHOTS = ["60,80"] * 4
QUESTION = (0, 0, 22)  # row, first column and length of the first question's text, in cells

x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
xdamage = ctypes.CDLL("libXdamage.so.1")

x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                          ctypes.c_ulong, ctypes.c_int]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xdamage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                          ctypes.POINTER(ctypes.c_int)]
xdamage.XDamageCreate.restype = ctypes.c_ulong
xdamage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]

Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFF
SUBSTRUCTURE_NOTIFY = 1 << 19
MAP_NOTIFY = 19
DAMAGE_REPORT_RAW = 0


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


def open_display(display):
    deadline = time.monotonic() + 5
    while True:
        handle = x11.XOpenDisplay(display.encode())
        if handle:
            return handle
        if time.monotonic() > deadline:
            sys.exit("cannot open display " + display)
        time.sleep(0.05)


class Connection:
    """One connection to the X server, for pixels and fake keys."""

    def __init__(self, display):
        self.handle = open_display(display)
        self.root = x11.XDefaultRootWindow(self.handle)

    def pixels(self, x, y, width, height):
        """The bytes of a rectangle of the screen (4 a pixel)."""
        image = x11.XGetImage(self.handle, self.root, x, y, width, height, ALL_PLANES, Z_PIXMAP)
        if not image:
            return b""
        header = XImage.from_address(image)
        data = ctypes.string_at(header.data, header.bytes_per_line * header.height)
        x11.XFree(header.data)
        x11.XFree(image)
        return data

    def key(self, name):
        """Presses and releases a key; returns the time of the press."""
        code = x11.XKeysymToKeycode(self.handle, x11.XStringToKeysym(name.encode()))
        xtst.XTestFakeKeyEvent(self.handle, code, 1, 0)
        x11.XFlush(self.handle)
        pressed = time.monotonic()
        xtst.XTestFakeKeyEvent(self.handle, code, 0, 0)
        x11.XFlush(self.handle)
        return pressed

    def close(self):
        x11.XCloseDisplay(self.handle)


class Events:
    """X events of a second connection: windows mapped on the root, and damage to one window."""

    def __init__(self, display):
        self.handle = open_display(display)
        self.root = x11.XDefaultRootWindow(self.handle)
        x11.XSelectInput(self.handle, self.root, SUBSTRUCTURE_NOTIFY)
        x11.XSync(self.handle, 0)
        base, error = ctypes.c_int(), ctypes.c_int()
        if not xdamage.XDamageQueryExtension(self.handle, ctypes.byref(base), ctypes.byref(error)):
            sys.exit("the X server has no DAMAGE extension")
        self.damage_event = base.value
        self.maps = 0
        self.damage_times = []
        self.buffer = ctypes.create_string_buffer(192)

    def watch(self, window):
        xdamage.XDamageCreate(self.handle, int(window), DAMAGE_REPORT_RAW)
        x11.XSync(self.handle, 0)

    def pump(self, seconds=0.0):
        """Reads what arrived, waiting up to `seconds` for something."""
        fd = x11.XConnectionNumber(self.handle)
        if seconds > 0 and not x11.XPending(self.handle):
            select.select([fd], [], [], seconds)
        while x11.XPending(self.handle):
            x11.XNextEvent(self.handle, self.buffer)
            kind = ctypes.c_int.from_buffer(self.buffer).value & 0x7F
            now = time.monotonic()
            if kind == MAP_NOTIFY:
                self.maps += 1
            elif kind == self.damage_event:
                self.damage_times.append(now)

    def frames(self, start, end):
        """Bursts of damage between two times: one frame each (updates closer than 3 ms)."""
        frames = []
        for t in self.damage_times:
            if start <= t <= end and (not frames or t - frames[-1] > 0.003):
                frames.append(t)
        return frames

    def close(self):
        x11.XCloseDisplay(self.handle)


def start_xvfb(size):
    """An Xvfb of its own on a display number it picks itself."""
    read_end, write_end = os.pipe()
    process = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{size[0]}x{size[1]}x24",
                                "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb") as pipe:
        while not number.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                sys.exit("Xvfb did not start")
            number += chunk
    return process, ":" + number.decode().strip()


def cpu_ticks(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def status_of(pid, field):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith(field + ":"):
            return int(line.split()[1])
    return 0


def window_of(display, pid):
    """The game's window once it stays: SDL's renderer may replace the first one it opens."""
    env = dict(os.environ, DISPLAY=display)

    def search():
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "^SHELLDUEL$"],
                               env=env, capture_output=True, text=True).stdout.split()
        return found[-1] if len(found) == 1 else None

    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        first = search()
        time.sleep(0.3)
        if first is not None and search() == first:
            return first
    sys.exit("the game's window did not appear")


def window_box(display, window):
    out = subprocess.run(["xdotool", "getwindowgeometry", window], env=dict(os.environ, DISPLAY=display),
                         capture_output=True, text=True).stdout
    position = size = None
    for line in out.splitlines():
        if "Position:" in line:
            position = [int(v) for v in line.split()[1].split(",")]
        if "Geometry:" in line:
            size = [int(v) for v in line.split()[-1].split("x")]
    return position + size


def picture_box(box):
    """The 4:3 picture in a window box (x, y, width, height)."""
    x, y, width, height = box
    w, h = (width, width * 3 // 4) if width * 3 <= height * 4 else (height * 4 // 3, height)
    return x + (width - w) // 2, y + (height - h) // 2, w, h


def cell_rect(picture, row, column, count=1, lines=8):
    """The screen rectangle of `count` cells of the 40-column screen, the top `lines` lines."""
    x, y, w, h = picture
    left = x + column * 8 * w // 320
    right = x + (column + count) * 8 * w // 320
    top = y + row * 8 * h // 200
    bottom = y + (row * 8 + lines) * h // 200
    return left, top, right - left, bottom - top


def lit(data):
    """Whether any pixel of 32-bit image data is not black (the fourth byte of each is unused)."""
    return any(data[channel::4].strip(b"\0") for channel in range(3))


class Game:
    def __init__(self, program, display, renderer, options=()):
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
        self.started = time.monotonic()
        self.process = subprocess.Popen([program, "--time", "12:00:07", "--renderer", renderer, *options], env=env,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.pid = self.process.pid

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


def start_up(program, display, renderer):
    """Exec to the first question's picture, windows mapped, memory at the first question."""
    events = Events(display)
    connection = Connection(display)
    screen_w, screen_h = 1920, 1080
    # The window opens 960x720 in the middle of the desktop: its first text row is known before.
    picture = (screen_w - 960) // 2, (screen_h - 720) // 2, 960, 720
    rect = cell_rect(picture, *QUESTION)
    game = Game(program, display, renderer)
    try:
        while not lit(connection.pixels(*rect)):
            if game.process.poll() is not None:
                sys.exit("the game ended at start-up")
            events.pump(0.0005)
        shown = time.monotonic() - game.started
        events.pump(1.0)
        time.sleep(0.5)
        events.pump()
        return {"start-up ms": shown * 1000, "windows mapped": events.maps,
                "memory MiB": status_of(game.pid, "VmHWM") / 1024, "threads": status_of(game.pid, "Threads")}
    finally:
        game.stop()
        connection.close()
        events.close()


def key_latency(program, display, renderer):
    connection = Connection(display)
    game = Game(program, display, renderer)
    try:
        window = window_of(display, game.pid)
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=dict(os.environ, DISPLAY=display))
        picture = picture_box(window_box(display, window))
        question = cell_rect(picture, *QUESTION)
        while not lit(connection.pixels(*question)):
            time.sleep(0.01)
        time.sleep(0.3)
        # The top six lines of the cell after the question: the cursor never draws there.
        cell = cell_rect(picture, QUESTION[0], QUESTION[1] + QUESTION[2], lines=6)
        latencies = []
        for press in range(10):
            before = lit(connection.pixels(*cell))
            pressed = connection.key("1" if press % 2 == 0 else "BackSpace")
            while lit(connection.pixels(*cell)) == before:
                if time.monotonic() - pressed > 2:
                    sys.exit("a key press did not show")
            latencies.append((time.monotonic() - pressed) * 1000)
            time.sleep(0.15)
        return {"key to picture ms": statistics.median(latencies)}
    finally:
        game.stop()
        connection.close()


def flights(program, display, renderer, fullscreen):
    """Frames a second and CPU while the shells of SHOTS fly, in the window or fullscreen."""
    events = Events(display)
    connection = Connection(display)
    game = Game(program, display, renderer, ["--fullscreen"] if fullscreen else [])
    env = dict(os.environ, DISPLAY=display)
    try:
        window = window_of(display, game.pid)
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env)
        time.sleep(1.0)
        box = window_box(display, window)
        picture = picture_box(box)
        events.watch(window)
        for answer in ANSWERS:
            subprocess.run(["xdotool", "type", "--delay", "20", answer], env=env)
            connection.key("Return")
            time.sleep(0.6)
        time.sleep(1.5)
        rates, counts = [], []
        cpu_ticks_in_flight, seconds_in_flight = 0, 0.0
        for shot in SHOTS:
            subprocess.run(["xdotool", "type", "--delay", "20", shot], env=env)
            events.pump(0.3)
            ticks = []
            start = connection.key("Return")
            deadline = start + 8
            while time.monotonic() < deadline:
                ticks.append((time.monotonic(), cpu_ticks(game.pid)))
                events.pump(0.02)
                recent = [t for t in events.damage_times if t > start]
                if recent and time.monotonic() - recent[-1] > 1.0:
                    break
            frames = events.frames(start, time.monotonic())
            # The flight: the longest run of frames less than 50 ms apart.
            best, run = [], []
            for t in frames:
                run = run + [t] if run and t - run[-1] < 0.05 else [t]
                if len(run) > len(best):
                    best = run
            if len(best) < 10:
                continue
            first, last = best[0], best[-1]
            before = max((c for t, c in ticks if t <= first), default=ticks[0][1])
            after = min((c for t, c in ticks if t >= last), default=ticks[-1][1])
            rates.append((len(best) - 1) / (last - first))
            cpu_ticks_in_flight += after - before
            seconds_in_flight += last - first
            counts.append(len(best))
        if not rates:
            sys.exit("no flight was seen")
        return {"picture": "%dx%d" % picture[2:], "frames a flight": statistics.median(counts),
                "frames/s": statistics.median(rates),
                "CPU %": cpu_ticks_in_flight / os.sysconf("SC_CLK_TCK") / seconds_in_flight * 100}
    finally:
        game.stop()
        connection.close()
        events.close()


def median_of(runs, measure):
    results = [measure() for _ in range(runs)]
    merged = {}
    for key in results[0]:
        values = [r[key] for r in results]
        merged[key] = statistics.median(values) if not isinstance(values[0], str) else values[0]
        merged[key + " runs"] = values
    return merged


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program", nargs="?", default="build/shellduel")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--renderers", default="plain,accelerated")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    for tool in ("Xvfb", "xdotool", "evilwm"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is not installed")
    renderers = args.renderers.split(",")
    results = {r: {} for r in renderers}
    servers = []
    try:
        hd, hd_display = start_xvfb((1920, 1080))
        servers.append(hd)
        for renderer in renderers:
            results[renderer].update(median_of(args.runs, lambda: start_up(program, hd_display, renderer)))
            results[renderer].update(median_of(args.runs, lambda: key_latency(program, hd_display, renderer)))
            window = median_of(args.runs, lambda: flights(program, hd_display, renderer, False))
            results[renderer].update({"window " + k: v for k, v in window.items()})
        manager = subprocess.Popen(["evilwm", "-fn", "fixed"], env=dict(os.environ, DISPLAY=hd_display),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        servers.append(manager)
        time.sleep(0.5)
        for renderer in renderers:
            full = median_of(args.runs, lambda: flights(program, hd_display, renderer, True))
            results[renderer].update({"fullscreen " + k: v for k, v in full.items()})
        uhd, uhd_display = start_xvfb((3840, 2160))
        servers.append(uhd)
        manager = subprocess.Popen(["evilwm", "-fn", "fixed"], env=dict(os.environ, DISPLAY=uhd_display),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        servers.append(manager)
        time.sleep(0.5)
        for renderer in renderers:
            full = median_of(args.runs, lambda: flights(program, uhd_display, renderer, True))
            results[renderer].update({"4k fullscreen " + k: v for k, v in full.items()})
    finally:
        for server in reversed(servers):
            server.terminate()
            server.wait(timeout=10)
    keys = [k for k in results[renderers[0]] if not k.endswith(" runs")]
    print("%-32s" % "median of %d" % args.runs + "".join("%-14s" % r for r in renderers))
    for key in keys:
        row = "%-32s" % key
        for r in renderers:
            value = results[r].get(key)
            row += "%-14s" % (("%.1f" % value) if isinstance(value, float) else value)
        print(row)
    for key in keys:
        print("  %s runs: %s" % (key, "; ".join(
            "%s %s" % (r, ", ".join(("%.1f" % v) if isinstance(v, float) else str(v)
                                    for v in results[r][key + " runs"])) for r in renderers)))


if __name__ == "__main__":
    main()
