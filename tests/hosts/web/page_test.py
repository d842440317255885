#!/usr/bin/python3
"""The game's web page in headless Chromium against the native headless program, key for key.

Usage: page_test.py SHELLDUEL PAGE_FOLDER REPLAYS_FOLDER

Serves PAGE_FOLDER on 127.0.0.1, types whole games into the page one key at a time and runs the
same keys through SHELLDUEL --headless: the text grid, the canvas's pixels and the game log must
be the same. Also a second run by Play again, a pause while hidden, typing corrections, the 80-column screen, a computer game with the page kept
responsive and its downloaded record replayed natively, and the page's 4:3 shape when resized.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, Failure, StaticServer, check, run_checks, wait_for  # noqa: E402
import page_controls_checks as controls  # noqa: E402

LOG = "/game.log"
RECORD = "/shellduel-record.txt"  # the page's own record, as page.js names it
# Characters typed beyond ASCII, as a game record writes their codes of the PC character set.
PC_CODES = {"\u00e9": "\\x82", "\u263a": "\\x01"}
# The longest time the page may go without running its timers while the computer plays.
LONGEST_TIMER_GAP_MS = 100


def read_png_rgb(path):
    """The width, height and RGB bytes of an 8-bit RGB or RGBA PNG without interlacing."""
    data = open(path, "rb").read()
    check(data[:8] == b"\x89PNG\r\n\x1a\n", path + " is no PNG")
    at, chunks, width, height, kind = 8, [], 0, 0, 0
    while at < len(data):
        length, name = struct.unpack(">I4s", data[at : at + 8])
        body = data[at + 8 : at + 8 + length]
        if name == b"IHDR":
            width, height, depth, kind, _, _, interlace = struct.unpack(">IIBBBBB", body)
            check(depth == 8 and kind in (2, 6) and interlace == 0, "unexpected PNG format")
        elif name == b"IDAT":
            chunks.append(body)
        at += 12 + length
    channels = 3 if kind == 2 else 4
    raw = zlib.decompress(b"".join(chunks))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1) : (y + 1) * (stride + 1)]
        kind_of_filter, row = line[0], bytearray(line[1:])
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind_of_filter == 1:
                row[i] = (row[i] + left) & 0xFF
            elif kind_of_filter == 2:
                row[i] = (row[i] + up) & 0xFF
            elif kind_of_filter == 3:
                row[i] = (row[i] + (left + up) // 2) & 0xFF
            elif kind_of_filter == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                row[i] = (row[i] + predictor) & 0xFF
        rows.append(bytes(row))
        previous = row
    pixels = b"".join(rows)
    if channels == 4:
        pixels = b"".join(pixels[i : i + 3] for i in range(0, len(pixels), 4))
    return width, height, pixels


class Native:
    """The native program, headless, in a scratch folder."""

    def __init__(self, binary, folder):
        self.binary, self.folder = binary, folder
        self.runs = 0

    def run(self, lines=None, *options, status=0):
        self.runs += 1
        base = os.path.join(self.folder, "native%d" % self.runs)
        files = {"log": base + ".log", "dump": base + ".txt", "png": base + ".png"}
        command = [self.binary, "--headless", "--log", files["log"], "--text-dump", files["dump"],
                   "--screenshot", files["png"], *options]
        if lines is not None:
            with open(base + ".keys", "w", encoding="utf-8") as keys:
                keys.write("".join(line + "\n" for line in lines))
            command += ["--keys", base + ".keys"]
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        check(done.returncode == status, "the native run ended with status %d: %s" % (
            done.returncode, done.stderr.decode(errors="replace")))
        width, height, rgb = read_png_rgb(files["png"])
        return {"log": open(files["log"], "rb").read(), "dump": open(files["dump"], encoding="utf-8").read(),
                "width": width, "height": height, "rgb": rgb}


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b))


def compare_with_native(browser, native, what):
    """The page's text grid, canvas and game log against a native run's."""
    dump = browser.text_dump()
    if dump != native["dump"]:
        raise Failure("%s: the text grids differ\n--- page\n%s\n--- native\n%s" % (what, dump, native["dump"]))
    width, height, rgba = browser.canvas_rgba()
    check((width, height) == (native["width"], native["height"]),
          "%s: the canvas is %dx%d, the screenshot %dx%d" % (what, width, height, native["width"], native["height"]))
    rgb = b"".join(rgba[i : i + 3] for i in range(0, len(rgba), 4))
    if rgb != native["rgb"]:
        at = first_difference(rgb, native["rgb"]) // 3
        raise Failure("%s: the canvas differs from the screenshot first at x=%d y=%d: %s against %s" % (
            what, at % width, at // width, tuple(rgb[3 * at : 3 * at + 3]), tuple(native["rgb"][3 * at : 3 * at + 3])))
    log = browser.read_file(LOG)
    if log != native["log"]:
        at = first_difference(log, native["log"])
        raise Failure("%s: the game logs differ first at byte %d: page ...%s... native ...%s..." % (
            what, at, log[max(0, at - 60) : at + 20].decode(errors="replace"),
            native["log"][max(0, at - 60) : at + 20].decode(errors="replace")))


def case_lines(replays, name):
    with open(os.path.join(replays, name, "keys.txt"), encoding="utf-8") as keys:
        lines = keys.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    with open(os.path.join(replays, name, "time.txt")) as time_file:
        return lines, time_file.read().strip()


def whole_game(browser, server, native, replays, name):
    """A recorded game typed into the page gives what the native program gives."""
    lines, time_of_day = case_lines(replays, name)
    browser.open(server.address + "index.html?time=%s&log=%s" % (time_of_day, LOG))
    browser.wait_idle()
    for line in lines:
        browser.type_line(line)
    # A game whose last answer is N has ended; otherwise both wait at the same prompt, where the
    # native run's keys ran out.
    check(browser.state()["ended"] == (lines[-1] == "N"), name + ": the page's game did not end as its keys do")
    compare_with_native(browser, native.run(lines, "--time", time_of_day), name)


def play_again(browser, server, native, replays):
    """Play again after the end: a second run, at the page's clock, whose log is a native run's."""
    lines, time_of_day = case_lines(replays, "direct_hit")
    check(lines[-1] == "N", "direct_hit no longer ends with N")
    browser.open(server.address + "index.html?time=%s&log=%s" % (time_of_day, LOG))
    browser.wait_idle()
    again = "document.getElementById('again-button')"
    check(browser.evaluate(again + ".hidden"), "Play again is offered while the game runs")
    for line in lines:
        browser.type_line(line)
    check(browser.state()["ended"], "direct_hit did not end the page's game")
    check(not browser.evaluate(again + ".hidden"), "Play again is not offered at the end")
    browser.evaluate(again + ".click()")
    browser.wait_idle()
    state = browser.state()
    check(not state["ended"] and state["frames"] > 0, "Play again started no new run: %s" % state)
    check(browser.evaluate(again + ".hidden"), "Play again is still offered in the new run")
    second_time = browser.evaluate("shellduelPage.battleTime()")
    check(second_time != time_of_day, "the new battle kept the old one's time of day")
    check(("time=" + second_time.replace(":", "%3A")) in browser.evaluate("document.getElementById('share-link').value"),
          "the battle's link does not name the new battle's time of day")
    # The second run from its own first key, with the same keys, as a native run at its time.
    for line in lines:
        browser.type_line(line)
    # The second run's own record and log. A battle at another time of day may well be the same
    # battle (the seed is the sum of the seconds' two digits), so its log may match the first run's
    # to the byte; the record names the run's time of day.
    check(("\ntime %s\n" % second_time).encode() in browser.read_file(RECORD),
          "the second run's record does not name its own time of day")
    compare_with_native(browser, native.run(lines, "--time", second_time), "play again")
    # Once more, with its end shown again.
    check(browser.state()["ended"] == browser.evaluate("!" + again + ".hidden"),
          "Play again is not offered exactly when the second run has ended")


def paused_while_hidden(browser, server, native, replays):
    """A local game holds still while its page is hidden, says so, and goes on where it was."""
    lines, time_of_day = case_lines(replays, "direct_hit")
    shot = next(number for number, line in enumerate(lines) if "," in line)
    browser.open(server.address + "index.html?time=%s&log=%s" % (time_of_day, LOG))
    browser.wait_idle()
    for line in lines[:shot]:
        browser.type_line(line)
    # Hidden as the first shot sets off.
    browser.type_text(lines[shot])
    browser.key("Enter")
    browser.set_hidden(True)
    held = browser.state()["frames"]
    note = "document.getElementById('note').textContent"
    check("paused" in browser.evaluate(note), "the page does not say its game is paused: %r" % browser.evaluate(note))
    time.sleep(0.6)
    check(browser.state()["frames"] == held, "the hidden page's game went on from frame %d to %d" % (
        held, browser.state()["frames"]))
    browser.set_hidden(False)
    browser.wait_idle()
    check(browser.state()["frames"] > held + 10, "the shot did not fly on once the page was shown")
    check(browser.evaluate(note) == "", "the note still says %r once the page is shown" % browser.evaluate(note))
    for line in lines[shot + 1 :]:
        browser.type_line(line)
    compare_with_native(browser, native.run(lines, "--time", time_of_day), "paused while hidden")


def typing_corrections(browser, server, native, replays):
    """Backspace, Caps Lock, letters of either case, accents and Ctrl+M type what the rule says they do."""
    lines, time_of_day = case_lines(replays, "direct_hit")
    check(lines[2] == "N" and lines[-1] == "N", "direct_hit no longer answers N to the wind and to AGAIN?")
    browser.open(server.address + "index.html?time=%s&log=%s" % (time_of_day, LOG))
    browser.wait_idle()
    typed = []
    for line in lines[:-1]:
        # Every line with a wrong character rubbed out, and the wind answer in lower case: the
        # game holds Caps Lock on, so a plain letter key types a capital.
        browser.type_text("9")
        browser.key("Backspace")
        # Characters beyond ASCII that the PC character set has, typed into the shots.
        if "," in line:
            line = line.replace(",", "\u00e9,") + "\u263a"
        browser.type_text(line.lower())
        # Ctrl+M switches the sound and types nothing.
        browser.page.send("Input.dispatchKeyEvent", type="rawKeyDown", key="m", code="KeyM",
                          windowsVirtualKeyCode=77, modifiers=2)
        browser.page.send("Input.dispatchKeyEvent", type="keyUp", key="m", code="KeyM", modifiers=2)
        browser.type_line("")
        typed.append(line)
    # Caps Lock off: the last answer is a small n, which is no N, and a third battle begins.
    browser.key("CapsLock")
    browser.type_line("n")
    typed.append("n")
    state = browser.state()
    check(not state["ended"], "a small n ended the game")
    presses = len(typed) - 1  # one Ctrl+M a line but the last
    check(state["muted"] == (presses % 2 == 1), "Ctrl+M, pressed %d times, left the sound %s" % (
        presses, "off" if state["muted"] else "on"))
    # The lines as the game should have taken them, played back natively from a record of them,
    # which types its codes as they are (a headless keys file would put the last n under Caps Lock).
    record = os.path.join(native.folder, "corrections.record")
    with open(record, "w", encoding="ascii") as out:
        out.write("shellduel-record 1\ntime %s\n" % time_of_day)
        for number, line in enumerate(typed):
            out.write("%d %s\n" % (number, "".join(PC_CODES.get(c, c) for c in line)))
    compare_with_native(browser, native.run(None, "--replay", record), "typing corrections")


def refusal_on_80_columns(browser, server, native):
    """The monochrome refusal: the 80-column text screen, 640 pixels wide."""
    browser.open(server.address + "index.html?monochrome&time=08:15:00&log=" + LOG)
    wait_for("the refusal to end the game", lambda: browser.state()["ended"])
    # No log is written before the refusal, so the log is left out of this comparison.
    reference = native.run([], "--monochrome", "--time", "08:15:00", status=1)  # the program refuses
    check(all(len(row) == 80 for row in browser.text_dump().split("\n")[:25]), "the text rows are not 80 columns")
    dump = browser.text_dump()
    check(dump == reference["dump"], "the refusal's text differs:\n%s" % dump)
    width, height, rgba = browser.canvas_rgba()
    check((width, height) == (640, 200), "the 80-column canvas is %dx%d" % (width, height))
    rgb = b"".join(rgba[i : i + 3] for i in range(0, len(rgba), 4))
    check(rgb == reference["rgb"], "the refusal's canvas differs from the screenshot")


def bad_option(browser, server):
    """An option the command line refuses is named on the page, and no game starts."""
    browser.open(server.address + "index.html?skill=9", first_frame=False)
    wait_for("the refusal of --skill 9", lambda: "--skill" in browser.evaluate(
        "document.getElementById('message').textContent"))
    time.sleep(0.3)
    check(browser.state()["frames"] == 0, "a game started with --skill 9")


def opening_tunes(browser, server, native):
    """The tunes the page hands to its audio thread are the native recording's, sample for sample."""
    lines = ["0", "", "N"]
    browser.open(server.address + "index.html?time=12:00:09")
    browser.wait_idle()
    browser.evaluate("""window.heard = []; window.pagePlay = shellduelPage.play;
        shellduelPage.play = (samples) => { heard.push(Array.from(samples)); pagePlay(samples); }; 0""")
    for line in lines:
        browser.type_line(line)
    # The page renders as far ahead as its buffer has room for: four seconds.
    wait_for("the tunes' first seconds", lambda: browser.state()["sound"]["posted"] >= 3 * 48000)
    heard = browser.evaluate("heard.flat()")
    wav = os.path.join(native.folder, "tunes.wav")
    native.run(lines, "--time", "12:00:09", "--wav", wav)
    data = open(wav, "rb").read()
    check(data[:4] == b"RIFF" and data[36:40] == b"data", "unexpected WAV layout")
    recorded = struct.unpack("<%dh" % (len(data[44:]) // 2), data[44 : 44 + len(data[44:]) // 2 * 2])
    check(len(recorded) >= len(heard), "the native recording is shorter than the page's sound")
    if list(recorded[: len(heard)]) != heard:
        at = first_difference(heard, recorded)
        raise Failure("the page's sound differs from the recording first at sample %d: %s against %s" % (
            at, heard[at : at + 4], list(recorded[at : at + 4])))
    check(any(heard), "the page's sound is all silence")


def computer_game(browser, server, native):
    """Two computer sides: the page keeps running its timers, the log is native's, the record replays."""
    time_of_day = "09:41:12"
    browser.open(server.address + "index.html?computer=both&skill=5,4&time=%s&log=%s" % (time_of_day, LOG))
    browser.wait_idle()
    # A timer every 10 ms notes the longest gap between two of its runs.
    browser.evaluate("""window.timerGaps = {longest: 0, last: performance.now(), runs: 0};
        setInterval(() => { const now = performance.now();
            timerGaps.longest = Math.max(timerGaps.longest, now - timerGaps.last);
            timerGaps.last = now; timerGaps.runs += 1; }, 10);""")
    lines = ["1", "", "N"]
    for line in lines:
        browser.type_text(line)
        browser.key("Enter")
        time.sleep(0.05)
    started = time.monotonic()
    browser.wait_idle(timeout=90)
    played = time.monotonic() - started
    gaps = browser.evaluate("timerGaps")
    check(played > 1.0 and gaps["runs"] > 50, "the computers played no battle (%.1f s)" % played)
    check(gaps["longest"] <= LONGEST_TIMER_GAP_MS,
          "the page's timers waited %.0f ms while the computers played" % gaps["longest"])
    print("     the longest wait of the page's timers while the computers played: %.0f ms" % gaps["longest"])
    sound = browser.state()["sound"]
    check(sound and sound["ready"] and sound["posted"] > 0 and sound["played"] > 0,
          "the tunes were not handed to the audio thread and played: %s" % sound)
    browser.type_line("N")
    check(browser.state()["ended"], "N did not end the computer game")
    lines.append("N")
    compare_with_native(browser, native.run(lines, "--time", time_of_day, "--computer", "both", "--skill", "5,4"),
                        "computer game")

    # The record, downloaded as a player would, replays natively to the same log.
    for name in os.listdir(browser.downloads):
        os.remove(os.path.join(browser.downloads, name))
    browser.evaluate("document.getElementById('record').click()")
    record = wait_for("the downloaded record", lambda: (lambda names: names and not names[0].endswith(".crdownload")
                                                         and os.path.join(browser.downloads, names[0]))(
                                                             os.listdir(browser.downloads)))
    check(open(record, "rb").read().startswith(b"shellduel-record 1\ntime " + time_of_day.encode()),
          "the downloaded record does not begin with its header and time")
    replayed = native.run(None, "--replay", record)
    check(replayed["log"] == browser.read_file(LOG), "the downloaded record replays natively to another log")


def keeps_its_shape(browser, server):
    """Resized, the screen keeps the monitor's 4:3 shape, as wide as the page or as high as it allows."""
    browser.open(server.address + "index.html?time=10:00:00")
    browser.wait_idle()
    for line in ["1", "", "N"]:
        browser.type_line(line)  # the battlefield, in four colours
    for width, height in ((800, 1000), (1600, 700), (500, 380)):
        browser.page.send("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1,
                          mobile=False)
        box = browser.evaluate("""(() => { const r = document.getElementById('screen').getBoundingClientRect();
            return {left: r.left, right: r.right, top: r.top, bottom: r.bottom,
                    page: document.documentElement.clientWidth, high: innerHeight}; })()""")
        shown_width, shown_height = box["right"] - box["left"], box["bottom"] - box["top"]
        check(abs(shown_width / shown_height - 4 / 3) < 0.01,
              "at %dx%d the screen is %.1fx%.1f, not 4:3" % (width, height, shown_width, shown_height))
        fills_width = abs(shown_width - box["page"]) < 1
        fills_height = abs(box["bottom"] - box["high"]) < 1 and abs(box["left"] - (box["page"] - box["right"])) < 1
        check(fills_width or fills_height,
              "at %dx%d the screen neither fills the width nor the height: %s" % (width, height, box))
        check(box["bottom"] <= box["high"] + 0.5, "at %dx%d the screen reaches below the window" % (width, height))
        # Where the frame has a pixel amid eight of its colour, the page shows that colour unblended.
        shown = wait_for("the resized picture", lambda: browser.evaluate("""(() => {
            const frame = shellduelPage.frame, page = document.getElementById('screen');
            const box = page.getBoundingClientRect();
            if (page.width !== Math.round(box.width * devicePixelRatio)) return null;
            const f = frame.getContext('2d').getImageData(0, 0, frame.width, frame.height).data;
            const p = page.getContext('2d').getImageData(0, 0, page.width, page.height).data;
            const at = (x, y) => f[4 * (y * frame.width + x)] * 65536 + f[4 * (y * frame.width + x) + 1] * 256
                                 + f[4 * (y * frame.width + x) + 2];
            let looked = 0, wrong = 0;
            for (let y = 1; y < frame.height - 1; y += 3) for (let x = 1; x < frame.width - 1; x += 3) {
                const c = at(x, y);
                let even = true;
                for (let dy = -1; dy <= 1; ++dy) for (let dx = -1; dx <= 1; ++dx) even = even && at(x + dx, y + dy) === c;
                if (!even) continue;
                const px = Math.floor((x + 0.5) * page.width / frame.width);
                const py = Math.floor((y + 0.5) * page.height / frame.height);
                const i = 4 * (py * page.width + px);
                looked += 1;
                wrong += p[i] * 65536 + p[i + 1] * 256 + p[i + 2] === c ? 0 : 1;
            }
            return {looked, wrong};
        })()"""))
        check(shown["looked"] > 1000 and shown["wrong"] == 0,
              "at %dx%d the page does not show the frame's colours: %s" % (width, height, shown))
    browser.page.send("Emulation.clearDeviceMetricsOverride")
    # Square pixels when asked for: 8:5.
    browser.open(server.address + "index.html?no-aspect&time=10:00:00")
    box = browser.evaluate("(() => { const r = document.getElementById('screen').getBoundingClientRect();"
                           " return [r.width, r.height]; })()")
    check(abs(box[0] / box[1] - 8 / 5) < 0.01, "with no-aspect the screen is %.1fx%.1f, not 8:5" % tuple(box))


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    binary, page_folder, replays = sys.argv[1:]
    scratch = tempfile.mkdtemp(prefix="shellduel-page-test-")
    server = StaticServer(page_folder)
    browser = Browser(extra_arguments=["--host-resolver-rules=MAP %s 127.0.0.1" % controls.PLAIN_HTTP_NAME])
    native = Native(binary, scratch)
    checks = [
        ("whole game: direct_hit", lambda: whole_game(browser, server, native, replays, "direct_hit")),
        ("whole game: varying_wind", lambda: whole_game(browser, server, native, replays, "varying_wind")),
        ("play again", lambda: play_again(browser, server, native, replays)),
        ("paused while hidden", lambda: paused_while_hidden(browser, server, native, replays)),
        ("typing corrections", lambda: typing_corrections(browser, server, native, replays)),
        ("refusal on 80 columns", lambda: refusal_on_80_columns(browser, server, native)),
        ("bad option on the page", lambda: bad_option(browser, server)),
        ("opening tunes", lambda: opening_tunes(browser, server, native)),
        ("computer game and its record", lambda: computer_game(browser, server, native)),
        ("4:3 when resized", lambda: keeps_its_shape(browser, server)),
        ("keypad game at 390x844, read aloud",
         lambda: controls.keypad_game(browser, server, native, case_lines, replays)),
        ("refusals name their options", lambda: controls.refusals(browser, server)),
        ("the battle's link", lambda: controls.battle_link(browser, server)),
        ("the choice of game", lambda: controls.choice_of_game(browser, server)),
        ("cursor, paste, help, leaving", lambda: controls.cursor_paste_help(browser, server)),
        ("sound on plain http", lambda: controls.plain_http_sound(browser, server)),
        ("served gzipped, icons, offline", lambda: controls.served_and_offline(browser, page_folder)),
        ("a record watched in the page",
         lambda: controls.record_watched(browser, server, native, page_folder, case_lines, replays)),
    ]
    return run_checks(checks, browser, server, scratch)


if __name__ == "__main__":
    sys.exit(main())
