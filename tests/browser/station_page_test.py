"""The station's page as the operator sees it, in a real Chromium.

    station_page_test.py --qvtool PATH --work DIR [--shots DIR]
                         [--wine scripts/wine-run.sh --win-build build-win]

Starts `qvtool --json station t.bin --http 127.0.0.1:0` on an empty simulated
hub in its own folder, opens the page, then plugs in boards by renaming a new
world over the old one (a good one, one whose name is markup, one whose chip
qvBurn would refuse) and checks, without a reload: a tile per port turning
working, then done (green, its serial) or failed (red, its reason), the
counts, the hostile name shown as text, and a board pulled leaving its tile
empty. A screenshot of the page goes to --shots.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

HOSTILE = "<img src=x onerror=alert(1)>"


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def port_path(port):
    return "\\\\?\\usb#vid_0000&pid_6250#hub&0&%d#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global" % port


def plug(world, boards):
    """boards: (port, name, chip) for each board plugged in."""
    text = ""
    for port, name, chip in boards:
        text += ("[[device]]\nname = '%s'\npath = '%s'\nchip_id = %d\nchip_config = 0x10\n"
                 "[device.eeprom]\nsize = 256\nfile = \"port%d.bin\"\n" % (name, port_path(port), chip, port))
    with open(world + ".next", "w") as f:
        f.write(text)
    os.rename(world + ".next", world)


class Station:
    def __init__(self, args, work):
        self.args, self.work = args, work
        self.world = os.path.join(work, "world.toml")
        plug(self.world, [])
        env = dict(os.environ, XDG_STATE_HOME=os.path.join(work, "state"), QV_SIM=self.world)
        run = [args.qvtool]
        if args.wine:
            env["QV_WIN_BUILD"] = args.win_build
            run = [args.wine] + run
        subprocess.run(run + ["eeprom", "template", "--chip", "12", "-o", "t.bin"], cwd=work, env=env,
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=120, check=True)
        self.err_path = os.path.join(work, "station.err")
        with open(self.err_path, "wb") as err, open(os.path.join(work, "station.out"), "wb") as out:
            self.process = subprocess.Popen(
                run + ["--json", "station", "t.bin", "--no-backup", "--serial", "SN{n:04}", "--station", "bench-7",
                       "--http", "127.0.0.1:0"],
                cwd=work, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=err, start_new_session=True,
                preexec_fn=cdp.die_with_parent)

    def err(self):
        with open(self.err_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def port(self, timeout=90):
        until = time.monotonic() + timeout
        while time.monotonic() < until:
            for line in self.err().splitlines():
                if line.startswith("qvtool: serving http://127.0.0.1:"):
                    return int(line.rsplit(":", 1)[1].strip("/"))
            if self.process.poll() is not None:
                raise Failure("the station ended with %s: %s" % (self.process.returncode, self.err()))
            time.sleep(0.05)
        raise Failure("the station never said where it serves: " + self.err())

    def program_pid(self):
        """Under Wine the Windows program itself, found by this case's state
        folder, as a console's Ctrl-C reaches it."""
        if not self.args.wine:
            return self.process.pid
        mark = ("XDG_STATE_HOME=" + os.path.join(self.work, "state")).encode()
        for name in os.listdir("/proc"):
            if not name.isdigit():
                continue
            try:
                with open("/proc/%s/cmdline" % name, "rb") as f:
                    if f.read().split(b"\0")[0] != self.args.qvtool.encode():
                        continue
                with open("/proc/%s/environ" % name, "rb") as f:
                    if mark in f.read().split(b"\0"):
                        return int(name)
            except OSError:
                continue
        raise Failure("the Windows qvtool was not found")

    def stop(self):
        if self.process.poll() is None:
            os.kill(self.program_pid(), signal.SIGINT)
        return self.process.wait(60)

    def kill(self):
        if self.process.poll() is None:
            try:
                if self.args.wine:
                    os.kill(self.program_pid(), signal.SIGKILL)
            except (Failure, OSError):
                pass
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()


# Each tile as a person reads it: its state word, its texts, its colour.
TILES = """[...document.querySelectorAll('.tile')].map(t => ({
    path: t.getAttribute('data-path'), state: t.getAttribute('data-state'), text: t.innerText,
    colour: getComputedStyle(t).backgroundColor, images: t.querySelectorAll('img').length}))"""


def _js_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def tile(b, port):
    return b.evaluate("(%s).find(t => t.path === %s)" % (TILES, _js_string(port_path(port))))


def state_of(port):
    return ("(() => { const t = [...document.querySelectorAll('.tile')]"
            ".find(t => t.getAttribute('data-path') === %s); return t ? t.getAttribute('data-state') : ''; })()"
            % _js_string(port_path(port)))


def run(args, work):
    station = Station(args, work)
    try:
        port = station.port()
        with cdp.Browser(work) as b:
            b.open("http://127.0.0.1:%d/" % port)
            # A mark that a reload would take away.
            b.evaluate("window.loadedOnce = 'yes'")
            check(b.evaluate("document.querySelectorAll('.tile').length") == 0, "tiles on an empty hub")
            check(b.evaluate("document.getElementById('done').textContent") == "0", "done before any board")
            plug(station.world, [(1, "USB 6250 Video", 18), (2, HOSTILE, 18), (3, "USB 6250 Video", 0x15)])
            b.wait(state_of(1) + " === 'done' && " + state_of(2) + " === 'done' && " + state_of(3) +
                   " === 'failed'", timeout=60)
            check(b.evaluate("window.loadedOnce") == "yes", "the page was reloaded")
            good, hostile, bad = tile(b, 1), tile(b, 2), tile(b, 3)
            check("SN0001" in good["text"] and "done" in good["text"].lower(), "port 1's tile: %s" % good)
            check(HOSTILE in hostile["text"] and hostile["images"] == 0, "the hostile name's tile: %s" % hostile)
            check(b.evaluate("document.querySelectorAll('img').length") == 0, "an image made from a name")
            check("not detected" in bad["text"], "port 3's tile does not say why: %s" % bad)
            check(good["colour"] != bad["colour"] and good["colour"] == hostile["colour"],
                  "done and failed look alike: %s %s" % (good["colour"], bad["colour"]))
            green, red = (good["colour"], bad["colour"])
            rgb = lambda c: [int(x) for x in c[c.index("(") + 1:c.index(")")].split(",")[:3]]
            check(rgb(green)[1] > rgb(green)[0] and rgb(red)[0] > rgb(red)[1], "not green and red: %s %s" % (green, red))
            counts = b.evaluate("['done', 'failed', 'inhand'].map(id => document.getElementById(id).textContent)")
            check(counts == ["2", "1", "0"], "counts %s" % counts)
            shot = os.path.join(args.shots or work, "station-page%s.png" % ("-wine" if args.wine else ""))
            b.screenshot(shot)
            print("screenshot: " + shot)
            # Port 3 pulled: its tile empty, the others as they were.
            plug(station.world, [(1, "USB 6250 Video", 18), (2, HOSTILE, 18)])
            b.wait(state_of(3) + " === 'empty'", timeout=30)
            check(b.evaluate(state_of(1)) == "done", "port 1 changed when port 3 was pulled")
            check(not b.dialogs(), "a dialog opened: %s" % b.dialogs())
            check(b.evaluate("window.loadedOnce") == "yes", "the page was reloaded")
        status = station.stop()
        check(status == 128 + signal.SIGINT, "the station ended with %s" % status)
    except (Failure, cdp.BrowserError) as e:
        print("FAILED: %s" % e)
        print("the station said: " + station.err())
        return 1
    finally:
        station.kill()
    print("ok: station page")
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qvtool", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--shots")
    parser.add_argument("--wine")
    parser.add_argument("--win-build")
    args = parser.parse_args()
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    cdp.chromium_path()  # missing: the case fails here, loudly
    return run(args, work)


if __name__ == "__main__":
    sys.exit(main())
