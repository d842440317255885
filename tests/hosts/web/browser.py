"""Headless Chromium on 127.0.0.1, driven through its DevTools protocol, and a static file server.

Used by the page tests and tools/measure_page.py. Needs Debian's chromium and python3-websocket
(run with /usr/bin/python3, for which Debian installs the latter).
"""

import base64
import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import urllib.request

import websocket

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools"))
from page_server import PageHandler  # noqa: E402

CHROMIUM = "/usr/bin/chromium"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(what, predicate, timeout=20.0, interval=0.02):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(interval)


def run_checks(checks, browser, server, scratch):
    """Runs each (name, check) in turn, one line for each; then closes the browser and the server
    and removes the scratch folder. Returns the exit status: 1 when any check failed."""
    width = max(len(name) for name, _ in checks)
    failed = 0
    try:
        for name, run in checks:
            started = time.monotonic()
            try:
                run()
                print("ok   %-*s %5.1f s" % (width, name, time.monotonic() - started))
            except Failure as failure:
                failed += 1
                print("FAIL %-*s %s" % (width, name, failure))
            except Exception:  # a fault of the check itself fails it, and the others still run
                failed += 1
                print("FAIL %-*s %s" % (width, name, traceback.format_exc()))
    finally:
        browser.close()
        server.close()
        shutil.rmtree(scratch, ignore_errors=True)
    return 1 if failed else 0


class StaticServer:
    """Serves a folder on 127.0.0.1 at a free port, from a thread of its own, as tools/serve-page.py does."""

    def __init__(self, folder):
        handler = functools.partial(PageHandler, directory=folder)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.address = "http://127.0.0.1:%d/" % self.server.server_address[1]

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Connection:
    """One DevTools websocket: commands by number, events kept until asked for."""

    def __init__(self, url):
        self.socket = websocket.create_connection(url, timeout=60, suppress_origin=True)
        self.next_id = 0
        self.events = []

    def send(self, method, **params):
        self.next_id += 1
        number = self.next_id
        self.socket.send(json.dumps({"id": number, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == number:
                if "error" in message:
                    raise Failure("%s failed: %s" % (method, message["error"]))
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)
                if message["method"] == "Page.javascriptDialogOpening" and message["params"]["type"] == "beforeunload":
                    # Leaving a running game asks first; the checks leave it.
                    self.next_id += 1
                    self.socket.send(json.dumps({"id": self.next_id, "method": "Page.handleJavaScriptDialog",
                                                 "params": {"accept": True}}))

    def close(self):
        self.socket.close()


# The keys as the DevTools protocol types them: name, code and Windows key code.
SPECIAL_KEYS = {
    "Enter": ("Enter", 13, "\r"),
    "Backspace": ("Backspace", 8, None),
    "CapsLock": ("CapsLock", 20, None),
}


class Browser:
    """A fresh headless Chromium with one page, its profile in a scratch folder."""

    def __init__(self, width=1024, height=768, extra_arguments=()):
        check(os.path.exists(CHROMIUM), "Debian's chromium is not installed")
        self.profile = tempfile.mkdtemp(prefix="shellduel-chromium-")
        self.downloads = os.path.join(self.profile, "downloads")
        os.mkdir(self.downloads)
        arguments = [
            CHROMIUM, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--disable-default-apps", "--disable-extensions", "--no-default-browser-check",
            "--disable-dev-shm-usage", "--autoplay-policy=no-user-gesture-required",
            "--user-data-dir=" + self.profile, "--remote-debugging-address=127.0.0.1",
            "--remote-debugging-port=0", "--window-size=%d,%d" % (width, height), *extra_arguments, "about:blank",
        ]
        if os.geteuid() == 0:
            arguments.insert(1, "--no-sandbox")  # Chromium's sandbox refuses to run as root
        self.errors = open(os.path.join(self.profile, "stderr"), "w+b")
        # Chromium's own scratch files go inside the profile, which close() removes.
        self.process = subprocess.Popen(arguments, stdout=subprocess.DEVNULL, stderr=self.errors,
                                        env=dict(os.environ, TMPDIR=self.profile))
        port_file = os.path.join(self.profile, "DevToolsActivePort")

        def port_written():
            if self.process.poll() is not None:
                self.errors.seek(0)
                raise Failure("Chromium ended at once: " + self.errors.read().decode(errors="replace")[-2000:])
            return os.path.exists(port_file) and open(port_file).read().count("\n") >= 1

        wait_for("Chromium's DevTools port", port_written)
        port = int(open(port_file).read().split("\n")[0])
        self.devtools = "http://127.0.0.1:%d" % port
        version = json.load(urllib.request.urlopen(self.devtools + "/json/version"))
        self.browser = Connection(version["webSocketDebuggerUrl"])
        self.browser.send("Browser.setDownloadBehavior", behavior="allow", downloadPath=self.downloads,
                          eventsEnabled=True)
        pages = [t for t in json.load(urllib.request.urlopen(self.devtools + "/json/list")) if t["type"] == "page"]
        check(pages, "Chromium opened no page")
        self.page = Connection(pages[0]["webSocketDebuggerUrl"])
        self.page.send("Page.enable")
        self.page.send("Runtime.enable")

    def close(self):
        for connection in (getattr(self, "page", None), getattr(self, "browser", None)):
            if connection:
                try:
                    connection.close()
                except Exception:
                    pass
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.errors.close()
        # Chromium's helper processes may still write a file or two into the profile as they end.
        for _ in range(40):
            shutil.rmtree(self.profile, ignore_errors=True)
            time.sleep(0.05)
            if not os.path.exists(self.profile):
                break

    # ---- the page ----

    def evaluate(self, expression):
        result = self.page.send("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise Failure("the page failed at %s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def open(self, url, first_frame=True):
        """Navigates and waits for the page's script, and unless told otherwise the game's first frame."""
        self.page.send("Page.navigate", url=url)
        wait_for("the page's script" + (" and the game's first frame" if first_frame else ""),
                 lambda: self.evaluate("typeof shellduelPage !== 'undefined' && document.readyState === 'complete'"
                                       + (" && shellduelPage.state().frames > 0" if first_frame else "")))

    def state(self):
        return self.evaluate("shellduelPage.state()")

    def wait_idle(self, timeout=60.0):
        """Until the game waits at a prompt with every key taken, or has ended."""
        return wait_for("the game to wait for keys",
                        lambda: (lambda s: s if s["waiting"] or (s["ended"] and s["keys"] == 0) else None)(self.state()),
                        timeout=timeout)

    def key(self, name):
        code, virtual, text = SPECIAL_KEYS[name]
        down = {"type": "keyDown", "key": name, "code": code, "windowsVirtualKeyCode": virtual}
        if text:
            down.update(type="keyDown", text=text, unmodifiedText=text)
        else:
            down["type"] = "rawKeyDown"
        self.page.send("Input.dispatchKeyEvent", **down)
        self.page.send("Input.dispatchKeyEvent", type="keyUp", key=name, code=code, windowsVirtualKeyCode=virtual)

    def type_text(self, text):
        for character in text:
            self.page.send("Input.dispatchKeyEvent", type="keyDown", key=character, text=character,
                           unmodifiedText=character)
            self.page.send("Input.dispatchKeyEvent", type="keyUp", key=character)

    def type_line(self, text):
        """Types a line key by key, then Enter, and waits until the game wants more."""
        self.type_text(text)
        self.key("Enter")
        return self.wait_idle()

    def text_dump(self):
        return self.evaluate("shellduelPage.textDump()")

    def canvas_rgba(self):
        """The width, height and RGBA bytes of the canvas the page draws the screen on at its own size."""
        value = self.evaluate("""(() => {
            const canvas = shellduelPage.frame;
            const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
            let text = '';
            for (let i = 0; i < data.length; i += 0x8000) {
                text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
            }
            return [canvas.width, canvas.height, btoa(text)];
        })()""")
        return value[0], value[1], base64.b64decode(value[2])

    def set_hidden(self, hidden):
        """The page told it is out of sight, or in sight again, as a browser tells it when its tab is."""
        self.evaluate(("Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => 'hidden'});"
                       if hidden else "delete document.visibilityState;")
                      + "document.dispatchEvent(new Event('visibilitychange')); 0")

    def read_file(self, path):
        """A file of the game's own file system, as bytes."""
        text = self.evaluate("(() => { const b = Module.FS.readFile(%s); let t = '';"
                             " for (const c of b) t += String.fromCharCode(c); return btoa(t); })()" % json.dumps(path))
        return base64.b64decode(text)
