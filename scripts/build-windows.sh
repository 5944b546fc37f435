#!/usr/bin/env bash
# Compiles and links the program code for Windows with mingw-w64 against the
# real Windows headers, so that it cannot drift from real Win32; with it the
# simulated board DLL and the script driver (build-win/windows/) that
# scripts/wine-run.sh runs them with. Beside each program goes PROGRAM.names,
# its control names from resource.h (and what that includes), so that Wine
# runs take `click IDC_WRITE_EPROM` as the Linux script driver does.
set -euo pipefail
cd "$(dirname "$0")/.."
# The Wine cases of the other builds wait for this stamp (their
# REQUIRED_FILES): it is written last, once everything here is in place.
stamp=build-win/windows-build-complete
rm -f "$stamp"
scripts/build.sh windows

# "NAME NUMBER" for every `#define NAME number` of a header and its quoted
# includes (numbers in decimal; defines of anything else are left out).
names_of() {
  local header=$1 line name value
  while IFS= read -r line || [ -n "$line" ]; do
    if [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]+\"([^\"]+)\" ]]; then
      names_of "$(dirname "$header")/${BASH_REMATCH[1]}"
    elif [[ $line =~ ^[[:space:]]*#[[:space:]]*define[[:space:]]+([A-Za-z_][A-Za-z0-9_]*)[[:space:]]+(-?(0[xX][0-9a-fA-F]+|[0-9]+))[[:space:]]*(//.*)?$ ]]; then
      name=${BASH_REMATCH[1]}
      value=${BASH_REMATCH[2]}
      echo "$name $((value))"
    fi
  done <"$header"
}
names_of eprom/dialog/resource.h >build-win/eprom/qvBurn.names
names_of demo/resource.h >build-win/demo/qvProbe.names

# The release a Windows user takes: the programs, the simulated board and how
# to register it, in one zip.
(cd build-win && cpack -G ZIP >/dev/null)
zip=$(ls build-win/qvtools-*-win64.zip)
# The listing is taken whole first: under pipefail a pipe from unzip into a
# quiet grep fails whenever grep leaves at its match while unzip still writes.
listing=$(unzip -l "$zip")
for f in bin/qvBurn.exe bin/qvProbe.exe bin/qvtool.exe bin/qvsimboard.dll bin/README-simboard.txt \
         LICENSE.txt THIRD-PARTY-NOTICES.txt; do
  grep -q "/$f\$" <<<"$listing" || { echo "build-windows.sh: $zip lacks $f" >&2; exit 1; }
done

# The installer (CPack's NSIS generator): the same files with Start-menu
# entries, PATH and the simulated board on request, and an uninstaller. Its
# silent install and uninstall are tested under Wine (ctest -R wine.installer).
command -v makensis >/dev/null ||
  { echo "build-windows.sh: makensis is missing (scripts/install-deps.sh installs nsis)" >&2; exit 1; }
(cd build-win && cpack -G NSIS >/dev/null)
setup=$(ls build-win/qvtools-*-win64.exe)
# 64-bit, as the programs are: a 32-bit installer would put them in the
# 32-bit Program Files and registry view.
header=$(x86_64-w64-mingw32-objdump -f "$setup")
grep -q 'file format pei-x86-64' <<<"$header" ||
  { echo "build-windows.sh: $setup is not a 64-bit installer" >&2; exit 1; }

# The executables sit in their folders' build directories.
echo "windows build: $(cd build-win && find . \( -name CMakeFiles -o -name _CPack_Packages -o -name 'wine-*' -o -name scriptdriver \) -prune -o -name '*.exe' -printf '%P\n' |
  sort | tr '\n' ' ')"
date -u +%Y-%m-%dT%H:%M:%SZ >"$stamp"
