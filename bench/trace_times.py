#!/usr/bin/env python3
"""trace_times.py TRACE -- COMMAND...: where a gang's time goes, from its trace.

The simulated board's trace has no times: this runs COMMAND (a `qvtool eeprom write --all`, Linux or
under scripts/wine-run.sh, its world's trace at TRACE) and stamps every line of TRACE as it appears
(inotify wakes the reader; time.monotonic(), so within a fraction of a millisecond on an idle
machine). Then, per board (its "[n]" tag; a world of one board tags nothing), the phases of a write: from the command's start to the
board's first call (start-up, enumeration, its worker's bind), its first read of the part, the wait
from the end of that read to its first data word (the board's turn to take its serial, and the
book's durable record of it), the write and its read-back. Prints the median and the largest of each
phase over the boards, and the spread of the boards' turns (last first data word minus the first).
A measuring aid for the figures in bench/README.md, not a test.
"""
import ctypes
import os
import re
import statistics
import subprocess
import sys
import threading
import time

TAG = re.compile(rb"^\[(\d+)\] ")


def main():
    if len(sys.argv) < 4 or sys.argv[2] != "--":
        sys.exit("usage: bench/trace_times.py TRACE -- COMMAND...")
    trace, command = sys.argv[1], sys.argv[3:]
    open(trace, "w").close()
    libc = ctypes.CDLL(None, use_errno=True)
    fd = libc.inotify_init()
    if fd < 0 or libc.inotify_add_watch(fd, trace.encode(), 0x2) < 0:  # IN_MODIFY
        sys.exit("trace_times.py: no inotify on " + trace)
    lines = []  # (time, line)
    done = threading.Event()

    def follow():
        with open(trace, "rb") as f:
            rest = b""
            while True:
                chunk = f.read()
                at = time.monotonic()
                if chunk:
                    parts = (rest + chunk).split(b"\n")
                    rest = parts.pop()
                    lines.extend((at, p) for p in parts)
                elif done.is_set():
                    return
                else:
                    os.read(fd, 4096)

    reader = threading.Thread(target=follow)
    reader.start()
    start = time.monotonic()
    status = subprocess.run(command, stdout=subprocess.DEVNULL).returncode
    end = time.monotonic()
    done.set()
    with open(trace, "ab") as f:
        f.write(b"\n")  # wakes the reader for its last look
    reader.join()

    boards = {}
    for at, line in lines:
        m = TAG.match(line)
        if line:  # a world of one board tags nothing
            boards.setdefault(int(m.group(1)) if m else 0, []).append((at, line[m.end():] if m else line))
    phases = {"to first call": [], "first read": [], "read end to first data word": [], "write and read-back": []}
    words = []
    for calls in boards.values():
        first = calls[0][0]
        data = [i for i, (_, l) in enumerate(calls) if l.startswith(b"set 0x1008 ")]
        if not data:
            continue
        # The read: its first word to the pause after its last (a write then reads the signature
        # word again, unpaused, after the board's turn).
        reads = [i for i, (_, l) in enumerate(calls[: data[0]]) if l.startswith(b"get 0x1008 ")]
        pauses = [i for i, (_, l) in enumerate(calls[: data[0]]) if l.startswith(b"sleep ")]
        read_start, read_end = calls[reads[0]][0], calls[pauses[-1]][0]
        phases["to first call"].append(first - start)
        phases["first read"].append(read_end - read_start)
        phases["read end to first data word"].append(calls[data[0]][0] - read_end)
        phases["write and read-back"].append(calls[-1][0] - calls[data[0]][0])
        words.append(calls[data[0]][0])
    print("status %d, %d boards written, wall %.1f ms" % (status, len(words), (end - start) * 1000))
    for name, values in phases.items():
        if values:
            print("  %-28s median %7.1f ms, largest %7.1f ms" % (name, statistics.median(values) * 1000,
                                                                max(values) * 1000))
    if words:
        print("  first data words from the first board's to the last's: %.1f ms" % ((max(words) - min(words)) * 1000))


if __name__ == "__main__":
    main()
