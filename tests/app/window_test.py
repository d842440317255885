#!/usr/bin/env python3
"""The real program in a window on a virtual X display: typing, the picture, fullscreen, closing.

Usage: window_test.py SHELLDUEL FONT.psf.gz

Starts its own Xvfb on a free display. Exits 77 (skipped) only when Xvfb is not installed.
"""

import ctypes
import gzip
import os
import resource
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
FIXED_TIME = "12:00:07"
# The answers that lead from the first question to the first shot: a blue background, the
# instructions read, a steady wind.
ANSWERS = ["1", "", "N"]
WINDOW_SIZE = (960, 720)
DESKTOP = (1280, 1024)
# The colour graphics adapter's colours that a battle shows: blue background, palette 1.
BLUE, CYAN, MAGENTA, WHITE, BLACK = (0x00, 0x00, 0xAA), (0x55, 0xFF, 0xFF), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0xFF), (0, 0, 0)
LIGHT_GREY = (0xAA, 0xAA, 0xAA)
WM_DELETE_TIMEOUT = 5.0


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(what, predicate, timeout=10.0, interval=0.1):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(interval)


# ---- pictures -------------------------------------------------------------------------------


class Picture:
    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return (self.rgb[i], self.rgb[i + 1], self.rgb[i + 2])


def read_ppm(data):
    # P6 with one header line per field as ImageMagick writes it; comments are not expected.
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at : at + 1].isspace():
            at += 1
        start = at
        while not data[at : at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    check(fields[0] == b"P6" and fields[3] == b"255", "unexpected picture format")
    width, height = int(fields[1]), int(fields[2])
    return Picture(width, height, data[at + 1 : at + 1 + width * height * 3])


def convert_to_picture(args):
    result = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
    check(result.returncode == 0, "cannot read picture: " + result.stderr.decode(errors="replace"))
    return read_ppm(result.stdout)


def grab_root(display):
    env = dict(os.environ, DISPLAY=display)
    result = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, check=False)
    check(result.returncode == 0, "cannot grab the screen: " + result.stderr.decode(errors="replace"))
    return read_ppm(result.stdout)


def non_black_box(picture):
    """The smallest rectangle holding every pixel that is not black: the picture in its bars."""
    width, height, rgb = picture.width, picture.height, picture.rgb
    rows = [y for y in range(height) if rgb[y * width * 3 : (y + 1) * width * 3].strip(b"\0")]
    if not rows:
        return None
    left, right = width, -1
    for y in (rows[0], (rows[0] + rows[-1]) // 2, rows[-1]):
        line = rgb[y * width * 3 : (y + 1) * width * 3]
        stripped = line.lstrip(b"\0")
        left = min(left, (len(line) - len(stripped)) // 3)
        right = max(right, (len(line.rstrip(b"\0")) + 2) // 3 - 1)
    return (left, rows[0], right - left + 1, rows[-1] - rows[0] + 1)


def sample_screen(picture, box, screen_width):
    """The colour at the centre of every pixel of the emulated screen, as shown in the box."""
    x0, y0, w, h = box
    columns = [x0 + int((x + 0.5) * w / screen_width) for x in range(screen_width)]
    samples = []
    for y in range(200):
        row = y0 + int((y + 0.5) * h / 200)
        samples.append([picture.at(x, row) for x in columns])
    return samples


def screen_picture(samples):
    """The samples of an emulated screen as a picture of its own size."""
    rgb = bytes(channel for line in samples for colour in line for channel in colour)
    return Picture(len(samples[0]), len(samples), rgb)


def close_colour(a, b):
    return all(abs(p - q) <= 2 for p, q in zip(a, b))


CURSOR_LINES = (6, 7)  # the blinking cursor is the two lowest lines of its cell


def mismatches(samples, reference):
    """Pixels that differ, not counting the blinking cursor: a difference wholly within the lowest
    two lines of one cell, all in one colour."""
    differing = [(x, y) for y in range(200) for x in range(reference.width)
                 if not close_colour(samples[y][x], reference.at(x, y))]
    cells = {(x // 8, y // 8) for x, y in differing}
    if (len(cells) == 1 and all(y % 8 in CURSOR_LINES for _, y in differing)
            and len({samples[y][x] for x, y in differing}) == 1):
        return 0
    return len(differing)


# ---- text on the screen ---------------------------------------------------------------------


def load_glyphs(font_path):
    """The 8×8 glyph of each character of a PSF1 console font with a Unicode table."""
    data = gzip.open(font_path).read()
    check(data[0:2] == b"\x36\x04", "not a PSF1 font")
    mode, height = data[2], data[3]
    count = 512 if mode & 1 else 256
    check(height == 8 and mode & 2, "expected an 8-pixel font with a Unicode table")
    table = data[4 + count * height :]
    glyphs = {}
    at = 0
    for index in range(count):
        in_sequence = False
        while True:
            value = table[at] | table[at + 1] << 8
            at += 2
            if value == 0xFFFF:
                break
            if value == 0xFFFE:
                in_sequence = True
            elif not in_sequence:
                glyphs.setdefault(chr(value), data[4 + index * height : 4 + (index + 1) * height])
    return glyphs


def find_text(samples, glyphs, text, ink):
    """(row, column) of the text's top-left cell on the 8×8 grid, or None."""
    columns = len(samples[0]) // 8

    def cell_shows(row, column, character):
        glyph = glyphs[character]
        for y in range(8):
            line = samples[row * 8 + y]
            for x in range(8):
                lit = bool(glyph[y] & (0x80 >> x))
                if close_colour(line[column * 8 + x], ink) != lit:
                    return False
        return True

    for row in range(25):
        for column in range(columns - len(text) + 1):
            if all(cell_shows(row, column + i, c) for i, c in enumerate(text)):
                return (row, column)
    return None


# ---- the X display --------------------------------------------------------------------------


def last_words(stream):
    """What a helper program wrote to its standard error, read back from its temporary file."""
    stream.seek(0)
    return stream.read().decode(errors="replace").strip() or "nothing on standard error"


def start_xvfb():
    read_end, write_end = os.pipe()
    errors = tempfile.TemporaryFile()
    process = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % DESKTOP, "-nolisten", "tcp",
         "-noreset"], pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=errors)
    os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb") as pipe:
        while not number.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                process.wait()
                raise Failure("Xvfb did not start (status %s): %s" % (process.returncode, last_words(errors)))
            number += chunk
    return process, ":" + number.decode().strip()


def start_window_manager(display):
    """evilwm with the "fixed" font, which every X server has built in: its default font is an
    alias that only the optional bitmap font packages provide, and without it evilwm exits."""
    errors = tempfile.TemporaryFile()
    process = subprocess.Popen(["evilwm", "-fn", "fixed"], env=dict(os.environ, DISPLAY=display),
                               stdout=subprocess.DEVNULL, stderr=errors)
    time.sleep(0.5)
    if process.poll() is not None:
        raise Failure("the window manager evilwm did not start (status %d): %s" %
                      (process.returncode, last_words(errors)))
    return process, errors


def check_running(process, errors, name):
    if process.poll() is not None:
        raise Failure("%s ended early (status %d): %s" % (name, process.returncode, last_words(errors)))


def xdotool(display, *args):
    result = subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=display), stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, check=False)
    return result


def find_window(display, pid):
    """The game's window once it stays: SDL may replace its first window when the renderer starts."""

    def search():
        result = xdotool(display, "search", "--all", "--pid", str(pid), "--name", "^SHELLDUEL$")
        shown = [w for w in result.stdout.split() if window_box(display, w)] if result.returncode == 0 else []
        return shown[-1] if len(shown) == 1 else None

    def settled():
        first = search()
        if first is None:
            return None
        time.sleep(0.3)
        return first if search() == first else None

    try:
        return wait_for("the window", settled)
    except Failure:
        result = xdotool(display, "search", "--all", "--pid", str(pid), "--name", "^SHELLDUEL$")
        raise Failure("no window settled; windows: %s" % [(w, window_box(display, w)) for w in result.stdout.split()])


def window_box(display, window):
    """(x, y, width, height) of the window on the desktop, or None when there is none."""
    result = xdotool(display, "getwindowgeometry", window)
    if result.returncode != 0:
        return None
    position = size = None
    for line in result.stdout.splitlines():
        if "Position:" in line:
            position = tuple(int(v) for v in line.split()[1].split(","))
        if "Geometry:" in line:
            size = tuple(int(v) for v in line.split()[-1].split("x"))
    return position + size if position and size else None


def window_size(display, window):
    box = window_box(display, window)
    return box[2:] if box else None


def send_close_request(display, window):
    """What a window manager sends when the close button is clicked: WM_DELETE_WINDOW."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    connection = x11.XOpenDisplay(display.encode())
    check(connection, "cannot open the display to close the window")
    event = Event()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = int(window)
    event.xclient.message_type = x11.XInternAtom(connection, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(connection, int(window), 0, 0, ctypes.byref(event))
    x11.XFlush(connection)
    x11.XCloseDisplay(connection)


# ---- the program ----------------------------------------------------------------------------


def cpu_seconds(stat_path):
    with open(stat_path) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def desktop_environment(display):
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
    if "ASAN_OPTIONS" in env:
        # The desktop libraries SDL loads (D-Bus, X input methods) keep allocations past the end of
        # the program, some in libraries already unloaded; memory errors are still fatal.
        env["ASAN_OPTIONS"] += ":detect_leaks=0"
    return env


def default_sigint():
    # A program started from a script inherits an ignored interrupt; a terminal's would not be.
    signal.signal(signal.SIGINT, signal.SIG_DFL)


def small_disk(largest_file):
    """Stands for a disk that fills up: files larger than this fail to grow, as on a full disk."""
    def limit():
        default_sigint()
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (largest_file, largest_file))
    return limit


class Game:
    def __init__(self, binary, display, folder, *options, audio="dummy", preexec=default_sigint, config=None,
                 home=None, unset=(), environment=None):
        self.display = display
        self.stderr_path = os.path.join(folder, "stderr-%d.txt" % time.monotonic_ns())
        env = desktop_environment(display)
        env["SDL_AUDIODRIVER"] = audio
        # Settings of its own, kept from one run to the next only when a test hands the same folder.
        env["XDG_CONFIG_HOME"] = config or tempfile.mkdtemp(dir=folder)
        # A home of its own too: F12 saves there when no pictures folder is named.
        env["HOME"] = home or folder
        for name in unset:
            env.pop(name, None)
        env.update(environment or {})
        with open(self.stderr_path, "w") as stderr:
            self.process = subprocess.Popen([binary, "--time", FIXED_TIME, *options], cwd=folder, env=env,
                                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=stderr,
                                            preexec_fn=preexec)
        self.window = find_window(display, self.process.pid)
        xdotool(display, "windowfocus", "--sync", self.window)

    def stderr(self):
        with open(self.stderr_path) as f:
            return f.read()

    def type(self, text, delay=30):
        check(xdotool(self.display, "type", "--delay", str(delay), text).returncode == 0, "xdotool type failed")

    def key(self, *keys, delay=30):
        check(xdotool(self.display, "key", "--delay", str(delay), *keys).returncode == 0, "xdotool key failed")

    def picture(self):
        return grab_root(self.display)

    def ended(self, timeout):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def answer_keys(lines):
    """The keys that type the lines, each then Enter; letters in lower case."""
    names = {",": "comma", ".": "period", "-": "minus", " ": "space"}
    return [name for line in lines for name in [names.get(c, c.lower()) for c in line] + ["Return"]]


def headless_reference(binary, folder, answers):
    keys = os.path.join(folder, "keys.txt")
    with open(keys, "w") as f:
        f.write("".join(line + "\n" for line in answers))
    shot = os.path.join(folder, "reference.png")
    result = subprocess.run([binary, "--headless", "--keys", keys, "--time", FIXED_TIME, "--screenshot", shot],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, check=False)
    check(result.returncode == 0, "the headless reference run failed: " + result.stderr)
    return convert_to_picture(["convert", shot, "-depth", "8", "ppm:-"])


def screen_in_window(game, screen_width, find_box=False):
    """The emulated screen as the window shows it, sampled in the frame: the whole window while it
    has the frame's shape, or with find_box the non-black part of the desktop."""
    picture = game.picture()
    box = non_black_box(picture) if find_box else window_box(game.display, game.window)
    check(box is not None, "the window shows nothing")
    return box, sample_screen(picture, box, screen_width)


def cells_blank(samples, row, column, count, lines=range(8)):
    return all(close_colour(samples[row * 8 + y][(column + i) * 8 + x], BLACK)
               for i in range(count) for y in lines for x in range(8))


def cursor_state(samples, row, column, ink, paper):
    """True when the cell shows the lit cursor, False when it is blank, None for anything else."""
    lines = [[samples[row * 8 + y][column * 8 + x] for x in range(8)] for y in range(8)]
    if not all(close_colour(c, paper) for y in range(6) for c in lines[y]):
        return None
    cursor = [c for y in CURSOR_LINES for c in lines[y]]
    if all(close_colour(c, ink) for c in cursor):
        return True
    if all(close_colour(c, paper) for c in cursor):
        return False
    return None


def check_cursor_blinks(game, screen_width, row, column, ink, paper, where):
    """The cursor in the cell blinks: lit and dark pictures both within a second, nothing else."""
    seen = []
    deadline = time.monotonic() + 1.5
    while time.monotonic() < deadline and not (True in seen and False in seen):
        seen.append(cursor_state(screen_in_window(game, screen_width)[1], row, column, ink, paper))
    check(None not in seen, "the cursor's cell %s shows something else: %s" % (where, seen))
    check(True in seen and False in seen, "the cursor %s does not blink: %s" % (where, seen))


def no_graphics_library(pid):
    with open("/proc/%d/maps" % pid) as f:
        libraries = {line.split()[-1] for line in f if ".so" in line}
    return sorted(name for name in libraries
                  if any(part in os.path.basename(name) for part in ("libGL", "libEGL", "LLVM", "_dri")))


def frame_in(width, height):
    """The largest 4:3 frame in an area."""
    return (width, width * 3 // 4) if width * 3 <= height * 4 else (height * 4 // 3, height)


def check_shape(box, expected_width, expected_height):
    _, _, width, height = box
    check(abs(width - expected_width) <= 1 and abs(height - expected_height) <= 1,
          "picture box %dx%d, expected %dx%d" % (width, height, expected_width, expected_height))
    check(abs(width * 3 - height * 4) <= 4, "picture box %dx%d is not 4:3" % (width, height))


def opponent_gone_from_the_room(binary, display, folder, glyphs):
    """A game in a relay's room, in the window: when the relay says the opponent's connection is
    gone, the window says it waits for them to come back, and keeps saying so until they are back.
    The relay is a hand-made one that opens the room and plays the friend."""
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from websocket_peer import accept, listen

    waiting = "waiting for the opponent to come back"
    listener, port = listen()
    game = Game(binary, display, folder, "--room", "NEW", "--relay", "ws://127.0.0.1:%d" % port)
    relay = None
    try:
        relay = accept(listener)
        relay.send("room ABCDEF " + "A" * 22)
        relay.send("hello shellduel 1 join")
        game.key(*answer_keys(ANSWERS))
        relay.receive_until("line 3 ")

        def shows(text):
            return find_text(screen_in_window(game, 320)[1], glyphs, text, BLACK)

        check(shows(waiting) is None, "the window waits for a return before anyone left")
        relay.send("gone")
        wait_for("the window to say it waits for the opponent", lambda: shows(waiting), timeout=5.0)
        # Held, where the window's other notes go after two seconds.
        time.sleep(2.5)
        check(shows(waiting), "the window stopped saying it waits for the opponent while they were gone")
        relay.send("back")
        wait_for("the window to say the opponent is back", lambda: shows("the opponent is back"), timeout=5.0)
        check(shows(waiting) is None, "the window still says it waits for an opponent who is back")
    finally:
        if relay is not None:
            relay.sock.close()
        listener.close()
        game.kill()


# ---- the checks -----------------------------------------------------------------------------


def typing_and_battle(binary, display, folder, glyphs):
    reference = headless_reference(binary, folder, ANSWERS)
    game = Game(binary, display, folder)
    try:
        check(window_size(display, game.window) == WINDOW_SIZE,
              "window opened at %s, expected %s" % (window_size(display, game.window), WINDOW_SIZE))

        # The first question stands on the 40-column text screen, light grey on black.
        typed = "12,3Abc"

        def shows(text, ink):
            return find_text(screen_in_window(game, 320)[1], glyphs, text, ink)

        question = "A 0=MONOCROME  1=COLOR"
        wait_for("the first question", lambda: shows(question, LIGHT_GREY))
        check(no_graphics_library(game.process.pid) == [],
              "the window loaded %s" % no_graphics_library(game.process.pid))
        # The cursor blinks where the answer will go.
        check_cursor_blinks(game, 320, 0, len(question), LIGHT_GREY, BLACK, "at the first question")
        check(shows(typed, LIGHT_GREY) is None, "the typed text is there before it was typed")
        # Caps Lock is on in the game: a plain letter types a capital, Shift a small one. The Caps Lock
        # key switches the game's Caps Lock although the desktop's own turns on with it.
        game.type("12,3a")
        game.key("shift+b", "Caps_Lock", "c", "Caps_Lock")
        # Shortcuts type nothing; each says what it did over the picture for about two seconds.
        game.key("ctrl+m")
        wait_for("the note of Ctrl+M", lambda: shows("SOUND OFF", BLACK))
        game.key("F12")
        wait_for("the note of F12", lambda: shows("SAVED shellduel-", BLACK))
        noted = time.monotonic()
        row, column = wait_for("the typed text", lambda: shows(typed, LIGHT_GREY))
        time.sleep(max(0.0, noted + 1.5 - time.monotonic()))
        check(shows("SAVED shellduel-", BLACK), "the note of F12 went before its time")
        wait_for("the note of F12 to go", lambda: not shows("SAVED shellduel-", BLACK), timeout=1.5)
        typed_screen = screen_in_window(game, 320)[1]
        check(cells_blank(typed_screen, row, column + len(typed), 1, lines=range(6)) and
              cells_blank(typed_screen, row, column + len(typed) + 1, 3), "something was typed after the text")

        stderr = game.stderr()
        check("sound off" in stderr, "Ctrl+M did not switch the sound off: " + stderr)
        shots = [name for name in os.listdir(folder) if name.startswith("shellduel-") and name.endswith(".png")]
        check(len(shots) == 1, "F12 saved %s" % shots)
        check(os.path.join(folder, shots[0]) in stderr, "F12 did not print the screenshot's path: " + stderr)
        # The screenshot is the picture as the window shows it: 4:3, the window's own size here.
        saved = convert_to_picture(["convert", os.path.join(folder, shots[0]), "-depth", "8", "ppm:-"])
        check((saved.width, saved.height) == WINDOW_SIZE, "the screenshot is %dx%d" % (saved.width, saved.height))
        check(mismatches(typed_screen, screen_picture(sample_screen(saved, (0, 0, saved.width, saved.height), 320)))
              == 0, "the screenshot differs from the window")
        x, y, width, height = window_box(display, game.window)
        window = game.picture()
        differing = [(dx, dy) for dy in range(height) for dx in range(width)
                     if not close_colour(saved.at(dx, dy), window.at(x + dx, y + dy))]
        cells = {(dx * 320 // width // 8, dy * 200 // height // 8) for dx, dy in differing}
        check(len(cells) <= 1, "the screenshot differs from the window's own pixels in %d cells" % len(cells))

        # Backspace erases every typed character.
        game.key(*["BackSpace"] * len(typed))
        wait_for("the typed text to go",
                 lambda: cells_blank(screen_in_window(game, 320)[1], row, column, len(typed), lines=range(6)))
        # F1 shows the window's keys until the next key, which types nothing.
        game.key("F1")
        wait_for("the keys of the window", lambda: shows("F12             SAVE A PICTURE", BLACK))
        check(shows("TYPE THE ANGLE, A COMMA, THE SPEED", BLACK), "F1 does not say how to play")
        game.key("7")
        wait_for("the keys of the window to go", lambda: not shows("KEYS OF THE WINDOW", BLACK))
        time.sleep(0.2)
        check(cells_blank(screen_in_window(game, 320)[1], row, column, 1, lines=range(6)),
              "the key that hid the keys of the window was typed")

        # Answer the questions as the headless run did: the battle must look exactly alike.
        # Letters are typed in lower case: the game's Caps Lock makes them capitals. They come as
        # fast as a paste: keys less than a few milliseconds apart, which X11 takes for repeats,
        # and every Enter must still end its line.
        game.key(*answer_keys(ANSWERS), delay=0)

        def matches_reference():
            box, samples = screen_in_window(game, reference.width, find_box=True)
            return (box, samples) if mismatches(samples, reference) == 0 else None

        try:
            box, samples = wait_for("the battle picture", matches_reference)
        except Failure:
            box, samples = screen_in_window(game, reference.width, find_box=True)
            raise Failure("the window differs from the headless picture in %d pixels" %
                          mismatches(samples, reference))
        check_shape(box, *WINDOW_SIZE)
        colours = {c for line in samples for c in line}
        for name, colour in (("blue", BLUE), ("cyan", CYAN), ("white", WHITE)):
            check(any(close_colour(c, colour) for c in colours), "no %s on the battlefield" % name)
        check(all(any(close_colour(c, p) for p in (BLUE, CYAN, MAGENTA, WHITE)) for c in colours),
              "colours outside the palette: %s" % sorted(colours))

        # The typed answer to the first shot shows in white on the battlefield, the cursor after it.
        game.type("45,6")
        shot_row, shot_column = wait_for("the typed shot",
                                         lambda: find_text(screen_in_window(game, 320)[1], glyphs, "45,6", WHITE))
        check_cursor_blinks(game, 320, shot_row, shot_column + 4, WHITE, BLUE, "at the panel")

        # Waiting at a prompt costs next to nothing: the game's thread sleeps in its wait for events,
        # and the whole program, sound thread included, stays below 2% of a core. A sanitizer build
        # renders sound several times slower, so there only the game's thread is held to it.
        seconds = 5.0
        pid = game.process.pid
        before = (cpu_seconds("/proc/%d/stat" % pid), cpu_seconds("/proc/%d/task/%d/stat" % (pid, pid)))
        time.sleep(seconds)
        after = (cpu_seconds("/proc/%d/stat" % pid), cpu_seconds("/proc/%d/task/%d/stat" % (pid, pid)))
        whole, waiting = ((a - b) / seconds * 100 for a, b in zip(after, before))
        print("CPU while waiting at a prompt: %.2f%% of one core, %.2f%% in the game's thread" % (whole, waiting))
        check(waiting < 2.0, "the game's thread uses %.1f%% of a core while waiting for a key" % waiting)
        sanitized = "ASAN_OPTIONS" in os.environ
        check(sanitized or whole < 2.0, "the game uses %.1f%% of a core while waiting for a key" % whole)

        # A note stands below the panel, which it leaves whole: the headings, the men and the wind.
        game.key("ctrl+m")
        note_row, _ = wait_for("the note of Ctrl+M in battle",
                               lambda: find_text(screen_in_window(game, 320)[1], glyphs, "SOUND ON", BLACK))
        check(note_row >= 3, "the note stands on row %d, over the panel" % (note_row + 1))
        panel = sample_screen(game.picture(), box, reference.width)
        check(all(close_colour(panel[y][x], reference.at(x, y)) for y in range(16) for x in range(reference.width)),
              "the note covers the panel's numbers")

        # Fullscreen needs a window manager that grants it, as every desktop has.
        window_manager, manager_errors = start_window_manager(display)
        try:
            xdotool(display, "windowfocus", "--sync", game.window)
            for toggle in (["F11"], ["alt+Return"]):
                game.key(*toggle)
                try:
                    wait_for("fullscreen after %s" % toggle[0], lambda: window_size(display, game.window) == DESKTOP)
                except Failure:
                    check_running(window_manager, manager_errors, "the window manager evilwm")
                    raise
                frame = frame_in(*DESKTOP)
                wait_for("the fullscreen picture", lambda: non_black_box(game.picture())[2:] == frame)
                box, samples = screen_in_window(game, reference.width, find_box=True)
                check_shape(box, *frame)
                check(find_text(samples, glyphs, "45,6", WHITE), "the fullscreen picture lost the typed shot")
                game.key(*toggle)
                wait_for("the window after %s" % toggle[0], lambda: window_size(display, game.window) == WINDOW_SIZE)
            check(game.process.poll() is None, "the game ended while switching fullscreen")

            # --fullscreen starts that way.
            fullscreen = Game(binary, display, folder, "--fullscreen")
            try:
                wait_for("the game to start fullscreen", lambda: window_size(display, fullscreen.window) == DESKTOP)
                interrupt_game(fullscreen)
            finally:
                fullscreen.kill()

            # Closing the window ends the game at once, with status 0.
            send_close_request(display, game.window)
            status = game.ended(WM_DELETE_TIMEOUT)
            check(status is not None, "the game did not end when its window was closed")
            check(status == 0, "closing the window gave status %d: %s" % (status, game.stderr()))
        finally:
            window_manager.terminate()
            window_manager.wait()
    finally:
        game.kill()


def screen_in_frame(game):
    """The emulated screen sampled in the largest 4:3 frame of the window as it really stands."""
    x, y, width, height = window_box(game.display, game.window)
    frame_width, frame_height = frame_in(width, height)
    box = (x + (width - frame_width) // 2, y + (height - frame_height) // 2, frame_width, frame_height)
    return sample_screen(game.picture(), box, 320)


def fullscreen_without_window_manager(binary, display, folder, glyphs):
    """With no window manager to grant fullscreen (a kiosk, a bare X session) the window covers the
    desktop itself, and the picture always fills the window it really has; switching on and off
    changes no kept setting."""
    question = "A 0=MONOCROME  1=COLOR"
    config = tempfile.mkdtemp(dir=folder)
    kept = os.path.join(config, "shellduel", "settings.conf")
    for options in ([], ["--renderer", "accelerated"]):
        game = Game(binary, display, folder, *options, config=config)
        try:
            for size in (DESKTOP, WINDOW_SIZE):
                game.key("F11")
                wait_for("%s after F11 with %s" % (size, options), lambda: window_size(display, game.window) == size)
                wait_for("the question in the frame of %s with %s" % (size, options),
                         lambda: find_text(screen_in_frame(game), glyphs, question, LIGHT_GREY) == (0, 0))
            # The note of the window, longer than a row, shows whole on two rows below the question.
            first = wait_for("the first row of the note",
                             lambda: find_text(screen_in_frame(game), glyphs, "WINDOW: F11 OR ALT+ENTER FOR", BLACK))
            second = find_text(screen_in_frame(game), glyphs, "FULLSCREEN", BLACK)
            check(first[0] >= 1 and second is not None and second[0] == first[0] + 1,
                  "the window's note stands at %s and %s" % (first, second))
            send_close_request(display, game.window)
            status = game.ended(WM_DELETE_TIMEOUT)
            check(status == 0, "closing gave status %s: %s" % (status, game.stderr()))
        finally:
            game.kill()
        check(not os.path.exists(kept), "fullscreen on and off kept:\n" + (open(kept).read() if os.path.exists(kept) else ""))
    # Started fullscreen, and left fullscreen: the window has the size it opens at, and only that
    # fullscreen ended is kept.
    game = Game(binary, display, folder, config=config)
    try:
        game.key("F11")
        wait_for("fullscreen", lambda: window_size(display, game.window) == DESKTOP)
        send_close_request(display, game.window)
        check(game.ended(WM_DELETE_TIMEOUT) == 0, "closing fullscreen failed: " + game.stderr())
    finally:
        game.kill()
    with open(kept) as f:
        lines = {line.split("=")[0].strip(): line.split("=")[1].strip() for line in f if "=" in line and line[0] != "#"}
    check(lines["fullscreen"] == "yes" and lines["scale"] == "auto", "left fullscreen the file holds %s" % lines)
    game = Game(binary, display, folder, config=config)
    try:
        wait_for("the start fullscreen", lambda: window_size(display, game.window) == DESKTOP)
        wait_for("the question in the fullscreen frame",
                 lambda: find_text(screen_in_frame(game), glyphs, question, LIGHT_GREY) == (0, 0))
        game.key("F11")
        wait_for("the window", lambda: window_size(display, game.window) == WINDOW_SIZE)
        wait_for("the question in the window's frame",
                 lambda: find_text(screen_in_frame(game), glyphs, question, LIGHT_GREY) == (0, 0))
        interrupt_game(game)
    finally:
        game.kill()


def interrupt(binary, display, folder, glyphs):
    # The window's options decide its first size; Ctrl+C in the terminal ends each run at once.
    # A scale too large for the desktop (1280x1024 less the room for a frame) opens the largest
    # that fits, saying so.
    for options, size in ((["--scale", "2"], (640, 480)), (["--scale", "2", "--no-aspect"], (640, 400)),
                          (["--no-aspect"], (960, 600)), (["--scale", "16"], (960, 720))):
        game = Game(binary, display, folder, *options)
        try:
            check(window_size(display, game.window) == size,
                  "%s opened %s, expected %s" % (options, window_size(display, game.window), size))
            interrupt_game(game)
            lines = game.stderr().splitlines()
            if "16" in options:
                check(len(lines) == 1 and "scale 3" in lines[0], "--scale 16 said: %s" % lines)
            else:
                check(lines == [], "%s said: %s" % (options, lines))
        finally:
            game.kill()
    # Ctrl+Q ends the game as closing the window does; SDL's renderer shows the same picture.
    game = Game(binary, display, folder, "--renderer", "accelerated")
    try:
        check(window_size(display, game.window) == WINDOW_SIZE, "the accelerated renderer's window is %s" %
              (window_size(display, game.window),))
        wait_for("the first question with the accelerated renderer",
                 lambda: find_text(screen_in_window(game, 320)[1], glyphs, "A 0=MONOCROME  1=COLOR", LIGHT_GREY))
        game.key("ctrl+q")
        status = game.ended(WM_DELETE_TIMEOUT)
        check(status == 0, "Ctrl+Q gave status %s: %s" % (status, game.stderr()))
        # A virtual display has no graphics card: one line says what that costs.
        lines = game.stderr().splitlines()
        check(len(lines) == 1 and "no graphics card draws the accelerated renderer" in lines[0]
              and "--renderer plain" in lines[0], "the accelerated renderer without a graphics card said: %s" % lines)
    finally:
        game.kill()
    # Unless the player asked for SDL's software renderer.
    game = Game(binary, display, folder, "--renderer", "accelerated", environment={"SDL_RENDER_DRIVER": "software"})
    try:
        wait_for("the first question with SDL's software renderer",
                 lambda: find_text(screen_in_window(game, 320)[1], glyphs, "A 0=MONOCROME  1=COLOR", LIGHT_GREY))
        interrupt_game(game)
        check(game.stderr() == "", "SDL's software renderer, asked for, said: " + game.stderr())
    finally:
        game.kill()
    # Without a sound device the game runs on silently after one warning.
    game = Game(binary, display, folder, audio="none-such")
    try:
        time.sleep(0.5)
        check(game.process.poll() is None, "the game ended without a sound device")
        interrupt_game(game)
        lines = game.stderr().splitlines()
        check(len(lines) == 1 and "sound" in lines[0], "without a sound device stderr was: %s" % lines)
    finally:
        game.kill()


def interrupt_game(game):
    game.process.send_signal(signal.SIGINT)
    status = game.ended(WM_DELETE_TIMEOUT)
    check(status is not None, "Ctrl+C did not end the game")
    check(status == 0, "Ctrl+C gave status %d: %s" % (status, game.stderr()))


# A game record as a window run writes it: a milliseconds stamp and the line typed. The first shot
# falls back on its own gun, which ends the battle.
PACED_RECORD = """shellduel-record 1
time 12:00:07
0 1
300 
600 N
900 90,1
1500 N
"""


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def connected(join, port):
    try:
        return join(port)
    except ConnectionRefusedError:
        return None


def lost_opponent_at_own_prompt(binary, display, folder):
    """A network game in the window: the player sits at their own prompt and the opponent is
    killed; the game ends with its message at once, with no key pressed."""
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from websocket_peer import join

    port = free_port()
    game = Game(binary, display, folder, "--host", "127.0.0.1:%d" % port)
    peer = None
    try:
        peer = wait_for("the window game to listen", lambda: connected(join, port))
        peer.send("hello shellduel 1 join")
        game.key(*answer_keys(ANSWERS))
        peer.receive_until("line 3 ")
        # The host fires first at this time of day: its own prompt waits for a key.
        time.sleep(0.5)
        check(game.process.poll() is None, "the window game ended at its own prompt")
        killed_at = time.monotonic()
        peer.vanish()
        wait_for("the window game to say its opponent is lost",
                 lambda: "connection to the opponent was lost" in game.stderr(), timeout=5.0, interval=0.01)
        took = time.monotonic() - killed_at
        print("window: the message %.3f s after its opponent was killed" % took)
        check(took < 1.0, "the window saw its opponent killed only after %.2f s" % took)
        # The reason stays in view until a key is pressed.
        game.key("Return")
        status = game.ended(WM_DELETE_TIMEOUT)
        check(status == 3, "the window game ended with %r, not 3, once its opponent was killed" % status)
    finally:
        if peer is not None:
            peer.sock.close()
        game.kill()


def window_replay(binary, display, folder):
    """A record replayed in the window plays at its own pace and ends as the headless replay does."""
    record = os.path.join(folder, "paced.rec")
    with open(record, "w") as f:
        f.write(PACED_RECORD)
    logs = {}
    for mode in ("headless", "window"):
        logs[mode] = os.path.join(folder, "replay-%s.log" % mode)
        command = [binary, "--replay", record, "--log", logs[mode]]
        if mode == "headless":
            result = subprocess.run(command + ["--headless"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                    text=True, check=False)
            check(result.returncode == 0, "the headless replay failed: " + result.stderr)
            continue
        started = time.monotonic()
        result = subprocess.run(command, env=desktop_environment(display), cwd=folder, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=30,
                                check=False)
        took = time.monotonic() - started
        check(result.returncode == 0, "the window replay gave status %d: %s" % (result.returncode, result.stderr))
        check(took >= 1.5, "the window replay took %.2f s, less than the record's own 1.5 s" % took)
    with open(logs["headless"]) as headless, open(logs["window"]) as window:
        expected, got = headless.read(), window.read()
    check(expected.count('"event":"end"') == 1, "the headless replay's log has no end of a battle")
    check(got == expected, "the window replay's log differs from the headless one")


# A record whose first line comes late enough that the replay can be paused before it.
LATE_RECORD = """shellduel-record 1
time 12:00:07
4000 1
4300 
4600 N
4900 90,1
5500 N
"""


def replay_controls(binary, display, folder):
    """Space pauses a replay in the window and sets it going again; + makes it faster; it still
    ends as the headless replay of the same record does."""
    record = os.path.join(folder, "late.rec")
    with open(record, "w") as f:
        f.write(LATE_RECORD)
    logs = {mode: os.path.join(folder, "controlled-%s.log" % mode) for mode in ("headless", "window")}
    result = subprocess.run([binary, "--replay", record, "--log", logs["headless"], "--headless"],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, check=False)
    check(result.returncode == 0, "the headless replay failed: " + result.stderr)
    with open(os.path.join(folder, "controlled-stderr.txt"), "w") as stderr:
        process = subprocess.Popen([binary, "--replay", record, "--log", logs["window"]], cwd=folder,
                                   env=desktop_environment(display), stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=stderr)
    try:
        window = find_window(display, process.pid)
        xdotool(display, "windowfocus", "--sync", window)
        check(xdotool(display, "key", "space").returncode == 0, "xdotool key failed")
        # Paused, the replay stays where it is long past the record's own five and a half seconds.
        time.sleep(7.0)
        check(process.poll() is None, "the paused replay ended")
        # A new log takes its place at its first whole line: until then there is none to read.
        if os.path.exists(logs["window"]):
            with open(logs["window"]) as log:
                check('"event":"turn"' not in log.read(), "the paused replay went on to the first shot")
        check(xdotool(display, "key", "--delay", "30", "plus", "plus", "plus", "space").returncode == 0,
              "xdotool key failed")
        started = time.monotonic()
        status = process.wait(20)
        took = time.monotonic() - started
        check(status == 0, "the replay gave status %d after it went on" % status)
        check(took < 4.0, "at eight times its speed the rest of the replay took %.2f s" % took)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    with open(logs["headless"]) as headless, open(logs["window"]) as window:
        check(window.read() == headless.read(), "the controlled replay's log differs from the headless one")


def huge_window(binary, display, folder, glyphs):
    """A window resized far past what can be shown is sized back, and the game goes on."""
    game = Game(binary, display, folder)
    try:
        wait_for("the first question", lambda: find_text(screen_in_window(game, 320)[1], glyphs,
                                                         "A 0=MONOCROME", LIGHT_GREY))
        xdotool(display, "windowsize", game.window, "32767", "32767")
        wait_for("the window to be sized back",
                 lambda: (window_size(display, game.window) or (0, 0))[0] in range(1000, 8193))
        time.sleep(0.5)
        check(game.process.poll() is None, "the game ended at 32767x32767: %s" % game.stderr())
        width, height = window_size(display, game.window)
        check(width <= 8192 and height <= 8192, "the window stayed at %dx%d" % (width, height))
        xdotool(display, "windowsize", game.window, str(WINDOW_SIZE[0]), str(WINDOW_SIZE[1]))
        wait_for("the picture back in the window",
                 lambda: find_text(screen_in_window(game, 320)[1], glyphs, "A 0=MONOCROME", LIGHT_GREY))
        interrupt_game(game)
    finally:
        game.kill()


def tiny_window(binary, display, folder, glyphs):
    """A window made smaller than the picture's smallest size (nothing stops it without a window
    manager) shows the whole picture letterboxed in it, in both ways of presenting."""
    question = "A 0=MONOCROME  1=COLOR"
    for options in ([], ["--renderer", "accelerated"]):
        game = Game(binary, display, folder, *options)
        try:
            wait_for("the first question", lambda: find_text(screen_in_window(game, 320)[1], glyphs, question,
                                                             LIGHT_GREY))
            xdotool(display, "windowsize", game.window, "100", "80")
            wait_for("the tiny window", lambda: window_size(display, game.window) == (100, 80))
            x, y = window_box(display, game.window)[:2]

            def lit():
                # The question's 22 characters of 40 across a 100x75 frame: about 55 columns wide,
                # in the rows of the frame's first text row, under a bar of two rows.
                picture = game.picture()
                return {(px, py) for py in range(80) for px in range(100)
                        if not close_colour(picture.at(x + px, y + py), BLACK)}

            def letterboxed():
                shown = lit()
                return shown if shown and all(2 <= py <= 6 for _, py in shown) and \
                    45 <= max(px for px, _ in shown) <= 60 else None

            try:
                wait_for("the whole picture in the tiny window %s" % options, letterboxed, timeout=5)
            except Failure:
                shown = lit()
                raise Failure("the tiny window %s shows %d pixels in columns up to %s, rows %s" % (
                    options, len(shown), max((px for px, _ in shown), default=None),
                    sorted({py for _, py in shown})))
            interrupt_game(game)
        finally:
            game.kill()


def window_icon(binary, display, folder):
    """The window carries the game's own 48-pixel icon, the menu's, for task bars to show."""
    game = Game(binary, display, folder)
    try:
        # Its values as numbers, not the picture xprop draws of an icon.
        result = subprocess.run(["xprop", "-id", game.window, "-f", "_NET_WM_ICON", "32c", "=$0+\n", "_NET_WM_ICON"],
                                env=dict(os.environ, DISPLAY=display), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                text=True, check=False)
        check(result.returncode == 0 and "=" in result.stdout, "the window has no icon: " + result.stdout.strip())
        values = [int(v, 0) for v in result.stdout.split("=", 1)[1].replace(",", " ").split()]
        check(values[:2] == [48, 48] and len(values) == 2 + 48 * 48, "the window's icon is %s" % values[:2])
        pixels = [v & 0xFFFFFFFF for v in values[2:]]
        icon = os.path.join(os.path.dirname(binary), "packaging", "icons", "48x48", "apps", "shellduel.png")
        if os.path.exists(icon):
            painted = convert_to_picture(["convert", icon, "-depth", "8", "ppm:-"])
            expected = [0xFF000000 | r << 16 | g << 8 | b for y in range(48) for x in range(48)
                        for r, g, b in [painted.at(x, y)]]
            check(pixels == expected, "the window's icon is not the painted one")
        check(len(set(pixels)) >= 3, "the window's icon is nearly blank")
        interrupt_game(game)
    finally:
        game.kill()


def refusal(binary, display, folder, glyphs):
    game = Game(binary, display, folder, "--monochrome")
    try:
        # The refusal stands on the 80-column screen until a key is pressed.
        wait_for("the refusal", lambda: find_text(screen_in_window(game, 640)[1], glyphs, "HOLD IT!", LIGHT_GREY))
        check(game.ended(1.0) is None, "the window did not wait for a key after the refusal")
        check("HOLD IT!" in game.stderr(), "the refusal is not on standard error")
        game.key("Return")
        status = game.ended(WM_DELETE_TIMEOUT)
        check(status == 1, "the refusal ended with status %s" % status)
    finally:
        game.kill()


def failed_picture(binary, display, folder):
    # An F12 picture that cannot be written is said in one line, leaves no file, and the run then
    # ends with status 1.
    with tempfile.TemporaryDirectory(dir=folder) as own:
        game = Game(binary, display, own, preexec=small_disk(64))
        try:
            game.key("F12")
            try:
                wait_for("the failure to be told", lambda: "cannot write the screenshot" in game.stderr())
            except Failure:
                raise Failure("F12 under a full disk: " + game.stderr())
            pictures = [name for name in os.listdir(own) if "shellduel-" in name]
            check(pictures == [], "a failed picture left %s" % pictures)
            send_close_request(display, game.window)
            status = game.ended(WM_DELETE_TIMEOUT)
            check(status == 1, "after a failed picture the window ended with status %s: %s" % (status, game.stderr()))
        finally:
            game.kill()


def no_display(binary, folder):
    env = {k: v for k, v in desktop_environment("").items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["XDG_CONFIG_HOME"] = tempfile.mkdtemp(dir=folder)
    result = subprocess.run([binary], env=env, cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, timeout=20, check=False)
    check(result.returncode == 1, "without a display the status was %d" % result.returncode)
    lines = result.stderr.strip().splitlines()
    check(len(lines) == 1 and "--headless" in lines[0], "without a display stderr was: " + result.stderr)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    binary, font = os.path.abspath(sys.argv[1]), sys.argv[2]
    if shutil.which("Xvfb") is None:
        print("Xvfb is not installed: skipped")
        return SKIPPED
    for tool in ("xdotool", "xprop", "import", "convert", "evilwm"):
        if shutil.which(tool) is None:
            print("%s is missing: run tools/setup.sh" % tool)
            return 1
    glyphs = load_glyphs(font)
    server, display = start_xvfb()
    try:
        with tempfile.TemporaryDirectory() as folder:
            no_display(binary, folder)
            typing_and_battle(binary, display, folder, glyphs)
            interrupt(binary, display, folder, glyphs)
            fullscreen_without_window_manager(binary, display, folder, glyphs)
            refusal(binary, display, folder, glyphs)
            failed_picture(binary, display, folder)
            huge_window(binary, display, folder, glyphs)
            tiny_window(binary, display, folder, glyphs)
            window_icon(binary, display, folder)
            window_replay(binary, display, folder)
            replay_controls(binary, display, folder)
            lost_opponent_at_own_prompt(binary, display, folder)
            opponent_gone_from_the_room(binary, display, folder, glyphs)
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    finally:
        server.terminate()
        server.wait()
    print("window checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
