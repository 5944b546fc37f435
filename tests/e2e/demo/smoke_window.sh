#!/usr/bin/env bash
# qvProbe in a real window: run it on a display of its own
# (tests/platform/fltk/xvfb-run-test.sh) against a world of its own, a
# "USB 6250 Video" board with chip number 18 and an I2C device at 0x88 that
# answers. Reads property 0x101c, selects the device 0x88, opens and closes
# the driver's property frame, then presses Enter in a text field, which is
# the default button Exit. Checks that the program exits 0 and that the
# driver saw exactly the calls of the read and the Select, in order.
# Without a window manager, window coordinates are client coordinates.
#
#   smoke_window.sh QVPROBE ARTIFACT_DIR
#
# Leaves qvprobe_dialog.png (the dialog after the read and the Select) and
# qvprobe_property_frame.png in ARTIFACT_DIR, and on failure
# qvprobe_failure.png (the whole screen).

# centre prints "X Y", split on purpose into click's two arguments:
# shellcheck disable=SC2046
set -u
program=$(realpath "$1") artifacts=$2
source "$(dirname "$0")/../../platform/fltk/smoke_lib.sh"
smoke_require xdotool import
mkdir -p "$artifacts"
smoke_workdir qvprobe-smoke

fail() {
  echo "FAIL: $*" >&2
  import -window root "$artifacts/qvprobe_failure.png" 2>/dev/null &&
    echo "the screen is in $artifacts/qvprobe_failure.png" >&2
  echo "--- driver trace:" >&2
  cat "$work/trace.log" >&2 2>/dev/null
  echo "--- qvProbe stderr:" >&2
  cat "$work/err" >&2
  exit 1
}

cat >"$work/world.toml" <<'EOF'
trace = "trace.log"
[[device]]
name = "USB 6250 Video"
chip_id = 18
[[device.i2c]]
address = 0x88
format = 0x010201
EOF

caption='^QV6200 Custom Property Demo$'
frame_caption='^Properties$'

# Clicks a text field and types into it. The X focus follows the pointer
# (no window manager, nobody sets it): keys go to the window under it. No
# windowfocus here: an X focus change just before typing can cost the backend
# the first key.
type_into() {
  click $(centre "$1" "$2" "$3" "$4")
  xdotool type --delay 20 "$5"
}

# Every warning box bears the dialog's caption: a second window with it
# means the dialog warned where it should not have.
no_warning() {
  local count
  count=$(xdotool search --onlyvisible --name "$caption" 2>/dev/null | wc -l)
  [ "$count" -eq 1 ] ||
    fail "a warning box is open ($count windows titled \"QV6200 Custom Property Demo\") $1"
}

# Waits (10 s at most) until the trace holds `line`.
wait_trace() {
  for _ in $(seq 1 200); do
    grep -qxF -- "$1" "$work/trace.log" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || fail "qvProbe ended while waiting for the trace line: $1"
    sleep 0.05
  done
  no_warning "while waiting for the trace line: $1"
  fail "timed out waiting for the trace line: $1"
}

unset QV_UI QV_UI_SCRIPT
(cd "$work" && XDG_STATE_HOME=$work/state QV_SIM=$work/world.toml exec "$program") \
  >"$work/out" 2>"$work/err" &
pid=$!
dialog=
for _ in $(seq 1 200); do
  dialog=$(xdotool search --onlyvisible --name "$caption" 2>/dev/null | awk 'NR == 1')
  [ -n "$dialog" ] && break
  kill -0 "$pid" 2>/dev/null || fail "qvProbe ended before its dialog appeared"
  sleep 0.1
done
[ -n "$dialog" ] || fail "no demo dialog within 20 s"
wait_trace 'set 0x1006 00 -> 0x00000000'  # SetGpioMask(0) at start: the dialog is ready

type_into 79 17 40 14 101c                # Property ID (Hex): 1003
click $(centre 27 73 39 14)               # property Read: 1005
wait_trace 'get 0x101c -> 0x00000000 12000000'
no_warning "after the property Read"

type_into 206 37 21 14 88                 # Device Addr: 1027
click $(centre 235 37 28 14)              # Select: 1022
wait_trace 'set 0x101b 01020100 -> 0x00000000'
no_warning "after Select"
sleep 0.3
import -window "$dialog" "$artifacts/qvprobe_dialog.png" || fail "no screenshot of the dialog"

click $(centre 54 179 80 18)              # Display Prop Pages...: 1025
frame=$(timeout 20 xdotool search --sync --onlyvisible --name "$frame_caption" | awk 'NR == 1')
[ -n "$frame" ] || fail "no property frame after Display Prop Pages..."
sleep 0.3
import -window "$frame" "$artifacts/qvprobe_property_frame.png" ||
  fail "no screenshot of the property frame"
xdotool mousemove --window "$frame" 4 4   # the keys follow the pointer
xdotool key Return                          # OK is its default button
for _ in $(seq 1 100); do
  xdotool search --onlyvisible --name "$frame_caption" >/dev/null 2>&1 || break
  sleep 0.05
done
xdotool search --onlyvisible --name "$frame_caption" >/dev/null 2>&1 &&
  fail "Return did not close the property frame"
kill -0 "$pid" 2>/dev/null || fail "qvProbe ended with the property frame"

# Enter in a text field is Exit (IDOK), the default button.
click $(centre 79 17 40 14)
xdotool key Return
for _ in $(seq 1 200); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
kill -0 "$pid" 2>/dev/null && fail "qvProbe still runs 10 s after Return in the dialog"
wait "$pid"
status=$?
pid=
[ $status -eq 0 ] || fail "qvProbe exit status $status"

# The whole conversation with the driver: the GPIO mask at start, the read,
# the Select's address and format reads, and the format word the width
# fields send back as Select fills them in (twice each: update and change).
# The property frame and Exit make no calls.
cat >"$work/trace.expected" <<'EOF'
set 0x1005 01080000 -> 0x00000000
get 0x1006 -> 0x00000000 00
set 0x1005 01080000 -> 0x00000000
set 0x1006 00 -> 0x00000000
get 0x101c -> 0x00000000 12000000
set 0x100b 88000000 -> 0x00000000
get 0x1014 -> 0x00000000 01000000
get 0x1013 -> 0x00000000 01020100
set 0x101b 01000000 -> 0x00000000
set 0x101b 01000000 -> 0x00000000
set 0x101b 01020000 -> 0x00000000
set 0x101b 01020000 -> 0x00000000
set 0x101b 01020100 -> 0x00000000
set 0x101b 01020100 -> 0x00000000
EOF
if ! diff -u --label expected/trace --label actual/trace "$work/trace.expected" \
  "$work/trace.log" >"$work/trace.diff" 2>&1; then
  cat "$work/trace.diff" >&2
  fail "the driver calls differ from the expected ones (diff above)"
fi
echo "qvProbe smoke test passed; screenshots in $artifacts"
