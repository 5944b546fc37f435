#!/usr/bin/env bash
# bench/monkey.sh [BUILD_DIR [ROUNDS [RUNS [ACTIONS]]]]
#
# The monkey of tests/reliability with random seeds, on both programs:
# ROUNDS rounds (default 5) of RUNS sessions (default 50) of up to ACTIONS
# actions (default 400) each. Use a sanitizer build (build-asan) to catch
# leaks and undefined behaviour. A failing session names its seed and keeps
# its world, script and transcript under BUILD_DIR/monkey-bench/.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-asan}
rounds=${2:-5}
runs=${3:-50}
actions=${4:-400}
monkey=$build/tests/reliability/monkey
[ -x "$monkey" ] || { echo "build $build first (scripts/build.sh $build ...)" >&2; exit 2; }
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

for ((r = 0; r < rounds; ++r)); do
  seed=$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')
  nice "$monkey" "$build/eprom/qvBurn" burn eprom/dialog/programmer_ids.h \
    --work "$build/monkey-bench/qvburn-$seed" --seed "$seed" --runs "$runs" --actions "$actions"
  nice "$monkey" "$build/demo/qvProbe" probe demo/resource.h \
    --work "$build/monkey-bench/qvprobe-$seed" --seed "$seed" --runs "$runs" --actions "$actions"
done
