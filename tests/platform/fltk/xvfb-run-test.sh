#!/usr/bin/env bash
# Runs one command on a private, throw-away X display, for tests that open
# real windows.
#
#   xvfb-run-test.sh [--screen WxHxDEPTH] [--timeout SECONDS] COMMAND [ARG...]
#
# Starts Xvfb on a display number it picks itself (-displayfd: no clash with
# other servers, or other tests running at the same time), waits until the
# server is ready, runs COMMAND with DISPLAY set to it and exits with the
# command's status. The server is always stopped, also when the command
# fails, times out (default 60 s: killed, status 124) or the script is
# interrupted. Without Xvfb it prints why and exits 77; CTest tests mark
# that as skipped with the SKIP_RETURN_CODE 77 property.
#
# Other variables for COMMAND: QV_XVFB_DISPLAY (the same as DISPLAY).
# Example (CMake):
#   add_test(NAME my_smoke COMMAND tests/platform/fltk/xvfb-run-test.sh
#            --timeout 30 $<TARGET_FILE:prog> args...)
#   set_tests_properties(my_smoke PROPERTIES SKIP_RETURN_CODE 77)
set -u

screen=1024x768x24
limit=60
while [ $# -gt 0 ]; do
  case "$1" in
    --screen) screen=$2; shift 2 ;;
    --timeout) limit=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
if [ $# -eq 0 ]; then
  echo "usage: $0 [--screen WxHxD] [--timeout SECONDS] COMMAND [ARG...]" >&2
  exit 2
fi
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIP: Xvfb is not installed (Debian package xvfb)" >&2
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/qv-xvfb.XXXXXX") || exit 1
xvfb_pid=
stop() {
  if [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
    kill "$xvfb_pid" 2>/dev/null
    for _ in 1 2 3 4 5 6 7 8 9 10; do
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 130' INT TERM

# Xvfb writes the display number to fd 3 once it accepts connections. The
# file exists before the server starts, so the wait below can read it at once.
: >"$work/display"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset \
  3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
number=
for _ in $(seq 1 100); do
  number=$(tr -dc '0-9' <"$work/display")
  [ -n "$number" ] && break
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then break; fi
  sleep 0.05
done
if [ -z "$number" ]; then
  echo "xvfb-run-test: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi

export DISPLAY=":$number" QV_XVFB_DISPLAY=":$number"
timeout --kill-after=5 "$limit" "$@"
status=$?
[ $status -eq 124 ] && echo "xvfb-run-test: timed out after ${limit}s: $*" >&2
exit $status
