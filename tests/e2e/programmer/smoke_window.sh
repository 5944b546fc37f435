#!/usr/bin/env bash
# qvBurn in a real window: run it on a display of its own
# (tests/platform/fltk/xvfb-run-test.sh), with the built-in simulated board and
# its EEPROM under a private state folder. Clicks "QV6150 Default" and "Write
# EPROM", answers the message box, closes the dialog with Escape and checks
# that the program exits 0 and that the camera template reached the part.
# Without a window manager, window coordinates are client coordinates.
#
#   smoke_window.sh QVBURN ARTIFACT_DIR
#
# Leaves qvburn_dialog.png and qvburn_message.png (the whole screen) in
# ARTIFACT_DIR.
set -u
program=$1 artifacts=$2
source "$(dirname "$0")/../../platform/fltk/smoke_lib.sh"
smoke_require xdotool import od
mkdir -p "$artifacts"
smoke_workdir qvburn-smoke

fail() {
  echo "FAIL: $*" >&2
  echo "--- qvBurn stderr:" >&2
  cat "$work/err" >&2
  exit 1
}


unset QV_UI QV_UI_SCRIPT QV_SIM
XDG_STATE_HOME=$work/state "$program" >"$work/out" 2>"$work/err" &
pid=$!
dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^QV6150/6250/6260/6270 EPROM Programmer$' | awk 'NR == 1')
[ -n "$dialog" ] || fail "no programmer dialog"
sleep 0.3
import -window root "$artifacts/qvburn_dialog.png" || fail "no screenshot"

click $(centre 343 100 64 14)             # "QV6150 Default"
click $(centre 343 178 64 14)             # "Write EPROM"
box=$(timeout 20 xdotool search --sync --onlyvisible --name '^QV6150/QV6250/QV6260/QV6270 EPROM Programmer$' | awk 'NR == 1')
[ -n "$box" ] || fail "no message box after Write EPROM"
sleep 0.3
import -window root "$artifacts/qvburn_message.png" || fail "no screenshot"
xdotool windowfocus --sync "$box" key Return
for _ in $(seq 1 100); do                 # the box is gone when it has been answered
  xdotool search --onlyvisible --name '^QV6150/QV6250/QV6260/QV6270 EPROM Programmer$' >/dev/null 2>&1 || break
  sleep 0.05
done
xdotool windowfocus --sync "$dialog" key Escape

for _ in $(seq 1 200); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
wait "$pid"
status=$?
pid=
[ $status -eq 0 ] || fail "qvBurn exit status $status"
product=$(od -An -tx1 -j6 -N2 "$work/state/qv/eeprom.bin" 2>/dev/null | tr -d ' \n')
[ "$product" = "5061" ] || fail "the EEPROM holds product bytes '$product', not the camera's 50 61"
echo "qvBurn smoke test passed; screenshots in $artifacts"
