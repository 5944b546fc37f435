#!/usr/bin/env python3
"""The station page's cost, in figures (not a test).

    bench/station_page.py [linux|wine] [ROUNDS]

1. From a board's result to its tile: a station (--json --http) on a
   simulated hub of 16 ports, a headless Chromium holding its page, whose
   MutationObserver notes when each tile turns done; the station's "done"
   line is noted as it arrives on its standard output (a pipe read at once).
   Both on this machine's clock. Median and largest of every board.
2. The boards' time with the page open against none: the same 16 boards
   (a serial-only change each: parts already holding the template with a
   serial), station --count 16 from start to end, alone, with the page open,
   and with the page open plus four clients that never read /events.
   Median of ROUNDS runs each, interleaved. Goal: no slower with a page.

linux runs build/tools/qvtool/qvtool, wine build-win/tools/qvtool/qvtool.exe
through scripts/wine-run.sh. Builds nothing. Needs chromium.
"""

import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, "tests", "browser"))
import cdp  # noqa: E402

mode = sys.argv[1] if len(sys.argv) > 1 else "linux"
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
if mode == "linux":
    run = [os.path.join(root, "build/tools/qvtool/qvtool")]
else:
    run = [os.path.join(root, "scripts/wine-run.sh"), os.path.join(root, "build-win/tools/qvtool/qvtool.exe")]
PORTS = 16


def world_text(count):
    text = ""
    for port in range(1, count + 1):
        text += ("[[device]]\nname = 'USB 6250 Video'\npath = 'port%d'\nchip_id = 18\nchip_config = 0x10\n"
                 "[device.eeprom]\nsize = 256\nfile = \"port%d.bin\"\n" % (port, port))
    return text


def plug(work, count):
    with open(os.path.join(work, "world.next"), "w") as f:
        f.write(world_text(count))
    os.rename(os.path.join(work, "world.next"), os.path.join(work, "world.toml"))


def env_for(work):
    return dict(os.environ, QV_SIM=os.path.join(work, "world.toml"), XDG_STATE_HOME=os.path.join(work, "state"))


def prepare(work):
    """Every part holding the template with a serial: later runs change one word."""
    plug(work, 0)
    subprocess.run(run + ["eeprom", "template", "--chip", "12", "-o", "t.bin"], cwd=work, env=env_for(work),
                   check=True, capture_output=True)
    plug(work, PORTS)
    subprocess.run(run + ["eeprom", "write", "t.bin", "--all", "--no-backup", "--serial", "SN{n:05}"], cwd=work,
                   env=env_for(work), check=True, capture_output=True)


def station(work, extra, count=None):
    args = run + ["--json", "station", "t.bin", "--no-backup", "--serial", "SN{n:05}", "--same-board"] + extra
    if count:
        args += ["--count", str(count)]
    return subprocess.Popen(args, cwd=work, env=env_for(work), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            stdin=subprocess.DEVNULL)


def served_port(process):
    for line in iter(process.stderr.readline, b""):
        text = line.decode(errors="replace")
        if text.startswith("qvtool: serving http://127.0.0.1:"):
            return int(text.rsplit(":", 1)[1].strip().strip("/"))
    raise RuntimeError("the station never said where it serves")


def stuck_clients(port, n=4):
    clients = []
    for _ in range(n):
        s = socket.create_connection(("127.0.0.1", port))
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 2048)
        s.sendall(("GET /events HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n" % port).encode())
        clients.append(s)
    return clients


OBSERVE = """window.turned = {};
new MutationObserver(ms => { for (const m of ms) { const t = m.target;
  if (t.classList && t.classList.contains('tile') && t.getAttribute('data-state') === 'done' &&
      !(t.getAttribute('data-path') in window.turned)) window.turned[t.getAttribute('data-path')] = Date.now(); } })
  .observe(document.body, {subtree: true, attributes: true, attributeFilter: ['data-state'], childList: true});
true"""


def program_pid(process, work):
    """The process Ctrl-C goes to: under Wine the Windows program itself,
    found by this run's state folder."""
    if mode == "linux":
        return process.pid
    mark = ("XDG_STATE_HOME=" + os.path.join(work, "state")).encode()
    for name in os.listdir("/proc"):
        try:
            with open("/proc/%s/cmdline" % name, "rb") as f:
                if not f.read().split(b"\0")[0].endswith(b"qvtool.exe"):
                    continue
            with open("/proc/%s/environ" % name, "rb") as f:
                if mark in f.read().split(b"\0"):
                    return int(name)
        except (OSError, ValueError):
            continue
    raise RuntimeError("the Windows qvtool was not found")


def result_to_tile(work):
    plug(work, 0)
    p = station(work, ["--http", "127.0.0.1:0"])
    port = served_port(p)
    threading.Thread(target=lambda: [None for _ in iter(p.stderr.readline, b"")], daemon=True).start()
    seen = {}
    with cdp.Browser(work) as b:
        b.open("http://127.0.0.1:%d/" % port)
        b.evaluate(OBSERVE)

        def read():
            for line in iter(p.stdout.readline, b""):
                if b'"event":"done"' in line:
                    path = line.split(b'"path":"')[1].split(b'"')[0].decode()
                    seen[path] = time.time() * 1000
        reader = threading.Thread(target=read, daemon=True)
        reader.start()
        for count in range(1, PORTS + 1):  # one board more every 100 ms
            plug(work, count)
            time.sleep(0.1)
        b.wait("Object.keys(window.turned).length >= %d" % PORTS, timeout=120)
        turned = b.evaluate("window.turned")
    os.kill(program_pid(p, work), 2)
    p.wait(60)
    delays = [turned[path] - seen[path] for path in turned if path in seen]
    return delays


def timed(work, with_page, with_stuck):
    """From plugging the 16 boards to the station's end (--count 16), the
    page (and the stuck clients) already there."""
    plug(work, 0)
    p = station(work, ["--http", "127.0.0.1:0"] if with_page else [], count=PORTS)
    browser = None
    clients = []
    if with_page:
        port = served_port(p)
        browser = cdp.Browser(work)
        browser.start()
        browser.open("http://127.0.0.1:%d/" % port)
        if with_stuck:
            clients = stuck_clients(port)
    else:
        time.sleep(1.0)  # the station up and looking, as with a page
    start = time.monotonic()
    plug(work, PORTS)
    p.communicate(timeout=300)
    elapsed = time.monotonic() - start
    for c in clients:
        c.close()
    if browser:
        browser.close()
    return elapsed


def main():
    work = tempfile.mkdtemp(prefix="qv-station-page-")
    try:
        prepare(work)
        delays = result_to_tile(work)
        print("result to tile (%s, %d boards): median %.1f ms, largest %.1f ms"
              % (mode, len(delays), statistics.median(delays), max(delays)))
        figures = {"none": [], "page": [], "page+stuck": []}
        for _ in range(rounds):
            figures["none"].append(timed(work, False, False))
            figures["page"].append(timed(work, True, False))
            figures["page+stuck"].append(timed(work, True, True))
        for name, values in figures.items():
            print("16 boards, %s: median %.3f s (min %.3f, max %.3f)"
                  % (name, statistics.median(values), min(values), max(values)))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
