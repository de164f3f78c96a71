#!/bin/bash
# The README's Gmsh plate (its own inline marks << >>, the deck's braces kept)
# cloned in the real window, the program quit and started again on the clone,
# and the clone run: the session's data file is the clone's deck as it
# stands, every brace pair included.
# Usage: copy_restart.sh <run-time tree> <screenshot folder> <README.md>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
session_script "$1" "$2"
prog=$SESSION_PROG
work=$SESSION_WORK

session_step "the README's Gmsh example"
# The indented block after the line that introduces it.
awk '/a macro\):$/ { on = 1; next }
     on && /^    / { print substr($0, 5); next }
     on && /^$/ { next }
     on { exit }' "$3" >"$work/plate.orv"
grep -q '^@@format inline="<< >>"$' "$work/plate.orv" || session_fail "no Gmsh example in $3"
grep -q '^Point(2) = {<<side>>, 0, 0, lc};$' "$work/plate.orv" || session_fail "the example has no marked point"

session_step "clone it"
session_start_orvell "$work/plate.orv"
session_editor_shows "#00007f" || session_fail "the example is not in the editor"
# Duplication > Clone: the copy with the values in force, at once.
session_menu 1 4
clone="$work/plate-1-clon.geo"
session_until "$SESSION_WAIT" test -s "$clone" || session_fail "the clone was not written"
session_shot_still "clone-open"
grep -q '^Point(2) = {10, 0, 0, lc};$' "$clone" || session_fail "the clone's point is not expanded: $(cat "$clone")"
session_focus_main
xdotool key ctrl+q
session_wait_exit || session_fail "the program did not end after Ctrl+Q"

session_step "run the clone in a new launch"
session_start_orvell "$clone"
session_toolbar_click 3 1
press_in() {
  local id
  id=$(session_wait_window "$1") || session_fail "no dialog \"$1\""
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  shift
  xdotool key "$@"
}
# The example processor, second in the list.
press_in "Chose processor" Down Down Return
session_wait_gone "Chose processor" || session_fail "the processor chooser stayed"
box=$(session_wait_window "(Task Complete|Task Failed|Processing Error|Error)" 150) || box=""
session_shot_still "clone-run"
[ -n "$box" ] && [ "$(xdotool getwindowname "$box")" = "Task Complete" ] ||
  session_fail "no Task Complete box for the clone's run"
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key Return
data="$prog/sessions/001/plate-1-clon.geo"
[ -f "$data" ] || session_fail "the run wrote no data file: $(ls "$prog/sessions/001" 2>&1)"
# The clone's first line names its marks; the data file is the rest.
cmp -s <(tail -n +2 "$clone") "$data" || {
  diff <(tail -n +2 "$clone") "$data" >&2 || true
  session_fail "the data file is not the clone's deck"
}
grep -q '^Point(1) = {0, 0, 0, lc};$' "$data" || session_fail "the data file lost the deck's braces"
session_focus_main
xdotool key ctrl+q
session_wait_exit || session_fail "the program did not end after Ctrl+Q"
echo "the clone ran in a new launch as the deck it is: $data"
