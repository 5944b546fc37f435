#!/usr/bin/env bash
# qvtool_reprogram.sh [QVTOOL]: re-programming a board whose image differs
# only in its serial number, on the simulated board. Prints the data words
# written, the mandated pauses (2 ms after every word read, and after every
# failed write attempt) and the cycle's time (backup read, write, verify
# read) against them. The cycle is the second run's wall time less that of a
# run that starts the tool and the simulated world but touches no part.
set -euo pipefail
qvtool=${1:-build/tools/qvtool/qvtool}
qvtool=$(realpath "$qvtool")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cat > world.toml <<'W'
trace = "trace.log"
[[device]]
name = "USB 6250 Video"
[device.eeprom]
size = 256
file = "eeprom.bin"
W
export QV_SIM=$work/world.toml
"$qvtool" eeprom template --chip 12 -o t.bin >/dev/null
"$qvtool" eeprom write t.bin --serial 'SN{n:06}' --no-backup >/dev/null   # the first board: all words
now() { date +%s%N; }
runs=${RUNS:-10}
best=0; base=0
for i in $(seq "$runs"); do
  : > trace.log
  t0=$(now); "$qvtool" eeprom write t.bin --serial 'SN{n:06}' --backup-dir backups >/dev/null; t1=$(now)
  "$qvtool" list >/dev/null; t2=$(now)
  cycle=$(( (t1 - t0) / 1000 )); start=$(( (t2 - t1) / 1000 ))
  if [ "$best" = 0 ] || [ "$cycle" -lt "$best" ]; then best=$cycle; base=$start; words=$(grep -c '^set 0x1008 ' trace.log || true); sleeps=$(grep -c '^sleep 2' trace.log || true); fi
done
pauses=$(( sleeps * 2000 ))
net=$(( best - base ))
echo "data words written: $words (serial-only change)"
echo "mandated pauses: $sleeps x 2 ms = $(( pauses / 1000 )) ms"
echo "cycle: ${best} us wall, ${base} us start-up and listing, ${net} us net"
awk -v n="$net" -v p="$pauses" 'BEGIN { printf "ratio: %.3f of the mandated pauses (limit 1.1)\n", n / p }'
# The same number of 2 ms sleeps on this machine, to tell the tool's own cost
# from a loaded machine oversleeping.
if command -v python3 >/dev/null; then
  slept=$(python3 -c "
import time
t = time.perf_counter()
for _ in range($sleeps): time.sleep(0.002)
print(int((time.perf_counter() - t) * 1e6))")
  awk -v n="$net" -v s="$slept" 'BEGIN { printf "the pauses alone, slept here: %d us; cycle / slept pauses: %.3f\n", s, n / s }'
fi
