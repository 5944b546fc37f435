#!/usr/bin/env bash
# windows/run-cases.sh [PATTERN]: every end-to-end case of both programs (or
# those whose name holds PATTERN) against the Windows build under Wine,
# through scripts/wine-run.sh; a summary at the end. Needs build-win/ (scripts/
# build-windows.sh) and the Linux build's wine_case (scripts/build.sh).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runner=${QV_WINE_CASE_RUNNER:-$root/build/windows/cases/wine_case}
work=$root/build-win/case-work
pattern=${1:-}
failed=()
count=0
for program in programmer demo; do
  if [ $program = programmer ]; then exe=$root/build-win/eprom/qvBurn.exe flags=(); else
    exe=$root/build-win/demo/qvProbe.exe flags=(--whole-trace); fi
  for case in "$root"/tests/e2e/$program/cases/*.case; do
    name=$(basename "$case" .case)
    [[ -n $pattern && $name != *$pattern* ]] && continue
    count=$((count + 1))
    if out=$("$runner" --launcher "$root/scripts/wine-run.sh" "${flags[@]}" "$exe" "$case" \
      "$work/$program/$name" 2>&1); then
      echo "ok   $program/$name${out:+ ($(tail -1 <<<"$out"))}"
    else
      echo "FAIL $program/$name"
      sed 's/^/     /' <<<"$out"
      failed+=("$program/$name")
    fi
  done
done
echo "$((count - ${#failed[@]})) of $count cases pass under Wine"
((${#failed[@]} == 0))
