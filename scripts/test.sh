#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a normal
# build and one under AddressSanitizer and UndefinedBehaviorSanitizer. The
# Windows compile of the program code comes first; the fuzz targets, a few
# seconds each under libFuzzer, come last.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

scripts/build-windows.sh

scripts/build.sh build
ctest --test-dir build --output-on-failure -j 2

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
scripts/build.sh build-asan -DQV_SANITIZE=ON
ctest --test-dir build-asan --output-on-failure -j 2

# Long campaigns: bench/fuzz.sh without --seconds.
bench/fuzz.sh --seconds 10
