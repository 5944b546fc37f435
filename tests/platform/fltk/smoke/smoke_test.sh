#!/usr/bin/env bash
# Clicks and types through the smoke dialog in a real window and compares
# what its dialog procedure received with the expected log. Run it on a
# display of its own (xvfb-run-test.sh): without a window manager, window
# coordinates are client coordinates.
#
#   smoke_test.sh PROGRAM EXPECTED_LOG ARTIFACT_DIR
#
# Leaves fltk_smoke_dialog.png and fltk_smoke_message.png in ARTIFACT_DIR.
set -u
program=$1 expected=$2 artifacts=$3
source "$(dirname "$0")/../smoke_lib.sh"
smoke_require xdotool import
mkdir -p "$artifacts"
smoke_workdir qv-smoke
log=$work/log

fail() {
  echo "FAIL: $*" >&2
  echo "--- program log:" >&2
  cat "$log" >&2
  echo "--- program stderr:" >&2
  cat "$work/err" >&2
  exit 1
}

# Waits (10 s at most) until the log holds `count` lines equal to `line`.
wait_line() {
  local line=$1 count=${2:-1}
  for _ in $(seq 1 200); do
    [ "$(grep -cxF -- "$line" "$log")" -ge "$count" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "program ended while waiting for: $line"
    sleep 0.05
  done
  fail "timed out waiting for: $line"
}

visible_windows() { xdotool search --onlyvisible --name '' 2>/dev/null | wc -l; }


"$program" >"$log" 2>"$work/err" &
pid=$!
wait_line init
dialog=$(timeout 10 xdotool search --sync --onlyvisible --name '^FLTK Smoke$' | awk 'NR == 1')
[ -n "$dialog" ] || fail "no window \"FLTK Smoke\""
# The hidden main window has no X window at all, mapped or not.
[ -z "$(xdotool search --name '^Smoke Main$' 2>/dev/null)" ] || fail "the hidden main window exists on the display"

click $(centre 48 19 80 12)               # the name edit (has the focus already)
xdotool type --delay 30 "Hi"
wait_line "cmd 107 0x300" 2               # each change copied into the status edit
click $(centre 136 20 10 10)              # "Enabled": on its box
wait_line "cmd 102 0x0"
click $(centre 56 36 40 10)               # radio "Right"
wait_line "cmd 104 0x0"
click $(centre 62 129 50 14)              # "Disabled": takes nothing
click $(centre 136 34 40 13)              # push-like "Bold"
wait_line "cmd 105 0x0"
before=$(visible_windows)
read -r x _ <<<"$(centre 48 50 80 12)"
click "$x" 91                             # the combo box's closed field (81 + 21 / 2)
wait_line "cmd 106 0x3"
for _ in $(seq 1 100); do                 # the list drops down in a window of its own
  [ "$(visible_windows)" -gt "$before" ] && break
  sleep 0.05
done
xdotool key Down Return                   # "a/b", one below "Plain"
wait_line "cmd 106 0x1"
import -window "$dialog" "$artifacts/fltk_smoke_dialog.png" || fail "no screenshot"

click $(centre 7 129 50 14)               # "Warn...": a message box
box=$(timeout 10 xdotool search --sync --onlyvisible --name '^Smoke Warning$' | awk 'NR == 1')
[ -n "$box" ] || fail "no message box"
import -window "$box" "$artifacts/fltk_smoke_message.png" || fail "no screenshot"
xdotool windowfocus --sync "$box" key Return
wait_line "box 1"
xdotool windowfocus --sync "$dialog" key shift+Tab    # back from "Warn..." to the status edit
wait_line "cmd 107 0x100"
xdotool key Return                        # the default button, OK
wait_line "end 1"
wait "$pid"
status=$?
pid=
[ $status -eq 0 ] || fail "program exit status $status"
diff -u "$expected" "$log" >&2 || fail "the dialog procedure saw other notifications"
echo "smoke test passed; screenshots in $artifacts"
