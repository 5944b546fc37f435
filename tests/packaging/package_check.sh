#!/usr/bin/env bash
# package_check.sh BUILD_DIR WORK SOURCE_DIR: the .deb `cpack` makes from the
# build folder carries the man pages, the Debian copyright file and changelog
# and qvtool's bash completion; lintian finds no error and no warning in it;
# two runs make the same bytes; and the three man pages pass `mandoc -Tlint`.
set -euo pipefail
build=$1
work=$2
src=$3
failed=0
fail() { echo "FAIL: $*"; failed=1; }

for tool in cpack lintian mandoc dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done

rm -rf "$work"
mkdir -p "$work"

# Two packages, apart, from the same build.
for run in 1 2; do
  if ! out=$(cpack --config "$build/CPackConfig.cmake" -B "$work/run$run" 2>&1); then
    echo "$out"
    echo "FAIL: cpack failed"
    exit 1
  fi
done
debs=("$work"/run1/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "FAIL: cpack made no single .deb in $work/run1: ${debs[*]}"
  exit 1
fi
deb=${debs[0]}
name=$(basename "$deb")
echo "package: $name"
cmp -s "$deb" "$work/run2/$name" || fail "two cpack runs made different packages (not reproducible)"

# What it must carry.
contents=$(dpkg-deb -c "$deb")
for f in usr/bin/qvBurn usr/bin/qvProbe usr/bin/qvtool \
         usr/share/man/man1/qvBurn.1.gz usr/share/man/man1/qvProbe.1.gz usr/share/man/man1/qvtool.1.gz \
         usr/share/doc/qvtools/copyright usr/share/doc/qvtools/changelog.Debian.gz \
         usr/share/doc/qvtools/LICENSE usr/share/doc/qvtools/THIRD-PARTY-NOTICES.txt \
         usr/share/bash-completion/completions/qvtool \
         usr/share/applications/qvburn.desktop usr/share/applications/qvprobe.desktop \
         usr/share/icons/hicolor/32x32/apps/qvburn.png usr/share/icons/hicolor/32x32/apps/qvprobe.png; do
  grep -q -F -- " ./$f" <<<"$contents" || fail "the package lacks /$f"
done

# lintian: no error, no warning (information tags may stay). As root it
# needs --allow-root to run without a warning of its own.
lintian_opts=(--profile debian)
[ "$(id -u)" -ne 0 ] || lintian_opts+=(--allow-root)
rc=0
report=$(lintian "${lintian_opts[@]}" "$deb" 2>&1) || rc=$?
bad=$(grep -E '^(E|W): ' <<<"$report" || true)
if [ -n "$bad" ]; then
  echo "$bad"
  fail "lintian reports errors or warnings"
elif [ "$rc" -ne 0 ]; then
  echo "$report"
  fail "lintian ended with status $rc"
fi

# The man pages: mandoc -Tlint says nothing.
for page in qvBurn.1 qvProbe.1 qvtool.1; do
  rc=0
  lint=$(mandoc -Tlint "$src/packaging/$page" 2>&1) || rc=$?
  if [ -n "$lint" ] || [ "$rc" -ne 0 ]; then
    echo "$lint"
    fail "mandoc -Tlint $page (status $rc)"
  fi
done

# The bash completion completes the commands and an option of eeprom write.
completion=$src/packaging/qvtool.bash-completion
words=$(bash -c 'source "$1"
  COMP_WORDS=(qvtool ""); COMP_CWORD=1; _qvtool; echo "${COMPREPLY[*]}"
  COMP_WORDS=(qvtool eeprom write f.bin --no-v); COMP_CWORD=4; _qvtool; echo "${COMPREPLY[*]}"' \
  _ "$completion" 2>&1) || fail "the bash completion does not load: $words"
[ "$words" = $'list eeprom station image ledger prop i2c gpio\n--no-verify' ] || fail "bash completion gives: $words"

# Every command of qvtool's synopsis is completed with exactly its options:
# the completion is written by hand, the grammar is the program's.
synopsis=$("$build/tools/qvtool/qvtool" --help)
synopsis=$(sed -n '/^Synopsis:/,/^[^ ]/p' <<<"$synopsis")
commands=$(awk '/^  [a-z]/ { print $1, $2 }' <<<"$synopsis")
while read -r group sub; do
  [ "$group" = list ] && continue
  # The command's line and the lines that continue it, their [-option ...].
  want=$(awk -v c="  $group $sub " 'index($0 " ", c) == 1 { on = 1; print; next } on && /^    / { print; next } { on = 0 }' \
    <<<"$synopsis")
  want=$({ grep -o -- '-[-a-z]*' <<<"$want" || true; } | sort -u | tr '\n' ' ')
  got=$(bash -c 'source "$1"; COMP_WORDS=(qvtool "$2" "$3" -); COMP_CWORD=3; _qvtool
    for w in "${COMPREPLY[@]}"; do echo "$w"; done' _ "$completion" "$group" "$sub" 2>&1 | sort -u | tr '\n' ' ')
  [ "$got" = "$want" ] || fail "bash completion of '$group $sub -' gives '$got', the grammar has '$want'"
done <<<"$commands"

[ "$failed" -eq 0 ] || exit 1
echo "package ok"
