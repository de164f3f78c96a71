#!/bin/bash
# Makes the README's pictures from the session test's screenshots: builds,
# runs tests/session/session.sh, then keeps small copies in docs/pictures/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh plain --target Orvell orvell_resources
shots=build/session-shots
bash tests/session/session.sh build/orvell "$shots"
mkdir -p docs/pictures
# The main window (placed at 0,0, 1200x800) on the beam deck.
convert "$shots/02-cantilever.png" -crop 1200x800+0+0 +repage -resize 60% -strip \
  docs/pictures/main-window.png
# The batch's declared chart: the tip deflection over the three tip loads.
convert "$shots/05-load-chart.png" -resize 80% -strip docs/pictures/batch-chart.png
# The plate with a hole: the peak stress over the hole diameter of its batch.
convert "$shots/09-plate-chart.png" -resize 80% -strip docs/pictures/plate-chart.png
ls -l docs/pictures
