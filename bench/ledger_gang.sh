#!/usr/bin/env bash
# ledger_gang.sh [BOARDS...] [-- ROUNDS]: what the ledger costs per board of
# a gang: BOARDS boards (default 8 and 64) written at once with --all, each
# round on blank parts, with the counter file, a SQLite3 ledger and a
# PostgreSQL ledger (a private server over its socket); the medians of the
# whole-process wall times, and the ledger's cost per board over the counter
# file. Builds nothing (build/ must hold the default build).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
sizes=()
rounds=7
while (($#)); do
  if [ "$1" = -- ]; then rounds=$2; break; fi
  sizes+=("$1")
  shift
done
((${#sizes[@]})) || sizes=(8 64)
. "$root/bench/ledger_bench_setup.sh"
export LC_ALL=C.UTF-8
"$qvtool" eeprom template --chip 12 -o t.bin >/dev/null

now() { date +%s%N; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for n in "${sizes[@]}"; do
  : >"world-$n.toml"
  for ((b = 0; b < n; b++)); do
    printf '[[device]]\nname = "USB 6250 Video"\nchip_id = 18\nchip_config = 0x10\n[device.eeprom]\nsize = 256\nfile = "e%s-%s.bin"\n' \
      "$n" "$b" >>"world-$n.toml"
  done
  export QV_SIM=$work/world-$n.toml
  declare -A times=()
  for r in $(seq 0 "$rounds"); do
    for kind in counter sqlite postgresql; do
      case $kind in
        counter) extra=(--counter "counter-$n.txt") ;;
        sqlite) extra=(--ledger "Driver=SQLite3;Database=$work/ledger-$n.db") ;;
        postgresql) extra=(--ledger "$pg_connection") ;;
      esac
      rm -f e"$n"-*.bin
      t0=$(now)
      "$qvtool" eeprom write t.bin --all --serial "N$n-{n:06}" --no-backup --station "bench-$kind" \
        "${extra[@]}" >/dev/null
      t1=$(now)
      ((r == 0)) || times[$kind]+="$(((t1 - t0) / 1000)) "  # round 0 warms up and makes the tables
    done
  done
  # shellcheck disable=SC2086
  base=$(median ${times[counter]})
  echo "$n boards at once, median of $rounds runs:"
  for kind in counter sqlite postgresql; do
    # shellcheck disable=SC2086
    m=$(median ${times[$kind]})
    echo "  $kind: $m us; $(((m - base) / n)) us per board more than the counter file"
  done
done
