#!/usr/bin/env bash
# runner_status_test.sh WIN_BUILD: scripts/wine-run.sh ends as the Linux
# program would: with the program's own status when it ends on its own, and
# killed when its Windows process is killed from outside (which Wine reports
# as a normal end with status 0).
set -uo pipefail
build=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
export QV_WIN_BUILD=$build
run=$root/scripts/wine-run.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '[[device]]\nname = "USB 6250 Video"\n' >world.toml
export QV_SIM=$work/world.toml
failed=0

# The program's own status, passed on.
for row in "0 --version" "2 eeprom frobnicate" "3 --device nothing list"; do
  want=${row%% *}
  read -r -a args <<<"${row#* }"
  "$run" "$build/tools/qvtool/qvtool.exe" "${args[@]}" >/dev/null 2>&1
  got=$?
  [ "$got" -eq "$want" ] || { echo "qvtool ${args[*]}: status $got, not $want"; failed=1; }
done

# The qvhold.exe processes of this build's prefix: Wine starts a Windows
# process apart from its runner, and other builds on this machine may run
# their own at the same time.
holders() {
  local p environment
  for p in $(pgrep -f '^[^ ]*windows/qvhold[.]exe'); do
    # Taken whole first: under pipefail a quiet grep leaving at its match
    # while tr still writes would fail the pipe.
    environment=$(tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null) || continue
    grep -xF "WINEPREFIX=$build/wine-prefix" >/dev/null <<<"$environment" && echo "$p"
  done
}

# A program killed from outside: never status 0.
for signal in TERM KILL; do
  before=" $(holders | tr '\n' ' ') "
  "$run" "$build/windows/qvhold.exe" >/dev/null 2>&1 &
  runner=$!
  target=""
  for _ in $(seq 100); do
    for p in $(holders); do
      case $before in *" $p "*) ;; *) target=$p ;; esac
    done
    [ -n "$target" ] && break
    sleep 0.1
  done
  if [ -z "$target" ]; then
    echo "SIG$signal: the program never started"
    kill "$runner" 2>/dev/null
    failed=1
    continue
  fi
  sleep 0.5  # past its start-up, into its own code
  kill -"$signal" "$target"
  wait "$runner"
  got=$?
  [ "$got" -eq 137 ] || { echo "SIG$signal to the program: wine-run.sh status $got, not 137 (killed)"; failed=1; }
done
[ "$failed" -eq 0 ] && echo "runner status ok"
exit "$failed"
