"""A qvtool command that serves a page, started for a browser case, and
the cases' check().

    server = Served(args, work, ["ledger", "serve", "--http", "127.0.0.1:0", ...], "serve")
    port = server.wait_port()
    ...
    status = server.stop(signal.SIGINT)

It runs in the case's folder with a state folder of its own (under Wine
through scripts/wine-run.sh, args.wine), standard output and error in
TAG.out and TAG.err there, in a session of its own and dying with the case.
"""

import argparse
import os
import shutil
import signal
import subprocess
import time

import cdp


class Failure(Exception):
    """What a case found wrong; the case prints it and fails."""


def check(condition, what):
    if not condition:
        raise Failure(what)


# What goes wrong with the served program itself is a failure of the case.
ServedError = Failure


def case_arguments(parser=None):
    """The options every browser case takes (the program, under Wine its
    launcher and build, the case's folder, where screenshots go), and the
    case's folder made anew: (args, work)."""
    parser = parser or argparse.ArgumentParser()
    parser.add_argument("--qvtool", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--shots")
    parser.add_argument("--wine")
    parser.add_argument("--win-build")
    args = parser.parse_args()
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    return args, work


class Served:
    def __init__(self, args, work, qvtool_args, tag, extra_env=None):
        self.args, self.work, self.tag = args, work, tag
        self.err_path = os.path.join(work, tag + ".err")
        env = dict(os.environ)
        env["XDG_STATE_HOME"] = os.path.join(work, "state")
        env.update(extra_env or {})
        command = [args.qvtool] + qvtool_args
        if args.wine:
            env["QV_WIN_BUILD"] = args.win_build
            command = [args.wine] + command
        with open(self.err_path, "wb") as err, open(os.path.join(work, tag + ".out"), "wb") as out:
            self.process = subprocess.Popen(command, cwd=work, env=env, stdin=subprocess.DEVNULL, stdout=out,
                                            stderr=err, start_new_session=True, preexec_fn=cdp.die_with_parent)
        self.port = None

    def err(self):
        with open(self.err_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def wait_port(self, timeout=90):
        """The port it says it serves on ("qvtool: serving http://127.0.0.1:PORT/")."""
        until = time.monotonic() + timeout
        while time.monotonic() < until:
            for line in self.err().splitlines():
                if line.startswith("qvtool: serving http://127.0.0.1:"):
                    self.port = int(line.rsplit(":", 1)[1].strip("/"))
                    return self.port
            if self.process.poll() is not None:
                raise ServedError("qvtool ended with %s: %s" % (self.process.returncode, self.err()))
            time.sleep(0.05)
        raise ServedError("qvtool never said where it serves: " + self.err())

    def program_pid(self):
        """The process a signal goes to: under Wine the Windows program
        itself (found by this case's state folder), as a console's Ctrl-C
        reaches it."""
        if not self.args.wine:
            return self.process.pid
        mark = ("XDG_STATE_HOME=" + os.path.join(self.work, "state")).encode()
        for name in os.listdir("/proc"):
            if not name.isdigit():
                continue
            try:
                with open("/proc/%s/cmdline" % name, "rb") as f:
                    command = f.read().split(b"\0")[0]
                if command != self.args.qvtool.encode():
                    continue
                with open("/proc/%s/environ" % name, "rb") as f:
                    if mark in f.read().split(b"\0"):
                        return int(name)
            except OSError:
                continue
        raise ServedError("the Windows qvtool was not found")

    def stop(self, sig=signal.SIGINT, timeout=60):
        if self.process.poll() is None:
            os.kill(self.program_pid(), sig)
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise ServedError("qvtool did not end on signal %d" % sig)

    def kill(self):
        if self.process.poll() is None:
            try:
                if self.args.wine:
                    os.kill(self.program_pid(), signal.SIGKILL)
            except (ServedError, OSError):
                pass
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
