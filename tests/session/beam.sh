#!/bin/bash
# The beam example through the real window on a private Xvfb: opens the
# shipped cantilever, calculates it with CalculiX and prints the tip
# deflection against beam theory and the path of a screenshot.
# Usage: beam.sh <run-time tree> <output folder>
set -euo pipefail
tree=$(cd "$1" && pwd)
mkdir -p "$2"
SESSION_SHOTS=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
session_begin "$tree"
prog=$SESSION_PROG

session_step "open the cantilever example"
session_start_orvell
session_open_example cantilever.orv
# Its block markers in the style's dark blue: the beam is in the editor.
session_editor_shows "#00007f" || session_fail "the beam is not in the editor"

session_step "calculate it with CalculiX"
session_toolbar_click 3 1
session_wait_window "Task Complete" 150 >/dev/null || session_fail "no Task Complete box"
session_shot_still "beam"
record=$(ls -d "$prog"/sessions/[0-9]*/_property.txt | head -1)
tip=$(sed -n 's/^[[:space:]]*rTipDisplacement: *\([-0-9.eE+]*\).*/\1/p' "$record" | head -1)
[ -n "$tip" ] || session_fail "the run wrote no tip deflection"
macro() { awk -v m="$1" '/^@@edit/ { e = 1; next } /^@@/ { e = 0 } e && $1 == m { print $2; exit }' "$prog/cantilever.orv"; }
/usr/bin/python3 - "$tip" "$(macro load)" "$(macro length)" "$(macro young)" "$(macro width)" "$(macro height)" <<'PY'
import sys
tip, P, L, E, B, H = map(float, sys.argv[1:])
theory = P * L**3 / (3 * E * B * H**3 / 12)
print("Cantilever beam, L = %g mm, P = %g N, E = %g MPa, B x H = %g x %g mm" % (L, P, E, B, H))
print("tip deflection, CalculiX:     %.4f mm" % tip)
print("tip deflection, PL^3/(3EI):   %.4f mm  (difference %+.2f %%)" % (theory, 100 * (tip - theory) / theory))
PY
echo "screenshot: $SESSION_SHOTS/beam.png"
