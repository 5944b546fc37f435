# Shared by the real-window smoke tests (sourced, not run). Each test runs on a
# display of its own (xvfb-run-test.sh); without a window manager, window
# coordinates are client coordinates.
#
#   smoke_require TOOL...   exit 77 (skip) unless every tool is installed
#   smoke_workdir NAME      $work: a private folder, removed at exit together
#                           with the program whose pid the test puts in $pid
#   centre X Y W H          the centre of a control given in dialog units
#   click X Y               a click at pixel X Y of the window in $dialog

smoke_require() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed" >&2
      exit 77
    fi
  done
}

pid=
smoke_finish() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$work"
}
smoke_workdir() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX") || exit 1
  trap smoke_finish EXIT
}

# Dialog units to pixels with the 8-point dialog font's base units (6 x 13),
# rounded as MulDiv does.
centre() {
  local l=$(( ($1 * 6 + 2) / 4 )) t=$(( ($2 * 13 + 4) / 8 ))
  local r=$(( (($1 + $3) * 6 + 2) / 4 )) b=$(( (($2 + $4) * 13 + 4) / 8 ))
  echo $(( (l + r) / 2 )) $(( (t + b) / 2 ))
}
click() { xdotool mousemove --window "$dialog" "$1" "$2" click 1; }
