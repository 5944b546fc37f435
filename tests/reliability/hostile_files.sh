#!/usr/bin/env bash
# hostile_files.sh QVBURN WORK: qvBurn against EEPROM and world files that
# cannot be used, one case a row of the table at the end. Each case builds a
# world in WORK/CASE, runs the program headless and checks the status, a
# message on standard error or in the transcript, and that the EEPROM file
# holds what it held before (and no temporary file is left beside it).
set -uo pipefail
qvburn=$(realpath "$1")
work=$(realpath -m "$2")
here=$(cd "$(dirname "$0")" && pwd)
signed=$here/../../examples/signed-eeprom.bin
title="QV6150/QV6250/QV6260/QV6270 EPROM Programmer"
failures=0

# Running as root reads anything: the permission cases then run as nobody.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  "${as_user[@]}" true 2>/dev/null || as_user=(false)
fi
cannot_drop() { [ "${as_user[0]:-}" = false ]; }

# Nobody must reach the program and the case's folder, and the checkout may
# live where only root can enter (root's home is 0700): the cases run as
# nobody get a folder of their own under /tmp, open to all, with a copy of
# the program, removed at the end.
dropped_cases=" unreadable read_only_folder "
private=""
if ((${#as_user[@]})) && ! cannot_drop; then
  private=$(mktemp -d "${TMPDIR:-/tmp}/qvburn-hostile.XXXXXX")
  trap 'rm -rf "$private"' EXIT
  chmod 755 "$private"
  cp "$qvburn" "$private/qvBurn"
fi
program=$qvburn

fail() {
  echo "FAIL $case: $*"
  failures=$((failures + 1))
}

world() {  # world FILE-KEY [TRACE-KEY]: a world with a signed 256-byte part
  {
    [ -n "${2:-}" ] && echo "trace = \"$2\""
    printf '[[device]]\nname = "USB 6250 Video"\nchip_id = 18\n[device.eeprom]\nsize = 256\nfile = "%s"\n' "$1"
  } >"$dir/world.toml"
}

# run [PREFIX...]: runs qvBurn on $dir/world.toml with $dir/script; sets
# status, out and err.
run() {
  out=$(cd "$dir" && QV_SIM=$dir/world.toml QV_UI_SCRIPT=$dir/script timeout 60 "$@" "$program" 2>"$dir/stderr")
  status=$?
  err=$(cat "$dir/stderr")
}

expect_status() { [ "$status" -eq "$1" ] || fail "status $status, wanted $1; stderr: $err"; }
expect_err() { grep -qF -- "$1" <<<"$err" || fail "stderr lacks \"$1\": $err"; }
expect_out() { grep -qF -- "$1" <<<"$out" || fail "transcript lacks \"$1\": $out"; }
expect_once() {
  local n
  n=$(grep -cF -- "$1" <<<"$err")
  [ "$n" -eq 1 ] || fail "\"$1\" on stderr $n times, wanted once"
}
# A world that cannot be loaded ends no program: the simulated board's calls
# fail, the program says it finds no board, the reason is said once.
expect_no_world() {
  expect_status 0
  expect_out "box \"$title\" \"Device unplugged OR QAVRO interface not found\""
  expect_once "$1"
}
# The EEPROM file as it was and nothing else beside it.
expect_intact() {
  cmp -s "$1" "$2" || fail "$1 changed"
  local others
  others=$(find "$(dirname "$1")" -maxdepth 1 -name "$(basename "$1").*")
  [ -z "$others" ] || fail "left behind: $others"
}

# --- the cases ----------------------------------------------------------

case_wrong_size() {
  head -c 7 "$signed" >"$dir/eeprom.bin"
  cp "$dir/eeprom.bin" "$dir/before"
  world eeprom.bin
  run
  expect_no_world "device.eeprom.file: $dir/eeprom.bin holds 7 bytes, must hold 256"
  expect_err "world.toml:"
  expect_err "device.eeprom.file: $dir/eeprom.bin holds 7 bytes, must hold 256"
  expect_intact "$dir/eeprom.bin" "$dir/before"
}

case_too_long() {
  cat "$signed" "$signed" >"$dir/eeprom.bin"
  cp "$dir/eeprom.bin" "$dir/before"
  world eeprom.bin
  run
  expect_no_world "holds 512 bytes, must hold 256"
  expect_err "holds 512 bytes, must hold 256"
  expect_intact "$dir/eeprom.bin" "$dir/before"
}

case_a_folder() {
  mkdir "$dir/eeprom.bin"
  world eeprom.bin
  run
  expect_no_world "cannot read $dir/eeprom.bin: Is a directory"
  expect_err "cannot read $dir/eeprom.bin: Is a directory"
  [ -d "$dir/eeprom.bin" ] || fail "the folder is gone"
}

case_unreadable() {
  cannot_drop && { echo "SKIP $case: cannot drop root here"; return; }
  cp "$signed" "$dir/eeprom.bin"
  chmod 000 "$dir/eeprom.bin"
  cp "$signed" "$dir/before"
  world eeprom.bin
  run "${as_user[@]}"
  expect_no_world "cannot read $dir/eeprom.bin: Permission denied"
  expect_err "cannot read $dir/eeprom.bin: Permission denied"
  expect_intact "$dir/eeprom.bin" "$dir/before"
}

case_folder_is_a_file() {
  echo plain >"$dir/plain"
  world plain/eeprom.bin
  run
  expect_no_world "cannot read $dir/plain/eeprom.bin: Not a directory"
  expect_err "cannot read $dir/plain/eeprom.bin: Not a directory"
}

case_trace_cannot_be_written() {
  cp "$signed" "$dir/eeprom.bin"
  cp "$signed" "$dir/before"
  world eeprom.bin missing/trace.log
  run
  expect_no_world "trace: cannot open $dir/missing/trace.log: No such file or directory"
  expect_err "trace: cannot open $dir/missing/trace.log: No such file or directory"
  expect_intact "$dir/eeprom.bin" "$dir/before"
}

# The part is read at start; an edited image cannot be saved.
write_script() { printf 'type 1014 beef\nclick 1126\n' >"$dir/script"; }

case_read_only_folder() {
  cannot_drop && { echo "SKIP $case: cannot drop root here"; return; }
  mkdir "$dir/ro"
  cp "$signed" "$dir/ro/eeprom.bin"
  cp "$signed" "$dir/before"
  chmod 555 "$dir/ro"
  world ro/eeprom.bin
  write_script
  run "${as_user[@]}"
  chmod 755 "$dir/ro"
  expect_status 0
  expect_out "box \"$title\" \"Error while writing EPROM\""
  expect_once "the simulated EEPROM was not saved: cannot write $dir/ro/eeprom.bin.tmp."
  expect_intact "$dir/ro/eeprom.bin" "$dir/before"
}

# A full disk: a small tmpfs of its own in a private mount namespace; where
# none can be mounted, a file size limit of 0 (writes fail with EFBIG).
case_full_disk() {
  cp "$signed" "$dir/before"
  world disk/eeprom.bin
  write_script
  mkdir "$dir/disk"
  if unshare -rm true 2>/dev/null; then
    # The tmpfs lives as long as the namespace: the file and the folder's
    # listing are copied out before it goes.
    local inside='d=$1 s=$2; shift 2
      mount -t tmpfs -o size=8k tmpfs "$d/disk" || exit 97
      cp "$s" "$d/disk/eeprom.bin" && { cat /dev/zero >"$d/disk/filler"; } 2>/dev/null
      "$@"; st=$?
      cp "$d/disk/eeprom.bin" "$d/after"; ls -A "$d/disk" >"$d/listing"; exit $st'
    run unshare -rm sh -c "$inside" sh "$dir" "$signed"
    expect_err "No space left on device"
    [ "$(tr '\n' ' ' <"$dir/listing")" = "eeprom.bin filler " ] || fail "left: $(cat "$dir/listing")"
  else
    echo "NOTE $case: no private tmpfs here, a file size limit instead"
    cp "$signed" "$dir/disk/eeprom.bin"
    # Standard error would be a file too: it goes with the transcript.
    run sh -c 'trap "" XFSZ; ulimit -f 0; exec "$@" 2>&1' sh
    err=$out
    expect_err "File too large"
    cp "$dir/disk/eeprom.bin" "$dir/after"
    [ -z "$(find "$dir/disk" -name 'eeprom.bin.*')" ] || fail "a temporary file is left"
  fi
  expect_status 0
  expect_out "box \"$title\" \"Error while writing EPROM\""
  expect_once "the simulated EEPROM was not saved"
  grep -q "programmed successfully" <<<"$out" && fail "reported success"
  cmp -s "$dir/after" "$dir/before" || fail "the EEPROM file changed"
}

cases=(wrong_size too_long a_folder unreadable folder_is_a_file trace_cannot_be_written
       read_only_folder full_disk)

rm -rf "$work"
mkdir -p "$work"
chmod 755 "$work"
for case in "${cases[@]}"; do
  dir=$work/$case
  program=$qvburn
  if [ -n "$private" ] && [[ $dropped_cases == *" $case "* ]]; then
    dir=$private/$case
    program=$private/qvBurn
  fi
  mkdir "$dir"
  chmod 777 "$dir"
  : >"$dir/script"
  "case_$case"
done
echo "${#cases[@]} cases, $failures failures"
[ "$failures" -eq 0 ]
