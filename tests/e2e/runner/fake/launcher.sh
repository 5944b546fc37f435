#!/bin/sh
# Stands in for scripts/wine-run.sh: `launcher.sh same PROGRAM` runs the
# program unchanged, `launcher.sh differ PROGRAM` adds a line to what it
# prints, as a platform that behaves differently would.
mode=$1
shift
"$@" || exit
if [ "$mode" = differ ]; then echo "one line more"; fi
