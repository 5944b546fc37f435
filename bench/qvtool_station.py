#!/usr/bin/env python3
"""qvtool_station.py [linux|wine] [plug|idle|pipeline|all]: the station on a simulated hub.

`qvtool --json station t.bin --serial 'SN{n:06}' --no-backup` runs in a folder of its own on a world
file that stands for a hub; the script plugs boards in and pulls them by writing a new world and
renaming it over the old one, and reads the station's JSON events as they come. Every part plugged in
is a fresh copy of one already holding the template with a serial (a serial-only change, one data
word: blank parts cost the simulator an fsync per word), and the counter starts at 1000, so that no
board's new serial is the one it holds.

plug      Plug to first read, on an empty hub of 1, 16 and 64 ports: boards plugged one at a time,
          each after the last one's "done", port after port (the boards already plugged stay, so
          the k-th board of a 64-port hub arrives with k-1 beside it; a port is reused by pulling
          its board first, its "removed" awaited, not timed), each plug 0 to 100 ms after the last
          event (at any moment of the station's looks). Measured from the rename to the
          board's first EEPROM read: the trace has no times, so the script watches trace.log
          (inotify) and times the first "get 0x1008" line that follows the rename; the "arrived"
          line on the station's standard output is timed too. Max(20, ports) plugs a size.
          Goal: median <= 250 ms at 1, 16 and 64 ports.
idle      Idle processor time: the station on a hub of 64 ports with no board plugged, 10 s after
          a 2 s settling: (utime + stime) / wall from /proc/PID/stat. Linux: the qvtool process.
          Wine: the Windows program's process, plus the wineserver's time over the same 10 s (the
          prefix's other processes are idle); the runner (qvrun.exe, which follows the world file
          every 50 ms in place of the system's device manager) is shown apart. Goal <= 2 % of a core.
pipeline  Pipelined throughput: 16 ports, a board plugged every 100 ms. First one board alone,
          5 times: its programming time is the median of its "arrived" to its "done". Then 3
          rounds of 16 boards (all pulled between rounds): each board's "done" minus its rename.
          Goal: every board done within one board's programming time + 250 ms.

linux runs build/tools/qvtool/qvtool, wine build-win/tools/qvtool/qvtool.exe through
scripts/wine-run.sh (its runs are serialised: run nothing else on that prefix meanwhile). Builds
nothing. Times are time.monotonic() in this process; statistics by the statistics module.
"""
import ctypes
import json
import os
import random
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PLUG_GOAL_MS = 250.0
IDLE_GOAL = 0.02
PIPE_SLACK_MS = 250.0


def port_path(port):
    return "\\\\?\\usb#vid_0000&pid_6250#hub&0&%d#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global" % port


class Tool:
    def __init__(self, mode):
        self.mode = mode
        if mode == "linux":
            self.run = [os.path.join(ROOT, "build/tools/qvtool/qvtool")]
        else:
            self.run = [os.path.join(ROOT, "scripts/wine-run.sh"), os.path.join(ROOT, "build-win/tools/qvtool/qvtool.exe")]

    def env(self, world, folder):
        env = dict(os.environ)
        env["QV_SIM"] = world
        env["XDG_STATE_HOME"] = os.path.join(folder, "state")  # marks this run's processes
        return env

    def call(self, folder, world, *args):
        subprocess.run(self.run + list(args), cwd=folder, env=self.env(world, folder), check=True,
                       stdout=subprocess.DEVNULL)


def prepared_part(tool, work):
    """A part holding the template with a serial, and the template."""
    prep = os.path.join(work, "prep")
    os.mkdir(prep)
    world = os.path.join(prep, "world.toml")
    with open(world, "w") as f:
        f.write('[[device]]\nname = "USB 6250 Video"\nchip_id = 18\nchip_config = 0x10\n'
                '[device.eeprom]\nsize = 256\nfile = "part.bin"\n')
    tool.call(prep, world, "eeprom", "template", "--chip", "12", "-o", "t.bin")
    tool.call(prep, world, "eeprom", "write", "t.bin", "--all", "--serial", "SN{n:06}", "--no-backup")
    return os.path.join(prep, "part.bin"), os.path.join(prep, "t.bin")


class Inotify:
    """Wakes when a file is written (libc's inotify through ctypes)."""
    IN_MODIFY = 0x2

    def __init__(self, path):
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.fd = self.libc.inotify_init()
        if self.fd < 0 or self.libc.inotify_add_watch(self.fd, path.encode(), self.IN_MODIFY) < 0:
            raise OSError(ctypes.get_errno(), "inotify on " + path)

    def wait(self):
        os.read(self.fd, 4096)


class Station:
    """A station on its own hub folder: plugs, events with their times, the trace's read lines."""

    def __init__(self, tool, work, name, part, template):
        self.tool = tool
        self.folder = os.path.join(work, name)
        os.mkdir(self.folder)
        self.world = os.path.join(self.folder, "world.toml")
        self.part = part
        shutil.copy(template, os.path.join(self.folder, "t.bin"))
        with open(os.path.join(self.folder, "qvtool-serial.txt"), "w") as f:
            f.write("1000\n")
        self.trace = os.path.join(self.folder, "trace.log")
        open(self.trace, "w").close()
        self.boards = {}  # port -> EEPROM file
        self.plugs = 0
        self.events = []  # (time, object)
        self.reads = []  # times of the trace's "get 0x1008" lines, in order
        self.cond = threading.Condition()
        self.write_world()

    def write_world(self):
        text = 'trace = "trace.log"\n'
        for port, name in sorted(self.boards.items()):
            text += ('[[device]]\nname = "USB 6250 Video"\npath = \'%s\'\nchip_id = 18\nchip_config = 0x10\n'
                     '[device.eeprom]\nsize = 256\nfile = "%s"\n') % (port_path(port), name)
        with open(self.world + ".next", "w") as f:
            f.write(text)
        os.rename(self.world + ".next", self.world)
        return time.monotonic()

    def plug(self, port):
        """A fresh part at port (a new board); the rename's time."""
        self.plugs += 1
        name = "p%d-%d.bin" % (port, self.plugs)
        shutil.copy(self.part, os.path.join(self.folder, name))
        self.boards[port] = name
        return self.write_world()

    def pull(self, *ports):
        for port in ports:
            del self.boards[port]
        return self.write_world()

    def start(self, watch_trace=False):
        self.err = open(os.path.join(self.folder, "station.err"), "w")
        self.proc = subprocess.Popen(
            self.tool.run + ["--json", "station", "t.bin", "--serial", "SN{n:06}", "--no-backup"],
            cwd=self.folder, env=self.tool.env(self.world, self.folder), stdout=subprocess.PIPE,
            stderr=self.err, start_new_session=True)
        threading.Thread(target=self.read_events, daemon=True).start()
        if watch_trace:
            threading.Thread(target=self.read_trace, args=(Inotify(self.trace),), daemon=True).start()

    def read_events(self):
        for line in self.proc.stdout:
            at = time.monotonic()
            try:
                event = json.loads(line)
            except ValueError:
                continue  # not an event
            with self.cond:
                self.events.append((at, event))
                self.cond.notify_all()

    def read_trace(self, notify):
        with open(self.trace, "rb") as f:
            rest = b""
            while True:
                chunk = f.read()
                at = time.monotonic()
                if not chunk:
                    notify.wait()
                    continue
                lines = (rest + chunk).split(b"\n")
                rest = lines.pop()
                found = [at for line in lines if b"get 0x1008 " in line]
                if found:
                    with self.cond:
                        self.reads.extend(found)
                        self.cond.notify_all()

    def wait_event(self, kind, path, after, timeout=60.0):
        """The time of the first such event seen at or after `after`."""
        def found():
            for at, event in self.events:
                if at >= after and event.get("event") == kind and event.get("path") == path:
                    return at, event
            return None
        with self.cond:
            if not self.cond.wait_for(found, timeout):
                self.fail("no %s event for %s" % (kind, path))
            return found()

    def wait_read(self, after, timeout=60.0):
        def found():
            return next((at for at in self.reads if at >= after), None)
        with self.cond:
            if not self.cond.wait_for(found, timeout):
                self.fail("no EEPROM read in the trace")
            return found()

    def fail(self, why):
        self.stop()
        sys.exit("qvtool_station.py: %s; the station's stderr:\n%s" % (why, open(self.err.name).read()))

    def pid(self):
        """The process doing the station's work: qvtool, or under Wine the Windows program's."""
        if self.tool.mode == "linux":
            return self.proc.pid
        return find_process("qvtool.exe", os.path.join(self.folder, "state"))

    def stop(self):
        target = self.pid() if self.proc.poll() is None else None
        if target:
            os.kill(target, signal.SIGINT)
        try:
            self.proc.wait(30)
        except subprocess.TimeoutExpired:
            os.killpg(self.proc.pid, signal.SIGKILL)
            self.proc.wait()


def cmdline(pid):
    with open("/proc/%d/cmdline" % pid, "rb") as f:
        return f.read().split(b"\0")


def environ(pid):
    with open("/proc/%d/environ" % pid, "rb") as f:
        return f.read().split(b"\0")


def find_process(program, state=None, env=None):
    """The process whose first argument names program and whose environment holds the mark."""
    mark = ("XDG_STATE_HOME=" + state).encode() if state else env.encode()
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            first = cmdline(int(name))[0].replace(b"\\", b"/").lower()
            if first.endswith(program.encode()) and mark in environ(int(name)):
                return int(name)
        except OSError:
            continue  # gone, or not ours to read
    return None


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")  # utime, stime


def run_seconds(pid):
    """Time on a processor of every thread there now, in nanoseconds' precision (schedstat)."""
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                total += int(f.read().split()[0])
        except OSError:
            continue  # ended meanwhile
    return total / 1e9


def ms(seconds):
    return seconds * 1000.0


def bench_plug(tool, work, part, template):
    rows = []
    for size in (1, 16, 64):
        st = Station(tool, work, "plug%d" % size, part, template)
        st.start(watch_trace=True)
        time.sleep(1.0 if tool.mode == "linux" else 3.0)  # started, its first look made
        to_read, to_arrived = [], []
        for k in range(max(20, size)):
            port = k % size + 1
            if port in st.boards:
                gone = st.pull(port)
                st.wait_event("removed", port_path(port), gone)
            time.sleep(random.uniform(0.0, 0.1))  # at any moment of the station's looks
            plugged = st.plug(port)
            read = st.wait_read(plugged)
            arrived, _ = st.wait_event("arrived", port_path(port), plugged)
            st.wait_event("done", port_path(port), plugged)
            to_read.append(ms(read - plugged))
            to_arrived.append(ms(arrived - plugged))
        st.stop()
        row = (size, len(to_read), statistics.median(to_read), max(to_read), statistics.median(to_arrived),
               max(to_arrived))
        rows.append(row)
        print("plug to first read, %2d ports, %d plugs: median %.1f ms, slowest %.1f ms; "
              "to the \"arrived\" line: median %.1f ms, slowest %.1f ms" % row, flush=True)
    worst = max(r[2] for r in rows)
    print("plug to first read: largest median %.1f ms (goal at most %.0f ms): %s"
          % (worst, PLUG_GOAL_MS, "met" if worst <= PLUG_GOAL_MS else "NOT met"), flush=True)


def bench_idle(tool, work, part, template):
    st = Station(tool, work, "idle", part, template)  # the world: 64 ports, none plugged
    st.start()
    time.sleep(2.0 if tool.mode == "linux" else 4.0)
    counted = {"qvtool": st.pid()}
    apart = {}
    if tool.mode == "wine":
        with open(os.path.join(ROOT, "build-win/wine-state/wineserver.pid")) as f:  # wine-env.sh's
            counted["wineserver"] = int(f.read())
        apart["qvrun"] = find_process("qvrun.exe", os.path.join(st.folder, "state"))
    missing = [n for n, p in list(counted.items()) + list(apart.items()) if not p]
    if missing:
        st.fail("process not found: " + ", ".join(missing))
    everyone = dict(counted, **apart)
    before = {n: (cpu_seconds(p), run_seconds(p)) for n, p in everyone.items()}
    t0 = time.monotonic()
    time.sleep(10.0)
    after = {n: (cpu_seconds(p), run_seconds(p)) for n, p in everyone.items()}
    wall = time.monotonic() - t0
    st.stop()
    share = {n: (after[n][0] - before[n][0]) / wall for n in everyone}
    fine = {n: (after[n][1] - before[n][1]) / wall for n in everyone}
    total = sum(share[n] for n in counted)
    show = lambda n: "%s %.2f %% (schedstat %.3f %%)" % (n, 100 * share[n], 100 * fine[n])
    print("idle, 64 empty ports, %.1f s, utime+stime in ticks of %.0f ms: %s%s"
          % (wall, 1000.0 / os.sysconf("SC_CLK_TCK"), ", ".join(show(n) for n in counted),
             "".join("; apart: " + show(n) for n in apart)), flush=True)
    print("idle processor time counted: %.2f %% of a core (goal at most %.0f %%): %s"
          % (100 * total, 100 * IDLE_GOAL, "met" if total <= IDLE_GOAL else "NOT met"), flush=True)


def bench_pipeline(tool, work, part, template, rounds=3, alone=5):
    st = Station(tool, work, "pipe", part, template)
    st.start()
    time.sleep(1.0 if tool.mode == "linux" else 3.0)
    solo, solo_total = [], []
    for _ in range(alone):
        time.sleep(random.uniform(0.0, 0.1))
        plugged = st.plug(1)
        arrived, _ = st.wait_event("arrived", port_path(1), plugged)
        done, event = st.wait_event("done", port_path(1), plugged)
        if not event.get("ok") or not 1 <= event.get("words_written", 0) <= 4:  # its serial's words
            st.fail("one board alone: %s" % event)
        solo.append(ms(done - arrived))
        solo_total.append(ms(done - plugged))
        st.wait_event("removed", port_path(1), st.pull(1))
    one = statistics.median(solo)
    print("one board alone, %d times: arrived to done median %.1f ms, rename to done median %.1f ms"
          % (alone, one, statistics.median(solo_total)), flush=True)
    worst_all = 0.0
    for r in range(rounds):
        start = time.monotonic()
        plugged = {}
        for port in range(1, 17):
            wake = start + 0.1 * (port - 1)
            time.sleep(max(0.0, wake - time.monotonic()))
            plugged[port] = st.plug(port)
        times = []
        for port in range(1, 17):
            done, event = st.wait_event("done", port_path(port), plugged[port])
            if not event.get("ok"):
                st.fail("board at port %d: %s" % (port, event))
            times.append(ms(done - plugged[port]))
        worst_all = max(worst_all, max(times))
        print("round %d, 16 boards 100 ms apart: rename to done median %.1f ms, slowest %.1f ms (port %d); "
              "last done %.1f ms after the first rename" % (r + 1, statistics.median(times), max(times),
                                                             times.index(max(times)) + 1,
                                                             ms(max(plugged[p] + times[p - 1] / 1000 for p in plugged) - start)),
              flush=True)
        gone = st.pull(*range(1, 17))
        for port in range(1, 17):
            st.wait_event("removed", port_path(port), gone)
    st.stop()
    goal = one + PIPE_SLACK_MS
    print("pipelined: slowest board %.1f ms after its rename (goal at most %.1f + %.0f = %.1f ms): %s"
          % (worst_all, one, PIPE_SLACK_MS, goal, "met" if worst_all <= goal else "NOT met"), flush=True)


def main():
    mode = sys.argv[1] if len(sys.argv) > 1 else "linux"
    what = sys.argv[2] if len(sys.argv) > 2 else "all"
    benches = {"plug": bench_plug, "idle": bench_idle, "pipeline": bench_pipeline}
    if mode not in ("linux", "wine") or (what != "all" and what not in benches):
        sys.exit("usage: bench/qvtool_station.py [linux|wine] [plug|idle|pipeline|all]")
    tool = Tool(mode)
    work = tempfile.mkdtemp(prefix="qvtool-station-")
    try:
        part, template = prepared_part(tool, work)
        print("%s, load average %s" % (mode, " ".join("%.2f" % l for l in os.getloadavg())), flush=True)
        for name in (benches if what == "all" else [what]):
            benches[name](tool, work, part, template)
        print("load average after: %s" % " ".join("%.2f" % l for l in os.getloadavg()), flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
