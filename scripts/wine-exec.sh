#!/usr/bin/env bash
# scripts/wine-exec.sh PROGRAM.exe [ARGS...]
#
# Runs a Windows console program of the Windows build as it is (no script
# driver, no world registered) in the Wine prefix that scripts/wine-run.sh
# keeps: the conformance tables on real Win32, for one. Its exit status.
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: scripts/wine-exec.sh PROGRAM.exe [ARGS...]" >&2
  exit 125
fi
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QV_WIN_BUILD:-$root/build-win}
command -v wine >/dev/null || { echo "wine-exec.sh: wine is not installed" >&2; exit 125; }
program=$1
shift
[ -f "$program" ] || { echo "wine-exec.sh: no program $program" >&2; exit 125; }

. "$root/scripts/wine-env.sh"

status=0
"$loader" "$program" "$@" 7>&- || status=$?
exit "$status"
