#!/usr/bin/env bash
# run_bench.sh [BUILD_DIR]   (default: build, as scripts/build.sh makes it)
#
# Figures for qvBurn, against the targets in bench/README.md:
#  1. headless, on a simulated signed 256-byte part: the time of one "Read
#     EPROM" (64 words, each followed by a 2 ms pause) and of one clean
#     "Write EPROM" (no pause), from runs with 0 and with N clicks;
#  2. in a real window under Xvfb (needs the FLTK backend): the time until the
#     dialog is mapped, side by side with a bare FLTK window, and qvBurn's peak
#     resident memory.
# Prints the figures and whether each target is met; exits 0 either way.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
reads=${QV_BENCH_READS:-20}
writes=${QV_BENCH_WRITES:-20}
rounds=${QV_BENCH_ROUNDS:-5}

targets=(qvBurn)
if grep -q '^bare_fltk:' <(cmake --build "$build" --target help 2>/dev/null); then
  targets+=(bare_fltk map_timer)
fi
cmake --build "$build" -j 2 --target "${targets[@]}" >/dev/null
qvburn=$build/eprom/qvBurn

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# One run of qvBurn with world $1 and script $2 on a fresh copy of the signed
# part; prints its wall time in ms.
timed_run() {
  cp examples/signed-eeprom.bin "$tmp/eeprom.bin"
  : >"$tmp/trace.log"
  local t0 t1
  t0=$(now_ms)
  XDG_STATE_HOME=$tmp/state QV_SIM=$1 QV_UI_SCRIPT=$2 "$qvburn" >/dev/null
  t1=$(now_ms)
  echo $((t1 - t0))
}

# Best of $rounds wall times (ms) with script $1, without a trace (writing it
# would be timed too); then one traced run, whose trace stays in
# $tmp/trace.log for counting.
best_run() {
  local best= t
  for ((r = 0; r < rounds; ++r)); do
    t=$(timed_run "$tmp/world.toml" "$1")
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  timed_run "$tmp/traced.toml" "$1" >/dev/null
  echo "$best"
}

verdict() { if awk "BEGIN { exit !($1) }"; then echo "met"; else echo "MISSED"; fi; }

cat >"$tmp/world.toml" <<'WORLD'
[[device]]
name = "USB 6250 Video"
[device.eeprom]
size = 256
file = "eeprom.bin"
WORLD
{ echo 'trace = "trace.log"'; cat "$tmp/world.toml"; } >"$tmp/traced.toml"
echo "click 1127" >"$tmp/none.script"
{ for ((i = 0; i < reads; ++i)); do echo "click 3"; done; echo "click 1127"; } >"$tmp/reads.script"
{ for ((i = 0; i < writes; ++i)); do echo "click 1126"; done; echo "click 1127"; } >"$tmp/writes.script"

echo "== headless transfers (signed 256-byte part, best of $rounds runs)"
base=$(best_run "$tmp/none.script")
read_total=$(best_run "$tmp/reads.script")
read_pauses=$(grep -c '^sleep 2$' "$tmp/trace.log" || true)
write_total=$(best_run "$tmp/writes.script")
write_pauses=$(grep -c '^sleep 2$' "$tmp/trace.log" || true)
per_read=$(awk "BEGIN { printf \"%.1f\", ($read_total - $base) / $reads }")
per_write=$(awk "BEGIN { printf \"%.2f\", ($write_total - $base) / $writes }")
echo "start and exit alone:        ${base} ms"
echo "one Read EPROM:              ${per_read} ms (64 pauses of 2 ms = 128 ms; target <= 140.8 ms:" \
  "$(verdict "$per_read <= 140.8"))"
echo "  pauses in the trace:       ${read_pauses} for ${reads} reads and the read at start" \
  "(expected $((64 * (reads + 1))))"
write_pauses=$((write_pauses - 64))  # the read at start
echo "one clean Write EPROM:       ${per_write} ms; pauses of ${writes} writes: ${write_pauses}" \
  "(target 0: $(verdict "$write_pauses == 0"))"

echo
echo "== real window under Xvfb (median of $rounds runs)"
if [ ! -x "$build/bench/bare_fltk" ] || [ ! -d "$build/platform/user/fltk" ]; then
  echo "skipped: this build has no FLTK backend or no bare_fltk"
  exit 0
fi
XDG_STATE_HOME=$tmp/state tests/platform/fltk/xvfb-run-test.sh --timeout 300 \
  bench/window_bench.sh "$build" "$rounds" || echo "skipped: the window benchmark did not run"
