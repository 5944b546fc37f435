"""A private headless Chromium driven over the DevTools protocol.

The protocol runs on --remote-debugging-pipe (Chromium reads commands on
fd 3 and writes replies and events on fd 4, each a JSON text ended by NUL):
no port to pick or to race other tests for. Python's standard library only.

    with Browser(work_dir) as b:
        b.open("http://127.0.0.1:PORT/")
        b.wait("document.title !== ''")
        title = b.evaluate("document.title")
        b.screenshot("page.png")

Chromium and every process it started are killed when the block ends,
however it ends, and its profile folder is removed.
"""

import base64
import ctypes
import fcntl
import json
import os
import select
import shutil
import signal
import subprocess
import tempfile
import time


class BrowserError(Exception):
    pass


def chromium_path():
    """Debian's chromium; a missing one fails the case, never skips it."""
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    raise BrowserError("chromium is not installed: scripts/install-deps.sh installs it")


_PR_SET_PDEATHSIG = 1


def die_with_parent():
    """In a child before exec: killed when the test ends, however it ends
    (even killed by a time-out, past any finally)."""
    ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


class Browser:
    def __init__(self, log_dir, width=1280, height=800):
        self.log_dir = log_dir
        self.width, self.height = width, height
        self.process = None
        self.profile = None
        self.events = []  # every event seen, in order: (method, params)
        self._next_id = 0
        self._pending = b""
        self._session = None

    # -- life ----------------------------------------------------------

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def start(self):
        binary = chromium_path()
        # In the case's own folder: a run killed outright leaves nothing in /tmp.
        self.profile = tempfile.mkdtemp(prefix="chromium-profile-", dir=self.log_dir)
        to_chrome_r, self._to_chrome = os.pipe()
        self._from_chrome, from_chrome_w = os.pipe()

        def pipes_as_3_and_4():
            # Out of the way first: either end may sit on 3 or 4 already.
            high_r = fcntl.fcntl(to_chrome_r, fcntl.F_DUPFD, 10)
            high_w = fcntl.fcntl(from_chrome_w, fcntl.F_DUPFD, 10)
            os.dup2(high_r, 3)
            os.dup2(high_w, 4)
            die_with_parent()

        args = [binary, "--headless=new", "--no-sandbox", "--disable-gpu", "--remote-debugging-pipe",
                "--user-data-dir=" + self.profile, "--no-first-run", "--no-default-browser-check",
                "--disable-extensions", "--disable-background-networking", "--disable-sync",
                "--hide-scrollbars", "--mute-audio", "--window-size=%d,%d" % (self.width, self.height),
                "about:blank"]
        with open(os.path.join(self.log_dir, "chromium.log"), "ab") as log:
            # A session of its own: the whole group (renderers, zygotes) is
            # killed at the end.
            self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                            preexec_fn=pipes_as_3_and_4, pass_fds=(3, 4), close_fds=True,
                                            start_new_session=True)
        os.close(to_chrome_r)
        os.close(from_chrome_w)
        page = self._first_page()
        attached = self.send("Target.attachToTarget", {"targetId": page, "flatten": True}, browser=True)
        self._session = attached["sessionId"]
        for domain in ("Page.enable", "Runtime.enable", "Log.enable"):
            self.send(domain)
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": self.width, "height": self.height, "deviceScaleFactor": 1, "mobile": False})

    def _first_page(self, timeout=30):
        until = time.monotonic() + timeout
        while time.monotonic() < until:
            targets = self.send("Target.getTargets", browser=True)["targetInfos"]
            pages = [t["targetId"] for t in targets if t["type"] == "page"]
            if pages:
                return pages[0]
            time.sleep(0.05)
        raise BrowserError("chromium opened no page")

    def close(self):
        if self.process and self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        if self.process:
            self.process.wait()
        for fd in ("_to_chrome", "_from_chrome"):
            if getattr(self, fd, None) is not None:
                os.close(getattr(self, fd))
                setattr(self, fd, None)
        if self.profile:
            shutil.rmtree(self.profile, ignore_errors=True)
            self.profile = None

    # -- the protocol --------------------------------------------------

    def send(self, method, params=None, browser=False, timeout=30):
        """One command; its result, or BrowserError with the protocol's error."""
        self._next_id += 1
        mine = self._next_id
        message = {"id": mine, "method": method, "params": params or {}}
        if self._session and not browser:
            message["sessionId"] = self._session
        data = json.dumps(message).encode() + b"\0"
        while data:
            data = data[os.write(self._to_chrome, data):]
        until = time.monotonic() + timeout
        while True:
            reply = self._read(until)
            if reply.get("id") == mine:
                if "error" in reply:
                    raise BrowserError("%s: %s" % (method, reply["error"]))
                return reply.get("result", {})
            if "method" in reply:
                self._event(reply)

    def _event(self, message):
        self.events.append((message["method"], message.get("params", {})))
        # A dialog would stop the page: noted, then dismissed.
        if message["method"] == "Page.javascriptDialogOpening":
            self._next_id += 1
            dismiss = {"id": self._next_id, "method": "Page.handleJavaScriptDialog",
                       "params": {"accept": False}, "sessionId": message.get("sessionId", self._session)}
            os.write(self._to_chrome, json.dumps(dismiss).encode() + b"\0")

    def _read(self, until):
        while b"\0" not in self._pending:
            left = until - time.monotonic()
            if left <= 0:
                raise BrowserError("no answer from chromium in time")
            ready, _, _ = select.select([self._from_chrome], [], [], left)
            if not ready:
                continue
            chunk = os.read(self._from_chrome, 1 << 16)
            if not chunk:
                raise BrowserError("chromium ended (see chromium.log)")
            self._pending += chunk
        text, self._pending = self._pending.split(b"\0", 1)
        return json.loads(text)

    def pump(self, seconds):
        """Takes the events that arrive for a while."""
        until = time.monotonic() + seconds
        try:
            while True:
                message = self._read(until)
                if "method" in message:
                    self._event(message)
        except BrowserError as e:
            if "in time" not in str(e):
                raise

    # -- what a test does ----------------------------------------------

    def open(self, url, timeout=30):
        result = self.send("Page.navigate", {"url": url}, timeout=timeout)
        if result.get("errorText"):
            raise BrowserError("cannot open %s: %s" % (url, result["errorText"]))
        self.wait("document.readyState === 'complete'", timeout)

    def evaluate(self, expression, timeout=30):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True}, timeout=timeout)
        if "exceptionDetails" in result:
            raise BrowserError("%s: %s" % (expression, result["exceptionDetails"].get("exception", {})
                                           .get("description", result["exceptionDetails"].get("text"))))
        return result["result"].get("value")

    def wait(self, expression, timeout=20):
        """Until expression is true; its last value shown when it never is."""
        until = time.monotonic() + timeout
        value = None
        while time.monotonic() < until:
            value = self.evaluate(expression)
            if value:
                return value
            self.pump(0.05)
        raise BrowserError("still not true after %g s: %s" % (timeout, expression))

    def type_text(self, text):
        """As typed on a keyboard into the focused element (input events)."""
        self.send("Input.insertText", {"text": text})

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
        return path

    def dialogs(self):
        return [p for m, p in self.events if m == "Page.javascriptDialogOpening"]

    def console_errors(self):
        return [p["entry"]["text"] for m, p in self.events
                if m == "Log.entryAdded" and p["entry"].get("level") == "error"]
