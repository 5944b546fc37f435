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
echo "windows build: $(cd build-win && ls *.exe 2>/dev/null | tr '\n' ' ')"
