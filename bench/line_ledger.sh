#!/usr/bin/env bash
# line_ledger.sh [ROUNDS] [BOARDS]: what the shared ledger costs and how it
# stands a line. Builds nothing (build/ must hold the default build).
#
# 1. The cost of a ledger per board: one board re-programmed with a new
#    serial each round (a new blank part, so every round takes a number),
#    with the counter file, a SQLite3 ledger and a PostgreSQL ledger (a
#    private server, over its socket), in turn; the medians of the
#    whole-process wall times, and the difference to the counter file.
# 2. The line: 4 stations x BOARDS boards (default 25) at once, a third of
#    the runs killed, the PostgreSQL server restarted once (the test case
#    LineStress with QV_STRESS_BOARDS), its figures per engine.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rounds=${1:-11}
boards=${2:-25}
. "$root/bench/ledger_bench_setup.sh"
printf 'trace = "trace.log"\n[[device]]\nname = "USB 6250 Video"\nchip_id = 18\nchip_config = 0x10\n[device.eeprom]\nsize = 256\nfile = "eeprom.bin"\n' >world.toml
export QV_SIM=$work/world.toml LC_ALL=C.UTF-8
"$qvtool" eeprom template --chip 12 -o t.bin >/dev/null

now() { date +%s%N; }
once() {  # once KIND: one new board, its wall time in microseconds
  local extra=()
  case $1 in
    counter) extra=(--counter counter.txt) ;;
    sqlite) extra=(--ledger "Driver=SQLite3;Database=$work/ledger.db") ;;
    postgresql) extra=(--ledger "$pg_connection") ;;
  esac
  rm -f eeprom.bin
  local t0 t1
  t0=$(now)
  "$qvtool" eeprom write t.bin --serial 'SN{n:06}' --no-backup "${extra[@]}" >/dev/null
  t1=$(now)
  echo $(( (t1 - t0) / 1000 ))
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
declare -A times
for kind in counter sqlite postgresql; do once "$kind" >/dev/null; done  # tables made, caches warm
for r in $(seq "$rounds"); do
  for kind in counter sqlite postgresql; do times[$kind]+="$(once "$kind") "; done
done
# shellcheck disable=SC2086
base=$(median ${times[counter]})
echo "one board, a new serial, median of $rounds whole runs:"
for kind in counter sqlite postgresql; do
  # shellcheck disable=SC2086
  m=$(median ${times[$kind]})
  echo "  $kind: $m us ($(( m - base )) us more than the counter file)"
done

echo "the line, 4 stations x $boards boards:"
log=$(QV_STRESS_BOARDS=$boards ctest --test-dir "$root/build" -R '^(qvtool\.Stations|ledger\.pg_)' -V 2>&1 || true)
grep -E '^[0-9]+: (counter|sqlite|postgresql): ' <<<"$log" | sed 's/^[0-9]*: /  /'
grep -E 'tests passed|tests failed' <<<"$log" | sed 's/^/  /'
