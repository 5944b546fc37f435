#!/usr/bin/env bash
# qvtool_gang.sh [linux|wine] [ROUNDS] [BOARDS]: BOARDS boards at once (8
# unless told) against one.
#
# Two worlds of simulated boards, one of BOARDS and one of 1, every part
# already holding the template with a serial number. Each round re-programs
# both with `eeprom write --all --serial 'SN{n:06}'` (a serial-only change:
# a data word or two per board), one after the other, the order alternating from
# round to round; the medians of the wall times are compared. Goals, of the
# many boards' time over one board's: 8 boards 1.25 x on Linux, 1.5 x under
# Wine; 64 boards 1.1 x on Linux, 1.5 x under Wine; 128 boards 1.25 x on
# Linux. Other counts have no goal.
#
# linux runs build/tools/qvtool/qvtool, wine build-win/tools/qvtool/qvtool.exe
# through scripts/wine-run.sh. Builds nothing.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
mode=${1:-linux}
rounds=${2:-11}
boards=${3:-8}
case $mode in
  linux) run=("$root/build/tools/qvtool/qvtool") ;;
  wine) run=("$root/scripts/wine-run.sh" "$root/build-win/tools/qvtool/qvtool.exe") ;;
  *) echo "usage: bench/qvtool_gang.sh [linux|wine] [ROUNDS] [BOARDS]" >&2; exit 2 ;;
esac
case $mode:$boards in
  linux:8 | linux:128) goal=1.25 ;;
  linux:64) goal=1.1 ;;
  wine:8 | wine:64) goal=1.5 ;;
  *) goal= ;;
esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

world() {  # world NAME BOARDS
  mkdir -p "$1"
  {
    echo 'trace = "trace.log"'
    for i in $(seq "$2"); do
      printf '[[device]]\nname = "USB 6250 Video"\nchip_id = 18\nchip_config = 0x10\n[device.eeprom]\nsize = 256\nfile = "eeprom%d.bin"\n' "$i"
    done
  } > "$1/world.toml"
}
tool() {  # tool WORLD ARGS...: in the world's folder, output discarded
  local dir=$1
  shift
  (cd "$dir" && QV_SIM=$work/$dir/world.toml "${run[@]}" "$@" >/dev/null)
}
world one 1
world many "$boards"
tool one eeprom template --chip 12 -o t.bin
cp one/t.bin many/t.bin
for w in one many; do tool "$w" eeprom write t.bin --all --serial 'SN{n:06}' --no-backup; done

now() { date +%s%N; }
write() {  # write WORLD: prints the wall time in microseconds
  : > "$1/trace.log"
  local t0 t1
  t0=$(now)
  tool "$1" eeprom write t.bin --all --serial 'SN{n:06}' --no-backup
  t1=$(now)
  echo $(( (t1 - t0) / 1000 ))
}
ones=()
manys=()
for r in $(seq "$rounds"); do
  if (( r % 2 )); then ones+=("$(write one)"); manys+=("$(write many)")
  else manys+=("$(write many)"); ones+=("$(write one)"); fi
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
m1=$(median "${ones[@]}")
mn=$(median "${manys[@]}")
trace=$(cat many/trace.log)
words=$(grep -c '\] set 0x1008 ' <<<"$trace" || true)
echo "$mode, $rounds rounds, load average $(cut -d' ' -f1-3 /proc/loadavg): 1 board median ${m1} us, $boards boards median ${mn} us"
# A serial-only change writes the words of the serial's changed digits: one
# a board while the numbers change in their last digit only, two or three when
# a run's numbers cross tens or hundreds.
echo "data words written in the last $boards-board run: $words (serial-only change: $boards to $((3 * boards)))"
awk -v a="$mn" -v b="$m1" -v g="$goal" -v n="$boards" \
  'BEGIN { r = a / b; printf "ratio %d / 1: %.2f", n, r
           if (g == "") print " (no goal at this count)"
           else printf " (goal at most %s): %s\n", g, r <= g ? "met" : "NOT met" }'
