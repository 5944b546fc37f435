"""The line page as a person sees it, in a real Chromium, and its server.

    line_page_test.py CASE --qvtool PATH --work DIR [--shots DIR]
                      [--wine scripts/wine-run.sh --win-build build-win]

Each case makes its own ledger (SQLite, by `qvtool ledger init`, then rows
of known content put in with sqlite3), starts `qvtool ledger serve --http
127.0.0.1:0` in its own folder, reads the port it says, and checks:
  page      the chart's bars, a duplicate shown red, hostile text shown as
            text, and a screenshot (--shots)
  search    the search box finds a board's rows, and says so of an unknown one
  live      a row added while the page is open shows without a reload
  protocol  404, 405, a foreign Host, a serial as a bound value, and slow
            clients that keep nobody else waiting
  exits     SIGINT (and SIGTERM, not under Wine) end it with 130 (143); no
            ledger: 3, the password never shown
"""

import argparse
import json
import os
import signal
import socket
import sqlite3
import subprocess
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
from served import Failure, Served, ServedError, case_arguments, check  # noqa: E402

HOSTILE = "<img src=x onerror=alert(1)>"
HOSTILE_PORT = "<script>alert(2)</script>"
PATTERN = "SN{n:04}"
# st-a's verified boards per hour of the chart, oldest first.
ST_A_HOURS = [0, 1, 2, 3, 0, 5, 0, 0, 4, 0, 2, 6]


def utc(seconds):
    return time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(seconds))


# -- the ledger --------------------------------------------------------

class Ledger:
    def __init__(self, path):
        self.path = path
        self.number = 0

    def add(self, station, state, ended, serial=None, error="", port="usb-1", attempt_of=0, number=None,
            pattern=PATTERN):
        if number is None:
            self.number += 1
            number = self.number
        serial = serial or "SN%04d" % number
        with sqlite3.connect(self.path) as db:
            db.execute(
                "INSERT INTO qvtool_boards (pattern, number, serial, station, device, device_path, image_sha256, "
                "backup_sha256, words_written, state, error, started_utc, ended_utc, attempt_of) "
                "VALUES (?, ?, ?, ?, 'USB 6250 Video', ?, ?, '', 12, ?, ?, ?, ?, ?)",
                (pattern, number, serial, station, port, "ab" * 32, state, error,
                 utc(ended - 20), utc(ended) if state != "reserved" else "", attempt_of))
        db.close()
        return serial

    def next_number(self, value):
        with sqlite3.connect(self.path) as db:
            db.execute("DELETE FROM qvtool_series WHERE pattern = ?", (PATTERN,))
            db.execute("INSERT INTO qvtool_series (pattern, next_number, first_number) VALUES (?, ?, 1)",
                       (PATTERN, value))
        db.close()


def known_content(ledger, now):
    """st-a: ST_A_HOURS verified, 3 failed in the last hour; the hostile
    station: one board; SN0002 held twice (the second row in a chain of its
    own: a duplicate); numbers 40-42 never used (a gap); one reservation open,
    one closed by hand."""
    for hour, count in enumerate(ST_A_HOURS):
        for k in range(count):
            # The middle of the hour's window: half an hour from either edge.
            ended = now - (len(ST_A_HOURS) - 1 - hour) * 3600 - 1800 + k
            ledger.add("st-a", "verified", ended)
    for reason in ("read back differs", "read back differs", "no answer at word 7"):
        ledger.add("st-a", "failed", now - 600, error=reason)
    ledger.add(HOSTILE, "verified", now - 900, port=HOSTILE_PORT)
    ledger.add("st-b", "verified", now - 300, serial="SN0002", number=2, attempt_of=9999)
    ledger.number = 42
    ledger.add("st-b", "reserved", now - 60)
    ledger.add("st-b", "abandoned", now - 120, error="closed by hand at st-b: board dropped")
    ledger.next_number(ledger.number + 1)
    # st-c, of another pattern (no series row): one board in its first hour,
    # 130 in its last, whose bar of one is still drawn.
    for k, hour in enumerate([0] + [11] * 130):
        ledger.add("st-c", "verified", now - (11 - hour) * 3600 - 1800 + k % 60, serial="C%d" % k, number=k,
                   pattern="C{n}")


# -- the server --------------------------------------------------------

def Serve(args, work, connection, extra_env=None, http="127.0.0.1:0", ledger_arg=True):
    """qvtool ledger serve, in its own folder; its port as it says it."""
    command = ["ledger", "serve", "--http", http] + (["--ledger", connection] if ledger_arg else [])
    return Served(args, work, command, "serve", extra_env)


def exchange(port, request, timeout=20):
    """Sends a request as typed; the status code and body of the reply."""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
        s.sendall(request.encode())
        data = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    check(head.startswith(b"HTTP/1.1 "), "no HTTP reply: %r" % data[:200])
    return int(head.split()[1]), head.decode(), body


def get(port, target):
    return exchange(port, "GET %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nConnection: close\r\n\r\n" % (target, port))


def answered_in_time(port, target, status, seconds=10):
    until = time.monotonic() + seconds
    while time.monotonic() < until:
        if get(port, target)[0] == status:
            return True
        time.sleep(0.1)
    return False


# -- the cases ---------------------------------------------------------

# What a person sees of the page but its clock: texts in order, bars as drawn.
SEEN = """[...document.querySelectorAll('main *')].filter(e => !e.children.length || e.tagName === 'rect')
    .map(e => e.tagName === 'rect' ? ['bar', e.getAttribute('x'), e.getAttribute('y'), e.getAttribute('height'),
                                      e.getAttribute('data-count')]
                                   : [e.tagName, e.className.baseVal ?? e.className, e.textContent])
    .filter(e => !(e[0] === 'text' && e[1] === 'hour') && e[0] !== 'title')"""


def bar_height(n, top):
    """Of 64 px, rounded half up, at least 1 px for any board."""
    return 0 if n == 0 else max(1, (128 * n + top) // (2 * top))


def case_page(args, work, ledger, serve, now):
    status, head, body = get(serve.port, "/")
    check(status == 200, "GET / answered %d" % status)
    html = body.decode()
    check(HOSTILE not in html and "&lt;img src=x onerror=alert(1)&gt;" in html,
          "the hostile station's name is not escaped in the page")
    check(HOSTILE_PORT not in html, "the hostile port is not escaped in the page")
    check("script-src 'sha256-" in head, "no script hash in the policy: " + head)
    with cdp.Browser(work) as b:
        # The server's drawing, before any script ran, is the one the script
        # keeps up: every text and every bar alike.
        b.send("Emulation.setScriptExecutionDisabled", {"value": True})
        b.open("http://127.0.0.1:%d/" % serve.port)
        served = b.evaluate(SEEN)
        b.send("Emulation.setScriptExecutionDisabled", {"value": False})
        b.open("http://127.0.0.1:%d/" % serve.port)
        b.wait("Number(document.getElementById('line').getAttribute('data-updates')) >= 1")
        drawn = b.evaluate(SEEN)
        check(len(served) > 50 and served == drawn,
              "the server's page and the script's differ:\n%s\n%s" % (served, drawn))
        # st-a's chart: a bar per hour, each as tall as its count says.
        bars = b.evaluate("""(() => {
            const card = [...document.querySelectorAll('.station')]
                .find(c => c.querySelector('h2').textContent === 'st-a');
            return [...card.querySelectorAll('rect.bar')].map(r => ({
                count: Number(r.getAttribute('data-count')), hour: r.getAttribute('data-hour'),
                height: r.getBoundingClientRect().height, title: r.querySelector('title').textContent}));
        })()""")
        check(len(bars) == 12, "st-a's chart has %d bars" % len(bars))
        check([bar["count"] for bar in bars] == ST_A_HOURS, "bar counts %s" % [bar["count"] for bar in bars])
        top = max(ST_A_HOURS)
        for bar, n in zip(bars, ST_A_HOURS):
            check(abs(bar["height"] - bar_height(n, top)) < 0.51, "a bar of %d is %g px high" % (n, bar["height"]))
            check(bar["title"].endswith("UTC: %d verified" % n), "bar title " + bar["title"])
        tiny = b.evaluate("""[...[...document.querySelectorAll('.station')]
            .find(c => c.querySelector('h2').textContent === 'st-c').querySelectorAll('rect.bar')]
            .map(r => [Number(r.getAttribute('data-count')), r.getBoundingClientRect().height])""")
        check(tiny == [[1, 1]] + [[0, 0]] * 10 + [[130, 64]], "st-c's bars %s" % tiny)
        # The hours named from the server's clock, oldest first.
        hours = {time.strftime("%H:%M", time.gmtime(t - 3600)) for t in range(int(now), int(time.time()) + 2)}
        check(bars[11]["hour"] in hours, "the last bar's hour is %s, not one of %s" % (bars[11]["hour"], hours))
        figures = b.evaluate("""(() => {
            const card = [...document.querySelectorAll('.station')]
                .find(c => c.querySelector('h2').textContent === 'st-a');
            return [...card.querySelectorAll('td')].map(td => td.textContent)
                .concat([card.querySelector('.yield').textContent]);
        })()""")
        today = utc(now)[:10]
        verified_today = sum(n for hour, n in enumerate(ST_A_HOURS)
                             if utc(now - (11 - hour) * 3600 - 1800)[:10] == today)
        failed_today = 3 if utc(now - 600)[:10] == today else 0
        ended = verified_today + failed_today
        permille = (2000 * verified_today + ended) // (2 * ended)
        expected = [str(verified_today), str(failed_today), str(ST_A_HOURS[-1]), "3",
                    "yield %d.%d %%" % (permille // 10, permille % 10)]
        check(figures == expected, "st-a's figures %s, not %s" % (figures, expected))
        # The duplicate: its rows red, the audit red.
        dup = b.evaluate("""(() => {
            const rows = [...document.querySelectorAll('#duplicates tr.dup')];
            return rows.map(r => [r.cells[0].textContent, getComputedStyle(r.cells[0]).color]);
        })()""")
        check(len(dup) == 2 and all(d == ["SN0002", "rgb(198, 40, 40)"] for d in dup), "duplicate rows %s" % dup)
        audit = b.evaluate("[document.getElementById('audit').textContent,"
                           " getComputedStyle(document.getElementById('audit')).backgroundColor]")
        check(audit == ["audit: 1 duplicate serial, 1 open reservation", "rgb(198, 40, 40)"], "audit %s" % audit)
        # Hostile text: shown as text, no element made of it, nothing run.
        shown = b.evaluate("[...document.querySelectorAll('.station h2')].map(h => h.textContent)")
        check(HOSTILE in shown, "the hostile station is not shown as text: %s" % shown)
        check(b.evaluate("document.querySelectorAll('img').length") == 0, "an <img> was made")
        check(b.evaluate("document.scripts.length") == 1, "a script element was made")
        series = b.evaluate("[...document.querySelectorAll('#patterns td')].map(t => t.textContent)")
        check(series == [PATTERN, "45", "24\u201326, 28\u201344", "1"], "series row %s" % series)
        b.pump(0.5)
        check(b.dialogs() == [], "a dialog opened: %s" % b.dialogs())
        check(b.console_errors() == [], "console errors: %s" % b.console_errors())
        shot = os.path.join(args.shots or work, "line-page%s.png" % ("-wine" if args.wine else ""))
        b.screenshot(shot)
        print("screenshot: " + shot)


def case_search(args, work, ledger, serve, now):
    with cdp.Browser(work) as b:
        b.open("http://127.0.0.1:%d/" % serve.port)
        b.wait("Number(document.getElementById('line').getAttribute('data-updates')) >= 1")
        b.evaluate("document.getElementById('search').focus()")
        b.type_text("SN0002")
        b.wait("document.querySelectorAll('#board tr').length === 3")
        rows = b.evaluate("[...document.querySelectorAll('#board tr')].slice(1)"
                          ".map(r => [...r.cells].map(c => c.textContent))")
        check([r[1] for r in rows] == ["st-a", "st-b"], "SN0002's rows %s" % rows)
        check(all(r[3] == "verified" and r[7] == "ab" * 32 for r in rows), "SN0002's rows %s" % rows)
        check(b.evaluate("document.querySelector('#board h3').textContent") == "board SN0002 (2)",
              "the board's heading")
        # The hostile port as text in the board's rows.
        b.evaluate("document.getElementById('search').value = ''")
        b.type_text("SN%04d" % (sum(ST_A_HOURS) + 4))
        b.wait("document.querySelectorAll('#board tr').length === 2")
        check(b.evaluate("document.querySelector('#board tr:nth-child(2)').cells[2].textContent") == HOSTILE_PORT,
              "the hostile port is not shown as text")
        b.evaluate("document.getElementById('search').value = ''")
        b.type_text("SN9999")
        b.wait("document.querySelector('#board p') !== null")
        check(b.evaluate("document.querySelector('#board p').textContent") == "no board SN9999 in the ledger",
              "an unknown serial")
        check(b.evaluate("document.querySelectorAll('img').length") == 0, "an <img> was made")
        check(b.dialogs() == [], "a dialog opened")


def case_live(args, work, ledger, serve, now):
    with cdp.Browser(work) as b:
        b.open("http://127.0.0.1:%d/" % serve.port)
        b.wait("Number(document.getElementById('line').getAttribute('data-updates')) >= 1")
        # A mark of this very document: a reload would lose it.
        b.evaluate("window.sameDocument = 'yes'")
        check(b.evaluate("[...document.querySelectorAll('.station h2')].some(h => h.textContent === 'st-new')")
              is False, "st-new before it made a board")
        ledger.add("st-new", "verified", time.time())
        b.wait("[...document.querySelectorAll('.station h2')].some(h => h.textContent === 'st-new')", timeout=20)
        check(b.evaluate("window.sameDocument") == "yes", "the page was loaded again")
        count = b.evaluate("""(() => {
            const card = [...document.querySelectorAll('.station')]
                .find(c => c.querySelector('h2').textContent === 'st-new');
            const bars = [...card.querySelectorAll('rect.bar')];
            return [bars.length, bars[11].getAttribute('data-count'), bars[11].getBoundingClientRect().height];
        })()""")
        check(count == [12, "1", 64], "st-new's chart %s" % count)
        # A second duplicate turns up too.
        ledger.add("st-new", "verified", time.time(), serial="SN0005", number=5, attempt_of=9998)
        b.wait("document.querySelectorAll('#duplicates tr.dup').length === 4")
        check(b.evaluate("window.sameDocument") == "yes", "the page was loaded again")
    status = serve.stop(signal.SIGINT)
    check(status == 130, "SIGINT: exit %s" % status)


def case_protocol(args, work, ledger, serve, now):
    port = serve.port
    check(get(port, "/nowhere")[0] == 404, "an unknown path")
    check(get(port, "/api/boards/SN9999")[0] == 404, "an unknown serial")
    status, head, _ = exchange(port, "POST / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nContent-Length: 0\r\n"
                                     "Connection: close\r\n\r\n" % port)
    check(status == 405 and "Allow: GET" in head, "POST answered %d" % status)
    status, _, body = exchange(port, "GET /api/line HTTP/1.1\r\nHost: evil.example:%d\r\nConnection: close\r\n\r\n"
                               % port)
    check(status == 421 and b"stations" not in body, "a foreign Host answered %d" % status)
    line = json.loads(get(port, "/api/line")[2])
    check(sorted(line) == sorted(["stations", "patterns", "duplicates", "open", "abandoned", "failures"]),
          "the fields of /api/line: %s" % sorted(line))
    st_a = [s for s in line["stations"] if s["station"] == "st-a"][0]
    check(st_a["per_hour"] == ST_A_HOURS and st_a["failed_last_hour"] == 3, "st-a %s" % st_a)
    check(line["failures"][:2] == [{"reason": "read back differs", "count": 2},
                                   {"reason": "no answer at word 7", "count": 1}], "failures %s" % line["failures"])
    check([d["serial"] for d in line["duplicates"]] == ["SN0002"], "duplicates %s" % line["duplicates"])
    check([r["state"] for r in line["open"]] == ["reserved"] and len(line["abandoned"]) == 1, "open, abandoned")
    check(line["patterns"] == [{"pattern": PATTERN, "next": 45, "gaps": [[24, 26], [28, 44]], "abandoned": 1}],
          "patterns %s" % line["patterns"])
    # The serial as a bound value: quotes and blanks are its own text.
    ledger.add("st-a", "verified", now - 30, serial="it's 1 2", number=500)
    status, _, body = get(port, "/api/boards/" + urllib.parse.quote("it's 1 2", safe=""))
    check(status == 200 and b'"serial":"it\'s 1 2"' in body, "a quoted serial: %d %r" % (status, body[:200]))
    status, _, _ = get(port, "/api/boards/" + urllib.parse.quote("x' OR '1'='1", safe=""))
    check(status == 404, "an injected serial found rows (%d)" % status)
    # The ledger failing under the page: 503 (what failed said on standard
    # error, never the connection string), and served again once it is back.
    with sqlite3.connect(ledger.path) as db:
        db.execute("ALTER TABLE qvtool_boards RENAME TO qvtool_boards_away")
    db.close()
    # (The figures are read at most once a second: a second may pass.)
    check(answered_in_time(port, "/api/line", 503), "a failing ledger is not 503")
    check("qvtool_boards" in serve.err() and "Driver=" not in serve.err(), "said: " + serve.err())
    with sqlite3.connect(ledger.path) as db:
        db.execute("ALTER TABLE qvtool_boards_away RENAME TO qvtool_boards")
    db.close()
    check(answered_in_time(port, "/api/line", 200), "not served again once the ledger is back")
    # Clients that keep the server's thread busy in vain: one that asks over
    # and over and never reads, one that never ends its request.
    stuck = socket.socket()
    stuck.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    stuck.connect(("127.0.0.1", port))
    stuck.setblocking(False)
    asked = ("GET /api/line HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n" % port).encode() * 400
    try:
        sent = stuck.send(asked)
    except BlockingIOError:
        sent = 0
    check(sent > 0, "the stuck client sent nothing")
    half = socket.create_connection(("127.0.0.1", port))
    half.sendall(("GET / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nX-Slow: " % port).encode())
    try:
        time.sleep(1)
        started = time.monotonic()
        for _ in range(5):
            check(get(port, "/api/line")[0] == 200, "another client was not served")
        check(time.monotonic() - started < 15, "other clients waited %g s" % (time.monotonic() - started))
        # Ctrl-C ends it with both still there (and nothing a sanitizer saw).
        status = serve.stop(signal.SIGINT)
        check(status == 130, "SIGINT with clients stuck: exit %s" % status)
    finally:
        stuck.close()
        half.close()


def case_exits(args, work, ledger, serve, now):
    status = serve.stop(signal.SIGINT)
    check(status == 130, "SIGINT: exit %s" % status)
    if not args.wine:
        again = Serve(args, work, "Driver=SQLite3;Database=" + ledger.path)
        try:
            again.wait_port()
            status = again.stop(signal.SIGTERM)
        finally:
            again.kill()
        check(status == 143, "SIGTERM: exit %s" % status)
    # No ledger to be had (nothing listens on port 1): 3, before serving,
    # and the password from the environment never said.
    secret = "s3cret-Pw"
    gone = Serve(args, work, "", ledger_arg=False,
                 extra_env={"QVTOOL_LEDGER": "Driver=PostgreSQL Unicode;Servername=127.0.0.1;Port=1;"
                                             "Database=qv;Username=qv;Password=" + secret})
    try:
        status = gone.process.wait(120)
    finally:
        gone.kill()
    check(status == 3, "an unreachable ledger: exit %s: %s" % (status, gone.err()))
    check(secret not in gone.err() and "serving" not in gone.err(), "said: " + gone.err())
    bad = Serve(args, work, "Driver=SQLite3;Database=" + ledger.path, http="127.0.0.1:99999")
    try:
        status = bad.process.wait(120)
    finally:
        bad.kill()
    check(status == 2, "--http 127.0.0.1:99999: exit %s" % status)


CASES = {"page": case_page, "search": case_search, "live": case_live, "protocol": case_protocol,
         "exits": case_exits}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    args, work = case_arguments(parser)
    if args.case != "protocol":
        cdp.chromium_path()  # missing: the case fails here, loudly
    # A host path: under Wine the SQLite driver opens what the host names.
    path = os.path.join(work, "ledger.db")
    connection = "Driver=SQLite3;Database=" + path
    env = dict(os.environ, XDG_STATE_HOME=os.path.join(work, "state"))
    init = [args.qvtool, "ledger", "init", "--ledger", connection]
    if args.wine:
        env["QV_WIN_BUILD"] = args.win_build
        init = [args.wine] + init
    made = subprocess.run(init, cwd=work, env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    if made.returncode != 0:
        print("ledger init: %d %s" % (made.returncode, made.stderr.decode(errors="replace")))
        return 1
    ledger = Ledger(path)
    now = time.time()
    known_content(ledger, now)
    serve = Serve(args, work, connection)
    try:
        serve.wait_port()
        CASES[args.case](args, work, ledger, serve, now)
    except (Failure, cdp.BrowserError, ServedError) as e:
        print("FAILED: %s" % e)
        print("ledger serve said: " + serve.err())
        return 1
    finally:
        serve.kill()
    print("ok: line page %s" % args.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
