#!/usr/bin/env bash
# Installs what is missing, builds, and runs qvBurn on the built-in simulated
# board: in a window when DISPLAY is set, else headless with the tour script,
# whose transcript it prints.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh default
if [ -n "${DISPLAY:-}" ]; then
  exec build/eprom/qvBurn
fi
echo "no DISPLAY: running qvBurn headless with examples/tour.script"
QV_UI_SCRIPT=examples/tour.script exec build/eprom/qvBurn
