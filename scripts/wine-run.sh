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

export WINEPREFIX=$build/wine-prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
state=$build/wine-state
mkdir -p "$state"

# The built-in world keeps its EEPROM where the Linux program would; HOME
# does not reach the Windows side, XDG_STATE_HOME does.
case ${XDG_STATE_HOME:-} in
  /*) ;;
  *) [ -n "${HOME:-}" ] && export XDG_STATE_HOME=$HOME/.local/state ;;
esac

# Our own display when there is none: one Xvfb per build folder, kept.
if [ -z "${DISPLAY:-}" ]; then
  exec 8>"$state/xvfb.lock"
  flock 8
  display=$(cat "$state/xvfb.display" 2>/dev/null || true)
  pid=$(cat "$state/xvfb.pid" 2>/dev/null || true)
  if [ -z "$display" ] || [ -z "$pid" ] || ! kill -0 "$pid" 2>/dev/null; then
    rm -f "$state/xvfb.display"
    setsid Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp \
      9>"$state/xvfb.display" </dev/null >/dev/null 2>&1 8>&- &
    echo $! >"$state/xvfb.pid"
    for _ in $(seq 100); do
      [ -s "$state/xvfb.display" ] && break
      sleep 0.05
    done
    display=$(cat "$state/xvfb.display")
  fi
  export DISPLAY=:$display
  exec 8>&-
fi

exec 7>"$state/run.lock"
flock 7

# The prefix, once: no window manager (Managed=N, or every hidden window
# waits 2 s for one), then a persistent wineserver.
if [ ! -f "$WINEPREFIX/.qv-ready" ]; then
  rm -rf "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wineserver -k || true
  touch "$WINEPREFIX/.qv-ready"
fi
server=$(cat "$state/wineserver.pid" 2>/dev/null || true)
if [ -z "$server" ] || ! kill -0 "$server" 2>/dev/null; then
  setsid wineserver -f -p </dev/null >/dev/null 2>&1 7>&- &
  echo $! >"$state/wineserver.pid"
  # The first command on a fresh server leaves service processes holding
  # its output open: warm up with output going nowhere.
  wine cmd /c exit </dev/null >/dev/null 2>&1 7>&- || true
fi

status=0
# The loader itself: the wine wrapper only finds it.
loader=/usr/lib/wine/wine64
[ -x "$loader" ] || loader=wine
"$loader" "$runner" "$program" "$@" 7>&- || status=$?
exit "$status"
