"""Checks of the page's own controls, run by page_test.py with its browser, server and native runs:
the keypad on a phone-sized touch screen, the screen read aloud, the options' refusals, the link
to a battle, the choice of game, the typing cursor, paste, help, the warning before leaving a
running game, and the sound on a plain-http address.
"""

import gzip
import json
import os
import time
import urllib.request

from browser import StaticServer, check, wait_for

LOG = "/game.log"
# An address that is no secure context: plain http under a name the browser maps to 127.0.0.1.
PLAIN_HTTP_NAME = "shellduel.test"


def accessibility_nodes(browser):
    browser.page.send("Accessibility.enable")
    return browser.page.send("Accessibility.getFullAXTree")["nodes"]


def button_centres(browser, names):
    """The centre of each button of the accessibility tree named as given, in page pixels."""
    browser.page.send("Accessibility.enable")
    root = browser.page.send("DOM.getDocument", depth=0)["root"]["nodeId"]
    centres = {}
    for name in names:
        found = browser.page.send("Accessibility.queryAXTree", nodeId=root, accessibleName=name, role="button")["nodes"]
        shown = [n for n in found if not n.get("ignored")]
        check(len(shown) == 1, "%d buttons are named %r" % (len(shown), name))
        quad = browser.page.send("DOM.getBoxModel", backendNodeId=shown[0]["backendDOMNodeId"])["model"]["content"]
        xs, ys = quad[0::2], quad[1::2]
        centres[name] = ((min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2)
    return centres


def tap(browser, at):
    point = {"x": at[0], "y": at[1], "id": 1}
    browser.page.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=[point])
    browser.page.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])


def box_of(browser, selector):
    return browser.evaluate("(() => { const r = document.querySelector(%s).getBoundingClientRect();"
                            " return {left: r.left, right: r.right, top: r.top, bottom: r.bottom,"
                            " page: document.documentElement.clientWidth, high: innerHeight}; })()"
                            % json.dumps(selector))


def mirrored_lines(browser):
    """The lines of the live region, as the accessibility tree gives them to a screen reader."""
    nodes = accessibility_nodes(browser)
    by_id = {n["nodeId"]: n for n in nodes}
    regions = [n for n in nodes if n.get("role", {}).get("value") == "log"
               and n.get("name", {}).get("value") == "The game's screen"]
    check(len(regions) == 1, "the accessibility tree has %d live regions for the screen" % len(regions))
    live = {p["name"]: p["value"].get("value") for p in regions[0].get("properties", [])}
    check(live.get("live") == "polite", "the screen's region is not live: %s" % live)
    lines = []

    def texts(node):
        if node.get("role", {}).get("value") == "StaticText":
            lines.append(" ".join(node.get("name", {}).get("value", "").split()))
        for child in node.get("childIds", []):
            if child in by_id:
                texts(by_id[child])

    texts(regions[0])
    return lines


def keypad_game(browser, server, native, case_lines, replays):
    """A whole game tapped on the keypad at 390x844 with touch gives the native log byte for byte;
    the keypad is there below the picture, the picture fills the width, and the screen is read
    aloud: the question before a shot, the casualties after it."""
    lines, time_of_day = case_lines(replays, "direct_hit")
    keys = sorted({c for line in lines for c in line} | {"Enter"})
    browser.page.send("Emulation.setDeviceMetricsOverride", width=390, height=844, deviceScaleFactor=1, mobile=True)
    browser.page.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    try:
        browser.open(server.address + "index.html?time=%s&log=%s" % (time_of_day, LOG))
        browser.wait_idle()
        pad, picture = box_of(browser, "#keypad"), box_of(browser, "#screen")
        check(pad["bottom"] - pad["top"] > 100 and pad["top"] >= picture["bottom"] - 0.5,
              "the keypad is not below the picture: keypad %s, picture %s" % (pad, picture))
        check(pad["bottom"] <= pad["high"] + 0.5, "the keypad reaches below the screen: %s" % pad)
        check(abs((picture["right"] - picture["left"]) - picture["page"]) < 1,
              "the picture does not fill the width: %s" % picture)
        centres = button_centres(browser, keys)
        for size in (browser.evaluate("[...document.querySelectorAll('#keypad button')].map(b => "
                                      "{const r = b.getBoundingClientRect(); return [r.width, r.height];})")):
            check(min(size) >= 40, "a key of the keypad is only %.0fx%.0f pixels" % tuple(size))
        for number, line in enumerate(lines):
            for character in line:
                tap(browser, centres[character])
            tap(browser, centres["Enter"])
            browser.wait_idle()
            if number == 3:
                # The first shot hit: its question and its outcome are in the live region.
                wait_for("the screen read aloud", lambda: any(
                    "CASUALTIES" in line for line in mirrored_lines(browser)), timeout=5)
                heard = mirrored_lines(browser)
                check(any(line.startswith("ANGLE,SPEED MEN") for line in heard),
                      "the live region lacks the shot's question: %s" % heard)
                check("CASUALTIES left= 0 right= 100" in heard and "AGAIN?" in heard,
                      "the live region lacks the shot's outcome: %s" % heard)
        check(browser.state()["ended"], "the tapped game did not end")
        reference = native.run(lines, "--time", time_of_day)
        page_log = browser.read_file(LOG)
        check(page_log == reference["log"], "the tapped game's log differs from the native log")
    finally:
        browser.page.send("Emulation.setTouchEmulationEnabled", enabled=False)
        browser.page.send("Emulation.clearDeviceMetricsOverride")


def refusals(browser, server):
    """Each refused option is named, an empty value is refused as a missing one, nothing swallows
    the page's own record, no game starts, and the refusal stays when the record is asked for."""
    cases = [
        ("time", "--time", "empty value"),
        ("log", "--log", "empty value"),
        ("log&time=12:00:00", "--log", "empty value"),
        ("peer-timeout=0", "--peer-timeout", "100"),
        ("skill=9&computer=left", "--skill", "1 to 5"),
        ("record=/x", "--record", "the page keeps"),
    ]
    for query, option, says in cases:
        browser.open(server.address + "index.html?" + query, first_frame=False)
        text = wait_for("the refusal of ?" + query, lambda: browser.evaluate(
            "document.getElementById('message').textContent"), timeout=10)
        check(text.startswith("shellduel: " + option) or text.startswith(option),
              "?%s is refused without naming %s first: %r" % (query, option, text))
        check(says in text and "/shellduel-record.txt" not in text, "?%s: %r" % (query, text))
        time.sleep(0.2)
        check(browser.state()["frames"] == 0, "a game started with ?" + query)
    browser.evaluate("document.getElementById('record').click()")
    check(browser.evaluate("document.getElementById('message').textContent").startswith("--record"),
          "asking for the record replaced the refusal")
    check(browser.evaluate("document.getElementById('note').textContent") == "No game record yet.",
          "asking for a record that is not there says nothing")


def battle_link(browser, server):
    """A battle opened without a time of day gets one; its link names it and opens the same battle."""
    browser.open(server.address + "index.html?log=" + LOG)
    browser.wait_idle()
    for line in ["1", "", "N"]:
        browser.type_line(line)
    first = browser.canvas_rgba()
    link = browser.evaluate("document.getElementById('share-link').value")
    header = browser.read_file("/shellduel-record.txt").split(b"\n")[1].decode()
    check(header.startswith("time ") and ("time=" + header[5:].replace(":", "%3A")) in link,
          "the link %s does not name the record's %s" % (link, header))
    browser.open(link)
    browser.wait_idle()
    for line in ["1", "", "N"]:
        browser.type_line(line)
    check(browser.canvas_rgba() == first, "the battle's link opened another battle")
    check(browser.evaluate("document.getElementById('share-link').value") == link, "the link changed")


def choice_of_game(browser, server):
    """Without options the page asks how to play and starts no game; a choice names itself in the address."""
    browser.open(server.address + "index.html", first_frame=False)
    check(browser.evaluate("!document.getElementById('chooser').hidden"), "the page offers no choice of game")
    time.sleep(0.3)
    check(browser.state()["frames"] == 0, "a game started before the choice")
    browser.evaluate("document.querySelector('input[value=right]').click();"
                     "document.getElementById('choose-skill').value = '5';"
                     "setTimeout(() => document.getElementById('choose-computer').click(), 0)")
    wait_for("the chosen game", lambda: browser.evaluate(
        "location.search !== '' && typeof shellduelPage !== 'undefined' && document.readyState === 'complete'"
        " && shellduelPage.state().frames > 0"))
    query = browser.evaluate("location.search")
    check(query.startswith("?computer=left&skill=5&time="), "choosing the right gun against skill 5 opened %s" % query)


def cursor_paste_help(browser, server):
    """The cursor blinks where the next character goes; paste types the first pasted line; F1 and ?
    show the help, the next key hides it; leaving a running game is asked about first."""
    browser.open(server.address + "index.html?time=10:00:00")
    browser.wait_idle()
    browser.type_text("12")
    browser.wait_idle()

    def cursor_column():
        spot = browser.evaluate("(() => { const c = document.getElementById('cursor');"
                                " const m = document.getElementById('monitor').getBoundingClientRect();"
                                " const r = c.getBoundingClientRect(); return c.hidden ? null :"
                                " [(r.left - m.left) / m.width * 40 + 1, (r.top - m.top) / m.height * 25]; })()")
        check(spot is not None, "no cursor at the prompt")
        return spot

    row_text = browser.text_dump().split("\n")[0].rstrip()
    check(row_text.endswith("12"), "the prompt's row is %r" % row_text)
    column, row = cursor_column()
    check(abs(column - (len(row_text) + 1)) < 0.01 and 0.7 < row < 1.0,
          "the cursor stands at column %.2f, row %.2f, not after %r" % (column, row + 1, row_text))
    lit = set()
    for _ in range(12):
        lit.add(browser.evaluate("getComputedStyle(document.getElementById('cursor')).visibility"))
        time.sleep(0.045)
    check(lit == {"visible", "hidden"}, "the cursor does not blink: %s" % lit)
    browser.key("Backspace")
    browser.key("Backspace")
    browser.evaluate("(() => { const d = new DataTransfer(); d.setData('text/plain', '1\\r\\n99');"
                     " document.dispatchEvent(new ClipboardEvent('paste', {clipboardData: d})); })()")
    browser.wait_idle()
    check(browser.text_dump().split("\n")[0].rstrip().endswith("COLOR1"),
          "paste typed %r" % browser.text_dump().split("\n")[0])
    for opener in ("F1", "?"):
        if opener == "F1":
            browser.page.send("Input.dispatchKeyEvent", type="rawKeyDown", key="F1", code="F1", windowsVirtualKeyCode=112)
            browser.page.send("Input.dispatchKeyEvent", type="keyUp", key="F1", code="F1", windowsVirtualKeyCode=112)
        else:
            browser.type_text("?")
        check(browser.evaluate("!document.getElementById('help').hidden"), opener + " shows no help")
        browser.page.send("Input.dispatchKeyEvent", type="rawKeyDown", key="Escape", code="Escape",
                          windowsVirtualKeyCode=27)
        check(browser.evaluate("document.getElementById('help').hidden"), "Escape left the help shown")
    browser.wait_idle()
    check(browser.text_dump().split("\n")[0].rstrip().endswith("COLOR1"), "the help's keys were typed")
    # Leaving now is asked about; after the game's end it is not.
    browser.page.events.clear()
    browser.open(server.address + "index.html?time=10:00:00")
    asked = [e for e in browser.page.events if e.get("method") == "Page.javascriptDialogOpening"]
    check(asked and asked[0]["params"]["type"] == "beforeunload", "leaving a running game was not asked about")
    browser.open(server.address + "index.html?monochrome&time=08:15:00")
    wait_for("the refusal to end the game", lambda: browser.state()["ended"])
    browser.page.events.clear()
    browser.open(server.address + "index.html?time=10:00:00")
    check(not any(e.get("method") == "Page.javascriptDialogOpening" for e in browser.page.events),
          "leaving an ended game was asked about")


def plain_http_sound(browser, server):
    """On plain http, where the browser has no audio worklets, the sound starts at a key all the same."""
    address = server.address.replace("127.0.0.1", PLAIN_HTTP_NAME)
    browser.open(address + "index.html?time=12:00:09")
    check(not browser.evaluate("isSecureContext"), "the plain-http address is a secure context")
    browser.wait_idle()
    check(browser.state()["sound"] is None, "the sound started before a key")
    browser.type_line("0")
    browser.type_line("")
    browser.type_line("N")
    sound = wait_for("the tunes to play", lambda: (lambda s: s if s and s["played"] > 48000 else None)(
        browser.state()["sound"]), timeout=10)
    check(sound["ready"] and not sound["failed"] and sound["path"] == "script",
          "the plain-http page's sound: %s" % sound)


def served_and_offline(browser, page_folder):
    """The server sends the gzipped copies to a browser that takes gzip and the files as they are
    otherwise; the page has its icons and manifest; after a first visit it opens and plays with
    its server gone."""
    server = StaticServer(page_folder)
    try:
        for name, kind in (("shellduel.wasm", "application/wasm"), ("shellduel.js", "text/javascript"),
                           ("index.html", "text/html")):
            plain = open(os.path.join(page_folder, name), "rb").read()
            for encoding in ("gzip, deflate, br", None):
                request = urllib.request.Request(server.address + name)
                if encoding:
                    request.add_header("Accept-Encoding", encoding)
                with urllib.request.urlopen(request) as answer:
                    body, sent = answer.read(), answer.headers.get("Content-Encoding")
                    check(answer.headers.get("Content-Type", "").startswith(kind),
                          "%s is sent as %s" % (name, answer.headers.get("Content-Type")))
                check(sent == ("gzip" if encoding else None), "%s is sent with encoding %s" % (name, sent))
                check((gzip.decompress(body) if sent else body) == plain, "%s arrives changed" % name)
                if sent:
                    check(len(body) < len(plain) / 2, "%s is sent gzipped in %d of its %d bytes" % (
                        name, len(body), len(plain)))
        browser.open(server.address + "index.html?time=12:00:09")
        manifest = browser.page.send("Page.getAppManifest")
        check(not manifest.get("errors"), "the manifest has errors: %s" % manifest.get("errors"))
        icons = browser.evaluate("""(async () => {
            const sizes = [];
            for (const icon of (await (await fetch('manifest.webmanifest')).json()).icons) {
                const answer = await fetch(icon.src);
                if (icon.sizes === 'any') {
                    sizes.push([icon.sizes, answer.ok && (await answer.text()).includes('<svg') ? 'any' : 'none']);
                    continue;
                }
                const picture = await createImageBitmap(await answer.blob());
                sizes.push([icon.sizes, picture.width + 'x' + picture.height]);
            }
            const favicon = document.querySelector('link[rel=icon]').href;
            return {sizes, favicon: (await fetch(favicon)).ok};
        })()""")
        check(icons["favicon"] and len(icons["sizes"]) >= 2 and all(a == b for a, b in icons["sizes"]),
              "the page's icons: %s" % icons)
        check(any(size in ("256x256", "any") for size, _ in icons["sizes"]), "no icon large enough to install the page")
        wait_for("the page's copy for use offline", lambda: browser.evaluate(
            "navigator.serviceWorker.controller !== null && caches.open('shellduel-page')"
            ".then((c) => c.keys()).then((k) => k.length >= 13)"))
    finally:
        server.close()
    # The server is gone: the page opens from its copy and plays (the browser's own cache is left out).
    browser.page.send("Network.enable")
    browser.page.send("Network.setCacheDisabled", cacheDisabled=True)
    try:
        browser.open(server.address + "index.html?time=12:00:09")
        browser.wait_idle()
        for line in ["0", "", "N"]:
            browser.type_line(line)
    finally:
        browser.page.send("Network.setCacheDisabled", cacheDisabled=False)
        browser.page.send("Network.disable")
    check(browser.text_dump().split("\n")[0].strip().startswith("ANGLE,SPEED"),
          "the page without its server did not reach the battle:\n" + browser.text_dump())


def record_watched(browser, server, native, page_folder, case_lines, replays):
    """A record of this page's own site, named by ?replay=, plays in the page to the native log; one
    from elsewhere is refused by name."""
    browser.open(server.address + "index.html?replay=http://elsewhere.invalid/record.txt", first_frame=False)
    text = wait_for("the refusal of a record from elsewhere",
                    lambda: browser.evaluate("document.getElementById('message').textContent"), timeout=10)
    check(text.startswith("--replay"), "a record from elsewhere is refused as %r" % text)
    check(browser.state()["frames"] == 0, "a record from elsewhere was played")
    lines, time_of_day = case_lines(replays, "direct_hit")
    record = os.path.join(page_folder, "shellduel-check-record.txt")
    try:
        native_run = native.run(lines, "--time", time_of_day, "--record", record)
        browser.open(server.address + "index.html?replay=shellduel-check-record.txt&log=" + LOG)
        fast = replay_paced(browser)
    finally:
        if os.path.exists(record):
            os.remove(record)
    check(browser.read_file(LOG) == native_run["log"], "the record played in the page gives another log")
    played = record_opened(browser, server, native, case_lines, replays)
    print("     the record played in %.1f s as it was played, and in %.1f s eight times as fast" % (played, fast))
    check(fast < played / 2, "eight times as fast, the record took %.1f s against %.1f s" % (fast, played))


def replay_paced(browser):
    """A record watched in the page pauses and goes on at Space, and plays from half to eight
    times as fast at + and -, its note saying so; paused, the picture stays as it is. Returns how
    long it took eight times as fast, in seconds."""
    def note():
        return browser.evaluate("document.getElementById('note').textContent")

    def note_becomes(text):
        wait_for("the note %r (it says %r)" % (text, note()), lambda: note() == text, timeout=10)

    note_becomes("REPLAY X1  SPACE PAUSES  + - SPEED")
    browser.type_text(" ")
    note_becomes("REPLAY PAUSED  SPACE GOES ON")
    check(not browser.state()["ended"], "the record played to its end before it could be paused")
    before = (browser.state()["frames"], browser.text_dump(), browser.canvas_rgba())
    time.sleep(0.5)
    after = (browser.state()["frames"], browser.text_dump(), browser.canvas_rgba())
    check(after[0] == before[0], "a paused replay showed %d pictures" % (after[0] - before[0]))
    check(after[1:] == before[1:], "the picture of a paused replay changed")
    # The speed goes no higher than eight times and no lower than half; - and + are a step each.
    for keys, shown in (("-", "X1/2"), ("-", "X1/2"), ("++++++", "X8"), ("-", "X4"), ("=", "X8")):
        browser.type_text(keys)
        browser.type_text(" ")
        note_becomes("REPLAY %s  SPACE PAUSES  + - SPEED" % shown)
        browser.type_text(" ")
        note_becomes("REPLAY PAUSED  SPACE GOES ON")
    browser.type_text(" ")
    resumed = time.monotonic()
    note_becomes("REPLAY X8  SPACE PAUSES  + - SPEED")
    wait_for("the record to play to its end", lambda: browser.state()["ended"], timeout=60)
    fast = time.monotonic() - resumed
    check(note() == "", "the note still says %r once the replay is over" % note())
    return fast


def record_opened(browser, server, native, case_lines, replays):
    """A record opened by the choice's file picker, or dropped on the page, plays to the screen a
    native replay of it ends on; opened, Play again is not offered. Returns how long the picked
    one took to play, in seconds."""
    lines, time_of_day = case_lines(replays, "direct_hit")
    record = os.path.join(native.folder, "opened.record")
    native.run(lines, "--time", time_of_day, "--record", record)
    reference = native.run(None, "--replay", record)
    with open(record, encoding="ascii") as text:
        record_text = text.read()
    for how in ("picker", "drop"):
        browser.open(server.address + "index.html", first_frame=False)
        check(browser.evaluate("!document.getElementById('chooser').hidden"), "the page offers no choice of game")
        if how == "picker":
            found = browser.page.send("Runtime.evaluate", expression="document.getElementById('choose-record')")
            browser.page.send("DOM.setFileInputFiles", files=[record], objectId=found["result"]["objectId"])
            picked = time.monotonic()
        else:
            browser.evaluate("""(() => { const moved = new DataTransfer();
                moved.items.add(new File([%s], 'opened.record', {type: 'text/plain'}));
                document.getElementById('stage').dispatchEvent(new DragEvent('drop', {dataTransfer: moved, bubbles: true,
                                                                                   cancelable: true})); })()"""
                             % json.dumps(record_text))
        wait_for("the opened record to play to its end (%s)" % how, lambda: browser.state()["ended"], timeout=60)
        if how == "picker":
            played = time.monotonic() - picked
        check(browser.evaluate("document.getElementById('chooser').hidden"), how + ": the choice is still shown")
        check(browser.text_dump() == reference["dump"], "%s: the opened record ends on another screen:\n%s" % (
            how, browser.text_dump()))
        width, height, rgba = browser.canvas_rgba()
        rgb = b"".join(rgba[i : i + 3] for i in range(0, len(rgba), 4))
        check(rgb == reference["rgb"], how + ": the opened record's last picture differs from the native one's")
        check(browser.evaluate("document.getElementById('again-button').hidden"),
              how + ": Play again is offered for an opened record")
    return played
