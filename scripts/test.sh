#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a normal
# build and one under AddressSanitizer and UndefinedBehaviorSanitizer; the
# cases where boards work at once a third time, under ThreadSanitizer. The
# Windows compile of the program code comes first; the fuzz targets, a few
# seconds each under libFuzzer, come last.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

scripts/build-windows.sh

scripts/build.sh default
ctest --preset default

scripts/build.sh asan
ctest --preset asan

# Boards worked at once: qvtool's gang and the simulated world's threads.
scripts/build.sh tsan
ctest --preset tsan

# Long campaigns: bench/fuzz.sh without --seconds.
bench/fuzz.sh --seconds 10
