#!/usr/bin/env bash
# build.sh [PRESET]: configures (once) and builds one preset of
# CMakePresets.json: default (build/), asan (build-asan/), tsan (build-tsan/)
# or windows (build-win/). build.sh --print-dir PRESET prints its folder.
set -euo pipefail
cd "$(dirname "$0")/.."
print_dir=""
if [ "${1:-}" = "--print-dir" ]; then
  print_dir=1
  shift
fi
preset=${1:-default}
dir=$(sed -n "/\"name\": \"$preset\"/,/binaryDir/s|.*\"binaryDir\": \"\${sourceDir}/\([^\"]*\)\".*|\1|p" CMakePresets.json | awk 'NR == 1')
if [ -z "$dir" ]; then
  echo "build.sh: no configure preset \"$preset\" in CMakePresets.json" >&2
  exit 2
fi
if [ -n "$print_dir" ]; then
  echo "$dir"
  exit 0
fi
if [ ! -f "$dir/build.ninja" ]; then
  cmake --preset "$preset" >/dev/null
fi
cmake --build --preset "$preset"
