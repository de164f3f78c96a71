#!/bin/bash
# Builds Orvell and runs it on the shipped cantilever beam. With a reachable
# display the window opens on the beam; without one the beam is calculated
# through the real window on a private Xvfb with CalculiX, and the tip
# deflection is printed against beam theory with the path of a screenshot.
# Arguments given here are handed to the program instead (a file to open).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh plain --target Orvell orvell_resources
if [ $# -gt 0 ]; then
  cd build/orvell
  exec ./Orvell "$@"
fi
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  # The example is opened from a copy beside the program, as the Example
  # command does, so it can be saved and calculated there.
  cd build/orvell
  [ -f cantilever.orv ] || cp Sample/cantilever.orv cantilever.orv
  exec ./Orvell cantilever.orv
fi
echo "No display: calculating the beam through the window on Xvfb."
exec bash tests/session/beam.sh build/orvell build/run
