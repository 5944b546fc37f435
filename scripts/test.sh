#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a normal
# build and one under AddressSanitizer and UndefinedBehaviorSanitizer. The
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

# Long campaigns: bench/fuzz.sh without --seconds.
bench/fuzz.sh --seconds 10
