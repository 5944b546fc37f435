#!/usr/bin/env bash
# QV_SIM=world.toml QV_UI_SCRIPT=script scripts/wine-run.sh PATH/TO/PROGRAM.exe [ARGS...]
#
# Runs a Windows build of a program under Wine as the Linux program would run
# with the same environment: the same transcript on standard output, trace
# file, EEPROM file and exit status. The world of QV_SIM (or the built-in
# one) is registered in the prefix first; the program runs under qvrun.exe,
# which loads the script driver into it.
#
# Builds nothing (scripts/build-windows.sh does). Keeps one Wine prefix in
# the build folder, made on first use, and leaves a wineserver (and, without
# DISPLAY, an Xvfb) running so that the next run costs well under a second.
# Runs are serialised: they share the prefix's registry.
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: scripts/wine-run.sh PROGRAM.exe [ARGS...]" >&2
  exit 125
fi
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QV_WIN_BUILD:-$root/build-win}
runner=$build/windows/qvrun.exe
if [ ! -f "$runner" ]; then
  echo "wine-run.sh: $runner is missing: run scripts/build-windows.sh" >&2
  exit 125
fi
if ! command -v wine >/dev/null; then
  echo "wine-run.sh: wine is not installed (scripts/install-deps.sh)" >&2
  exit 125
fi

program=$1
shift
[ -f "$program" ] || { echo "wine-run.sh: no program $program" >&2; exit 125; }
case $program in /*) ;; *) program=$PWD/$program ;; esac

# The built-in world keeps its EEPROM where the Linux program would; HOME
# does not reach the Windows side, XDG_STATE_HOME does.
case ${XDG_STATE_HOME:-} in
  /*) ;;
  *) [ -n "${HOME:-}" ] && export XDG_STATE_HOME=$HOME/.local/state ;;
esac

# The prefix, the display and the wineserver.
. "$root/scripts/wine-env.sh"

status=0
"$loader" "$runner" "$program" "$@" 7>&- || status=$?
# 250: qvrun saw the program killed from outside, which Wine reports as a
# normal end with status 0. Which signal it was is not known here; the runner
# ends by SIGKILL, so that nobody takes a killed program for one that ended.
if [ "$status" -eq 250 ]; then
  exec 7>&-
  kill -KILL $$
fi
exit "$status"
