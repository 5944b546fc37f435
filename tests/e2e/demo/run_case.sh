#!/usr/bin/env bash
# run_case.sh PROGRAM CASE WORKDIR
#
# Runs one end-to-end case of qvProbe. A case file holds sections, each opened
# by a line "=== NAME" and written to WORKDIR/NAME:
#   world.toml  the simulated world (QV_SIM); `trace = "trace.log"` records the
#               driver calls
#   script      the user's actions (QV_UI_SCRIPT)
#   transcript  what the program must print on standard output
#   trace       the driver calls it must make, the whole trace.log (optional)
# Lines before the first section describe the case. Prints a unified diff and
# fails on any difference.
set -euo pipefail
program=$1
case_file=$2
work=$3

rm -rf "$work"
mkdir -p "$work"
awk -v dir="$work" '
  /^=== / { file = dir "/" $2; printf "" > file; next }
  file != "" { print > file }
' "$case_file"
for section in world.toml script transcript; do
  if [ ! -f "$work/$section" ]; then
    echo "$case_file: no section \"=== $section\"" >&2
    exit 2
  fi
done

status=0
(
  cd "$work"
  XDG_STATE_HOME="$work/state" QV_SIM="$work/world.toml" QV_UI_SCRIPT="$work/script" \
    timeout 60 "$program" >"$work/transcript.out" 2>"$work/stderr.out"
) || status=$?

failed=0
if [ "$status" -ne 0 ]; then
  echo "qvProbe exited with status $status; standard error:"
  cat "$work/stderr.out"
  failed=1
fi
if ! diff -u --label expected/transcript --label actual/transcript \
  "$work/transcript" "$work/transcript.out"; then
  failed=1
fi
if [ -f "$work/trace" ]; then
  [ -f "$work/trace.log" ] || : >"$work/trace.log"
  if ! diff -u --label expected/trace --label actual/trace "$work/trace" "$work/trace.log"; then
    failed=1
  fi
fi
if [ "$failed" -ne 0 ] && [ -s "$work/stderr.out" ] && [ "$status" -eq 0 ]; then
  echo "standard error:"
  cat "$work/stderr.out"
fi
exit "$failed"
