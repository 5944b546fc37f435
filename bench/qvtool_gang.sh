#!/usr/bin/env bash
# qvtool_gang.sh [linux|wine] [ROUNDS]: eight boards at once against one.
#
# Two worlds of simulated boards, one of 8 and one of 1, every part already
# holding the template with a serial number. Each round re-programs both
# with `eeprom write --all --serial 'SN{n:06}'` (a serial-only change: one
# data word per board), one after the other, the order alternating from
# round to round; the medians of the wall times are compared. Goals: the 8
# boards within 1.25 x one board's time on Linux, 1.5 x under Wine.
#
# linux runs build/tools/qvtool/qvtool, wine build-win/tools/qvtool/qvtool.exe
# through scripts/wine-run.sh. Builds nothing.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
mode=${1:-linux}
rounds=${2:-11}
case $mode in
  linux) run=("$root/build/tools/qvtool/qvtool"); goal=1.25 ;;
  wine) run=("$root/scripts/wine-run.sh" "$root/build-win/tools/qvtool/qvtool.exe"); goal=1.5 ;;
  *) echo "usage: bench/qvtool_gang.sh [linux|wine] [ROUNDS]" >&2; exit 2 ;;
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
world eight 8
tool one eeprom template --chip 12 -o t.bin
cp one/t.bin eight/t.bin
for w in one eight; do tool "$w" eeprom write t.bin --all --serial 'SN{n:06}' --no-backup; done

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
eights=()
for r in $(seq "$rounds"); do
  if (( r % 2 )); then ones+=("$(write one)"); eights+=("$(write eight)")
  else eights+=("$(write eight)"); ones+=("$(write one)"); fi
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
m1=$(median "${ones[@]}")
m8=$(median "${eights[@]}")
trace=$(cat eight/trace.log)
words=$(grep -c '\] set 0x1008 ' <<<"$trace" || true)
echo "$mode, $rounds rounds: 1 board median ${m1} us, 8 boards median ${m8} us"
echo "data words written in the last 8-board run: $words (serial-only change: 8 expected)"
awk -v a="$m8" -v b="$m1" -v g="$goal" \
  'BEGIN { r = a / b; printf "ratio 8 / 1: %.2f (goal at most %s): %s\n", r, g, r <= g ? "met" : "NOT met" }'
