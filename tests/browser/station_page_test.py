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

import os
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
from served import Failure, Served, ServedError, case_arguments, check  # noqa: E402

HOSTILE = "<img src=x onerror=alert(1)>"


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


class Station(Served):
    """qvtool --json station on an empty hub, serving its page on any port."""

    def __init__(self, args, work):
        self.world = os.path.join(work, "world.toml")
        plug(self.world, [])
        env = dict(os.environ, XDG_STATE_HOME=os.path.join(work, "state"), QV_SIM=self.world)
        run = [args.qvtool]
        if args.wine:
            env["QV_WIN_BUILD"] = args.win_build
            run = [args.wine] + run
        subprocess.run(run + ["eeprom", "template", "--chip", "12", "-o", "t.bin"], cwd=work, env=env,
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=120, check=True)
        Served.__init__(self, args, work,
                        ["--json", "station", "t.bin", "--no-backup", "--serial", "SN{n:04}", "--station",
                         "bench-7", "--http", "127.0.0.1:0"], "station", {"QV_SIM": self.world})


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
        port = station.wait_port()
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
    except (Failure, cdp.BrowserError, ServedError) as e:
        print("FAILED: %s" % e)
        print("the station said: " + station.err())
        return 1
    finally:
        station.kill()
    print("ok: station page")
    return 0


def main():
    args, work = case_arguments()
    cdp.chromium_path()  # missing: the case fails here, loudly
    return run(args, work)


if __name__ == "__main__":
    sys.exit(main())
