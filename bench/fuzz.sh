#!/usr/bin/env bash
# bench/fuzz.sh [--runs N | --seconds S] [TARGET...]
#
# Builds the libFuzzer targets of fuzz/ with clang (the fuzz preset,
# build-fuzz/) and runs each TARGET (default: all of image world script rc
# decoded cmdline) one after the other, niced, starting from its seed corpus
# and its regression inputs:
#   --runs N      a long campaign of N executions per target (default 10000000);
#                 the corpus grows in build-fuzz/campaign/TARGET and is kept
#                 for the next campaign
#   --seconds S   a bounded run (what scripts/test.sh does), in a scratch corpus
# Prints per target the executions, executions per second and the seconds
# taken. A finding stops with status 1; its input is in
# build-fuzz/findings/TARGET/ (minimise it, fix the cause, keep it in
# fuzz/regressions/TARGET/).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=10000000
seconds=
targets=()
while (($#)); do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    -*) sed -n '2,15p' "$0" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
((${#targets[@]})) || targets=(image world script rc decoded cmdline)

dir=build-fuzz
if [ ! -f "$dir/build.ninja" ]; then
  cmake --preset fuzz >/dev/null
fi
mkdir -p "$dir/findings"
if ! cmake --build --preset fuzz >"$dir/findings/build.log" 2>&1; then
  cat "$dir/findings/build.log" >&2
  exit 2
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

status=0
printf '%-8s %12s %10s %8s\n' target executions exec/s seconds
for t in "${targets[@]}"; do
  exe=$dir/fuzz/fuzz_$t
  [ -x "$exe" ] || { echo "no fuzz target $t" >&2; exit 2; }
  findings=$dir/findings/$t
  mkdir -p "$findings"
  if [ -n "$seconds" ]; then
    corpus=$(mktemp -d)
    limit=(-max_total_time="$seconds")
  else
    corpus=$dir/campaign/$t
    mkdir -p "$corpus"
    limit=(-runs="$runs")
  fi
  log=$dir/findings/$t.log
  start=$(date +%s.%N)
  rc=0
  nice -n 19 "$exe" "${limit[@]}" -timeout=30 -print_final_stats=1 -artifact_prefix="$findings/" \
    "$corpus" "fuzz/corpus/$t" "fuzz/regressions/$t" >"$log" 2>&1 || rc=$?
  end=$(date +%s.%N)
  [ -n "$seconds" ] && rm -rf "$corpus"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  printf '%-8s %12s %10s %8.1f\n' "$t" "${execs:-?}" "${rate:-?}" "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')"
  if ((rc != 0)); then
    echo "fuzz_$t found a failing input (status $rc), see $log:" >&2
    grep -E 'invariant broken|ERROR|SUMMARY|Test unit written' "$log" | awk 'NR <= 5' >&2
    status=1
  fi
done
exit $status
