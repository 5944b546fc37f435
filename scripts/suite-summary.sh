#!/usr/bin/env bash
# suite-summary.sh LABEL JUNIT: one line saying what a ctest run (its
# --output-junit file) ran: "LABEL: N ran, of which Windows build under Wine
# W; S skipped; F FAILED". Exits 1 when the run failed or ran no test.
set -euo pipefail
label=$1
junit=$2
[ -f "$junit" ] || { echo "$label: no test ran (no $junit)"; exit 1; }
# One <testcase name="..." ... status="run|notrun|fail"> per test; a test
# skipped on purpose (GTEST_SKIP) is notrun with a <skipped> line of
# SKIP_REGULAR_EXPRESSION_MATCHED, any other notrun (a required file missing,
# a fixture failed) did not run and counts as failed.
awk -v label="$label" '
  function settle() {
    if (name == "") return
    if (status == "notrun" && message == "SKIP_REGULAR_EXPRESSION_MATCHED") skipped++
    else if (status == "notrun") { notrun++; failed++ }
    else {
      ran++
      if (status == "fail") failed++
      if (name ~ /^wine\./) wine++
    }
    name = ""; message = ""
  }
  /<testcase / {
    settle()
    name = $0; sub(/.*<testcase name="/, "", name); sub(/".*/, "", name)
    status = $0; sub(/.* status="/, "", status); sub(/".*/, "", status)
  }
  /<skipped message="/ { message = $0; sub(/.*<skipped message="/, "", message); sub(/".*/, "", message) }
  END {
    settle()
    line = sprintf("%s: %d ran", label, ran)
    if (wine) line = line sprintf(", of which Windows build under Wine %d", wine)
    if (skipped) line = line sprintf("; %d skipped", skipped)
    if (failed) line = line sprintf("; %d FAILED", failed)
    if (notrun) line = line sprintf(" (%d of them not run)", notrun)
    print line
    exit ran == 0 || failed > 0
  }' "$junit"
