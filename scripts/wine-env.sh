# Sourced by the scripts that run Windows programs under Wine: with $build
# the Windows build folder, exports WINEPREFIX and the Wine settings, makes
# the prefix on first use, starts (and keeps) an Xvfb when there is no
# DISPLAY and a persistent wineserver, and holds the run lock on fd 7 (runs
# share the prefix's registry). Sets $loader to Wine's loader.

export WINEPREFIX=$build/wine-prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
state=$build/wine-state
mkdir -p "$state"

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

# The loader itself: the wine wrapper only finds it.
loader=/usr/lib/wine/wine64
[ -x "$loader" ] || loader=wine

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
# One process kept on the desktop, so that Wine does not close it (and start
# it again, 0.2 s) between two runs more than a second apart.
holder=$(cat "$state/qvhold.pid" 2>/dev/null || true)
if [ -x "$build/windows/qvhold.exe" ] && { [ -z "$holder" ] || ! kill -0 "$holder" 2>/dev/null; }; then
  setsid "$loader" "$build/windows/qvhold.exe" </dev/null >/dev/null 2>&1 7>&- &
  echo $! >"$state/qvhold.pid"
fi
