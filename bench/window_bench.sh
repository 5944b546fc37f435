#!/usr/bin/env bash
# window_bench.sh BUILD_DIR ROUNDS, on a display of its own (run_bench.sh
# starts it through tests/platform/fltk/xvfb-run-test.sh): times qvBurn until
# its dialog is mapped, alternating with a bare FLTK window of the same size so
# that both see the same machine load, and reports qvBurn's peak resident
# memory. qvBurn runs on the built-in simulated board (its EEPROM under
# $XDG_STATE_HOME).
set -euo pipefail
build=$1 rounds=$2
unset QV_UI QV_UI_SCRIPT QV_SIM

verdict() { if awk "BEGIN { exit !($1) }"; then echo "met"; else echo "MISSED"; fi; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

bare_ms=() burn_ms=() burn_kb=()
time_bare() {
  read -r ms _ < <("$build/bench/map_timer" "$build/bench/bare_fltk")
  bare_ms+=("$ms")
}
time_burn() {
  read -r ms kb < <("$build/bench/map_timer" "$build/eprom/qvBurn")
  burn_ms+=("$ms")
  burn_kb+=("$kb")
}
# Which of the two goes first alternates, so that neither always meets the
# colder caches.
for ((r = 0; r < rounds; ++r)); do
  if ((r % 2 == 0)); then
    time_bare
    time_burn
  else
    time_burn
    time_bare
  fi
done
bare=$(median "${bare_ms[@]}")
burn=$(median "${burn_ms[@]}")
peak=$(printf '%s\n' "${burn_kb[@]}" | sort -n | tail -1)
ratio=$(awk "BEGIN { printf \"%.2f\", $burn / $bare }")
echo "bare FLTK window mapped:     ${bare} ms (${bare_ms[*]})"
echo "qvBurn dialog mapped:        ${burn} ms (${burn_ms[*]})"
echo "ratio:                       ${ratio} (target <= 1.25: $(verdict "$ratio <= 1.25"))"
echo "qvBurn peak resident memory: ${peak} kB, the most of ${burn_kb[*]}" \
  "(target < 16384 kB: $(verdict "$peak < 16384"))"
