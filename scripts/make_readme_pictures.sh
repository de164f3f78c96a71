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
# The property viewer on the batch over three tip loads, with its chart.
convert "$shots/05-chart.png" -crop 823x500+0+0 +repage -resize 80% -strip docs/pictures/batch-chart.png
ls -l docs/pictures
