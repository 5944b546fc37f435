#!/usr/bin/env bash
# Compiles and links the program code for Windows with mingw-w64 against the
# real Windows headers, so that it cannot drift from real Win32.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build-win/build.ninja ]; then
  cmake -S . -B build-win -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake >/dev/null
fi
cmake --build build-win -j 2
# The executables sit in their folders' build directories.
echo "windows build: $(cd build-win && find . -name CMakeFiles -prune -o -name '*.exe' -printf '%P\n' |
  sort | tr '\n' ' ')"
