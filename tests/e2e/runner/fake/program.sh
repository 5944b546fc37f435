#!/bin/sh
# Stands in for a program under test: checks that it was started as the
# runner promises (in the work folder, with the world, script and state
# there) and prints its script as its transcript.
work=$(cd "$(dirname "$QV_SIM")" && pwd -P)
if [ "$(pwd -P)" != "$work" ] || [ "$XDG_STATE_HOME" != "$(dirname "$QV_SIM")/state" ] ||
   [ ! -f "$QV_UI_SCRIPT" ]; then
  echo "started in the wrong place: $(pwd -P) $QV_SIM $QV_UI_SCRIPT $XDG_STATE_HOME"
fi
cat "$QV_UI_SCRIPT"
