#!/usr/bin/env bash
# installer_test.sh WIN_BUILD VERSION LICENSE
#
# The Windows installer on a machine that has never seen it: a fresh Wine
# prefix of its own (not the one the other Wine runs share), two silent
# installs and silent uninstalls. The first takes the defaults; the second
# the simulated board and qvtool's folder on the user's PATH; then two that
# must fail, and say so in their status. Installed, each
# file's version resource is read back through GetFileVersionInfoA /
# VerQueryValueA (verinfo.exe) and compared, field by field, with what a user
# should see; the programs' manifests are checked; qvtool --version runs from
# the installed folder. Uninstalled, nothing of ours may be left: no file,
# Start-menu entry, PATH entry, or registry key or value that the prefix did
# not have before.
set -euo pipefail
export LC_ALL=C
if [ $# -ne 3 ]; then
  echo "usage: installer_test.sh WIN_BUILD VERSION LICENSE" >&2
  exit 2
fi
win=$1
version=$2
license=$3
installer=$win/qvtools-$version-win64.exe
verinfo=$win/windows/verinfo.exe
for f in "$installer" "$verinfo"; do
  [ -f "$f" ] || { echo "installer_test: no $f (scripts/build-windows.sh makes it)" >&2; exit 1; }
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/qv-installer.XXXXXX")
export WINEPREFIX=$tmp/prefix WINEDEBUG=-all HOME=$tmp/home XDG_STATE_HOME=$tmp/state
# No Mono or Gecko prompts; no menu entries or desktop files for the host.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME QV_SIM
mkdir -p "$HOME"
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap cleanup EXIT
loader=/usr/lib/wine/wine64
[ -x "$loader" ] || loader=wine
log=$tmp/wine.log
drive=$WINEPREFIX/drive_c

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Wine's output always goes to files: its service processes keep the first
# command's output open, and a pipe would wait for them.
# wrun OUT PROGRAM [ARGS...]: stdout into OUT; the status, carriage returns
# dropped from OUT.
wrun() {
  local out=$1 status=0
  shift
  "$loader" "$@" </dev/null >"$out" 2>>"$log" || status=$?
  sed -i 's/\r$//' "$out"
  return "$status"
}
# Waits for every process of the prefix and for the registry on disk.
settle() { wineserver -w; }
reg_has() { wrun "$tmp/reg.out" reg query "$@"; }
# reg_value KEY NAME: the data of a value, empty when there is none.
reg_value() {
  if reg_has "$1" /v "$2"; then
    sed -n "s/^    $2    REG_[A-Z_]*    //p" "$tmp/reg.out"
  fi
}
# Key names in the prefix's registry files, without their time stamps.
registry_keys() {
  sed -n 's/^\(\[.*\]\) [0-9]*$/\1/p' "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" | sort -u
}
# Lines of the registry files that name one of ours.
registry_mentions() {
  grep -ih 'qv' "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" | grep -v '^#time=' |
    sed 's/^\(\[.*\]\) [0-9]*$/\1/' | sort -u || true
}
# The values of the user's environment (PATH among them).
environment() {
  awk '/^\[/ { on = ($0 ~ /^\[Environment\]/); next } on && !/^#time=/' "$WINEPREFIX/user.reg"
}
# The keys the board's registration wrote: those with a value naming its DLL
# and those named after it.
board_keys() {
  awk '/^\[/ { key = $0; sub(/\] [0-9]+$/, "]", key); if (tolower(key) ~ /qvsimboard/) print key; next }
       tolower($0) ~ /qvsimboard\.dll/ { print key }' "$WINEPREFIX/system.reg" | sort -u
}

wineboot -i >"$tmp/boot.log" 2>&1 || { cat "$tmp/boot.log"; echo "installer_test: wineboot failed" >&2; exit 1; }
settle
registry_keys >"$tmp/keys.before"
registry_mentions >"$tmp/mentions.before"
environment >"$tmp/environment.before"

copyright=$(grep -m1 '^Copyright ' "$license")
fileversion=$version.0
declare -A description=(
  [qvBurn.exe]="QV6150/QV6250/QV6260/QV6270 EPROM Programmer"
  [qvProbe.exe]="QV6200 Custom Property Demo"
  [qvtool.exe]="QV command-line programmer"
  [qvsimboard.dll]="Simulated QV board (DirectShow capture filter)"
)
# What verinfo.exe prints for a file of ours: a program has one manifest,
# resource 1, language neutral; the DLL none.
expected_resources() {
  local path=$1 name=$2 type=app
  [ "${name##*.}" = dll ] && type=dll
  printf '%s\n' "File=$path" "FixedFileVersion=$fileversion" "FixedProductVersion=$fileversion" \
    "FileType=$type" "Translation=040904b0" "CompanyName=qvtools" \
    "FileDescription=${description[$name]}" "FileVersion=$fileversion" "InternalName=${name%.*}" \
    "LegalCopyright=$copyright" "OriginalFilename=$name" "ProductName=qvtools" \
    "ProductVersion=$version"
  if [ "$type" = app ]; then echo "Manifest=1:0"; fi
}
# check_resources DIR UNIX_DIR: every file of ours installed in DIR\bin.
check_resources() {
  local dir=$1 unix=$2 name path
  for name in "${!description[@]}"; do
    [ -f "$unix/bin/$name" ] || continue
    path="$dir\\bin\\$name"
    wrun "$tmp/verinfo.out" "$verinfo" "$path" || fail "verinfo $name: status $?"
    expected_resources "$path" "$name" >"$tmp/verinfo.expected"
    diff -u "$tmp/verinfo.expected" "$tmp/verinfo.out" >"$tmp/verinfo.diff" ||
      { fail "version resource of $name:"; cat "$tmp/verinfo.diff"; }
    [ "${name##*.}" = exe ] || continue
    wrun "$tmp/manifest.out" "$verinfo" --manifest "$path" || fail "$name: no manifest 1"
    grep -q 'requestedExecutionLevel level="asInvoker"' "$tmp/manifest.out" ||
      fail "$name: manifest does not ask for asInvoker"
    # Windows 7, 8, 8.1, 10 and 11.
    for os in 35138b9a-5d96-4fbd-8e2d-a2440225f93a 4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 \
              1f676c76-80e1-4239-95bb-83d0f6d0da78 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a; do
      grep -qi "supportedOS Id=\"{$os}\"" "$tmp/manifest.out" || fail "$name: manifest lacks supportedOS $os"
    done
    ! grep -qi 'Common-Controls' "$tmp/manifest.out" || fail "$name: manifest depends on Common Controls"
  done
}

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\qvtools'
start_menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs"

# cycle NAME DIR OPTIONS...: installs with OPTIONS, expecting the files in
# DIR; checks, and uninstalls.
cycle() {
  local name=$1 dir=$2 board=0 bin unix rel status=0
  shift 2
  bin="$dir\\bin"
  rel=${dir#C:\\}
  unix=$drive/${rel//\\//}
  case " $* " in *" /BOARD "*) board=1 ;; esac
  echo "== install $name: $*"
  wrun "$tmp/install.out" "$installer" /S "$@" || status=$?
  settle
  [ "$status" -eq 0 ] || fail "$name: installer status $status"

  for f in bin/qvBurn.exe bin/qvProbe.exe bin/qvtool.exe share/man/man1/qvtool.1 LICENSE.txt \
           THIRD-PARTY-NOTICES.txt Uninstall.exe; do
    [ -f "$unix/$f" ] || fail "$name: $f not installed"
  done
  for f in bin/qvsimboard.dll bin/README-simboard.txt; do
    if [ "$board" = 1 ] && [ ! -f "$unix/$f" ]; then fail "$name: $f not installed"; fi
    if [ "$board" = 0 ] && [ -e "$unix/$f" ]; then fail "$name: $f installed without /BOARD"; fi
  done
  for link in "qvBurn EEPROM Programmer.lnk" "qvProbe Property Demo.lnk" "Uninstall.lnk"; do
    [ -f "$start_menu/qvtools $version/$link" ] || fail "$name: no Start-menu entry $link"
  done
  [ "$(reg_value "$uninstall_key" DisplayVersion)" = "$version" ] ||
    fail "$name: uninstall entry without DisplayVersion $version"
  [ "$(reg_value "$uninstall_key" UninstallString)" = "\"$dir\\Uninstall.exe\"" ] ||
    fail "$name: uninstall entry does not name $dir\\Uninstall.exe"

  check_resources "$dir" "$unix"
  status=0
  wrun "$tmp/version.out" "$bin\\qvtool.exe" --version || status=$?
  [ "$status" -eq 0 ] || fail "$name: qvtool --version: status $status"
  grep -qF "$version" "$tmp/version.out" || fail "$name: qvtool --version does not say $version"

  local path
  path=$(reg_value 'HKCU\Environment' PATH)
  board_keys >"$tmp/board.keys"
  if [ "$board" = 1 ]; then
    [[ ";$path;" == *";$bin;"* ]] || fail "$name: $bin not on the user's PATH ($path)"
    # The filter's and the property page's servers at least.
    [ "$(grep -c 'InprocServer32' "$tmp/board.keys")" -ge 2 ] || fail "$name: board not registered"
    grep -qiF "${bin//\\/\\\\}\\\\qvsimboard.dll" "$WINEPREFIX/system.reg" ||
      fail "$name: board registered from elsewhere than $bin"
    # The registration works: qvtool finds the built-in world's board.
    wrun "$tmp/list.out" "$bin\\qvtool.exe" list || fail "$name: qvtool list: status $?"
    grep -q 'USB 6250 Video' "$tmp/list.out" || fail "$name: qvtool list does not see the board"
    cp "$tmp/board.keys" "$tmp/board.keys.installed"
  else
    [[ ";$path;" != *";$bin;"* ]] || fail "$name: $bin on the PATH without /PATH"
    [ ! -s "$tmp/board.keys" ] || fail "$name: board registered without /BOARD"
  fi

  echo "== uninstall $name"
  # The uninstaller runs again from a copy in TEMP, so that it can delete
  # itself: settle waits for that copy.
  status=0
  wrun "$tmp/uninstall.out" "$dir\\Uninstall.exe" /S || status=$?
  settle
  [ "$status" -eq 0 ] || fail "$name: uninstaller status $status"
  [ ! -e "$unix" ] || { fail "$name: left in $dir:"; find "$unix"; }
  [ ! -e "$start_menu/qvtools $version" ] || fail "$name: Start-menu folder left"
  ! reg_has "$uninstall_key" || fail "$name: uninstall entry left"
  ! reg_has 'HKLM\Software\qvtools' || fail "$name: HKLM\\Software\\qvtools left"
  path=$(reg_value 'HKCU\Environment' PATH)
  [[ ";$path;" != *";$bin;"* ]] || fail "$name: $bin left on the PATH"
}

# The first into the folder an administrator's install takes by default.
cycle plain 'C:\Program Files\qvtools'
cycle board 'C:\inst\board' /BOARD /PATH=USER '/D=C:\inst\board'

# Failures a silent install must report in its status: a PATH choice it does
# not know (2, nothing installed), a board that does not register (3).
echo "== install with /PATH=SOMETIMES"
status=0
wrun "$tmp/install.out" "$installer" /S /PATH=SOMETIMES '/D=C:\inst\refused' || status=$?
settle
[ "$status" -eq 2 ] || fail "/PATH=SOMETIMES: installer status $status, not 2"
[ ! -e "$drive/inst/refused" ] || fail "/PATH=SOMETIMES: installed anyway"
echo "== install the board with a world that cannot be read, and uninstall"
status=0
QV_SIM='C:\no\such\world.toml' wrun "$tmp/install.out" "$installer" /S /BOARD '/D=C:\inst\noworld' ||
  status=$?
settle
[ "$status" -eq 3 ] || fail "unreadable world: installer status $status, not 3"
wrun "$tmp/uninstall.out" 'C:\inst\noworld\Uninstall.exe' /S || fail "unreadable world: uninstaller status $?"
settle
[ ! -e "$drive/inst/noworld" ] || fail "unreadable world: left in C:\inst\noworld"

# Against the prefix as it was before the first install: no new key (Wine's
# own aside), no line naming one of ours, no file named after us (the
# simulated board's EEPROM store is the user's, and stays).
registry_keys >"$tmp/keys.after"
comm -13 "$tmp/keys.before" "$tmp/keys.after" | grep -v '^\[Software\\\\Wine\\\\' >"$tmp/keys.new" || true
[ ! -s "$tmp/keys.new" ] || { fail "registry keys left:"; cat "$tmp/keys.new"; }
registry_mentions >"$tmp/mentions.after"
comm -13 "$tmp/mentions.before" "$tmp/mentions.after" >"$tmp/mentions.new"
[ ! -s "$tmp/mentions.new" ] || { fail "registry values left:"; cat "$tmp/mentions.new"; }
environment >"$tmp/environment.after"
diff -u "$tmp/environment.before" "$tmp/environment.after" >"$tmp/environment.diff" ||
  { fail "the user's environment changed:"; cat "$tmp/environment.diff"; }
if [ -s "$tmp/board.keys.installed" ]; then
  board_keys >"$tmp/board.keys"
  [ ! -s "$tmp/board.keys" ] || { fail "board keys left:"; cat "$tmp/board.keys"; }
else
  fail "the board install registered nothing to check"
fi
find "$drive" -iname '*qv*' -not -path '*/AppData/Local/qv*' >"$tmp/files.left"
[ ! -s "$tmp/files.left" ] || { fail "files left:"; cat "$tmp/files.left"; }

# The installer's own version resource, as Explorer shows it on the download.
wrun "$tmp/setup.out" "$verinfo" "Z:${installer//\//\\}" || fail "installer: no version resource"
for line in "FileVersion=$fileversion" "ProductVersion=$version" "ProductName=qvtools" \
            "CompanyName=qvtools" "LegalCopyright=$copyright"; do
  grep -qxF "$line" "$tmp/setup.out" || fail "installer's version resource lacks $line"
done

if [ "$failures" -ne 0 ]; then
  echo "installer_test: $failures failure(s); Wine's messages:"
  cat "$log"
  exit 1
fi
echo "installer ok"
