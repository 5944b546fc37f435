#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a normal
# build and one under AddressSanitizer and UndefinedBehaviorSanitizer; the
# cases where boards work at once a third time, under ThreadSanitizer. The
# Windows compile of the program code comes first; the fuzz targets, a few
# seconds each under libFuzzer, come last. Ends with a line per suite saying
# what ran, so that a suite that shrank or never ran shows.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
summary=()
trap 'if ((${#summary[@]})); then echo; echo "what ran:"; printf "  %s\n" "${summary[@]}"; fi' EXIT

# suite LABEL PRESET: runs the preset's tests and keeps the line saying what
# ran; fails when a test failed, did not run, or the suite is empty. A test
# that timed out is run once more (the presets' repeat after-timeout: Wine 8
# now and then leaves a process hanging after its work is done); the line
# names every such test, so a retry never passes unseen.
suite() {
  local label=$1 preset=$2 dir junit log status=0 line retried
  dir=$root/$(scripts/build.sh --print-dir "$preset")
  junit=$dir/ctest-junit.xml
  log=$dir/ctest-output.log
  rm -f "$junit"
  ctest --preset "$preset" --output-junit "$junit" 2>&1 | tee "$log" || status=${PIPESTATUS[0]}
  if ! line=$(scripts/suite-summary.sh "$label" "$junit") && ((status == 0)); then
    status=1
  fi
  retried=$(sed -n 's/.*Test *#[0-9]*: \([^ ]*\) .*\*\*\*Timeout.*/\1/p' "$log" | sort -u | tr '\n' ' ')
  [ -z "$retried" ] || line+="; retried after a timeout: ${retried% }"
  summary+=("$line")
  return "$status"
}

scripts/install-deps.sh

scripts/build-windows.sh

scripts/build.sh default
suite normal default
# The Windows build's cases are part of the normal suite: none is a failure
# (Wine or the cross compiler missing when build/ was configured).
if [[ ${summary[-1]} != *"Windows build under Wine"* ]]; then
  echo "test.sh: the normal suite ran no case of the Windows build under Wine" >&2
  exit 1
fi

scripts/build.sh asan
suite sanitizers asan

# Boards worked at once: qvtool's gang and the simulated world's threads.
scripts/build.sh tsan
suite ThreadSanitizer tsan

# Long campaigns: bench/fuzz.sh without --seconds.
bench/fuzz.sh --seconds 10
summary+=("fuzz: every target 10 s under libFuzzer")
