#!/bin/bash
# The real Orvell on a private Xvfb display with decks whose own Python never
# ends. At start-up the window comes first, the "Python" box after a moment,
# and its Stop fails the opening with the file's name and line, the program
# answering again. A run is stopped the same way while another tab keeps its
# unsaved edit, and no session folder is left.
# Usage: python_stop.sh <run-time tree> <screenshot folder>
set -euo pipefail
tree=$(cd "$1" && pwd)
SESSION_SHOTS=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$SESSION_SHOTS"
rm -f "$SESSION_SHOTS"/*.png
# shellcheck source=lib.sh
. "$here/lib.sh"
session_begin "$tree"
prog=$SESSION_PROG
work="$SESSION_TMP/work"
mkdir -p "$work"
printf '@@orvell type=mono ext=txt\n@@mtype\na int\n@@edit\na 1\n@@math\nb = sum(1 for _ in iter(int, 1))\n@@end\nvalue {b}\n' \
  >"$work/spin_math.orv"
printf '@@orvell type=mono ext=txt\n@@func\ndef spin():\n    while True:\n        pass\n@@proc default=1\n1 example E\n@@end\nvalue {spin()}\n' \
  >"$work/spin_run.orv"

press_in() {  # press keys in the window titled $1
  local id
  id=$(session_wait_window "$1") || session_fail "no window \"$1\""
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  shift
  xdotool key "$@"
}
program_log() {
  cat "$(ls -t "$prog"/logs/*/program_log.txt | head -1)"
}
# The File menu opens and closes: the program takes input again.
answers() {
  session_focus_main
  xdotool mousemove 20 10; sleep 0.2; xdotool click 1
  session_wait_popups 1 || session_fail "the program does not answer"
  xdotool key Escape
  session_wait_popups 0 || session_fail "the File menu stayed open"
}

session_step "1 start-up on a file whose math never ends"
t0=$SECONDS
session_start_orvell "$work/spin_math.orv"
echo "window after $((SECONDS - t0)) s"
session_wait_window "Python" >/dev/null || session_fail "no Python box"
echo "Python box after $((SECONDS - t0)) s"
session_shot_still "01-start-python-box"
# While Python runs a click on the menu bar does nothing.
xdotool mousemove 20 10; sleep 0.2; xdotool click 1; sleep 0.5
[ "$(session_popups)" = 0 ] || session_fail "a menu opened under running Python"
press_in "Python" Escape
session_wait_window "Text Error" >/dev/null || session_fail "no Text Error box after the stop"
session_shot_still "02-start-stopped"
program_log | grep -q "Python was stopped at your request after .* at line 7 of spin_math.orv: b = sum" ||
  session_fail "the log does not name the file and line: $(program_log | tail -5)"
press_in "Text Error" Return
session_wait_gone "Text Error" || session_fail "the Text Error box stayed"
answers
session_shot_still "03-start-answers"
session_focus_main
xdotool key ctrl+q
session_wait_exit || session_fail "the program did not end after Ctrl+Q"

session_step "2 a run whose expression never ends, another tab edited"
session_start_orvell
xdotool key ctrl+n
press_in "Chose template" Return
session_wait_gone "Chose template" || session_fail "the template dialog stayed"
session_focus_main
xdotool mousemove 600 600; sleep 0.2; xdotool click 1; sleep 0.2
xdotool key ctrl+End
session_type_lines "// an edit left unsaved"
xdotool key ctrl+o
session_file_dialog "Open File" "$work/spin_run.orv"
session_settle
session_menu 2 1
session_wait_window "Python" >/dev/null || session_fail "no Python box during the run"
session_shot_still "04-run-python-box"
press_in "Python" Escape
session_wait_window "Processing Error" >/dev/null || session_fail "no Processing Error box after the stop"
session_shot_still "05-run-stopped"
program_log | grep -q "Python was stopped at your request after .* of spin_run.orv" ||
  session_fail "the log does not name the file: $(program_log | tail -5)"
# The interpreter's report and the expression's own message come first.
for _ in 1 2 3; do
  session_window_id "Task Failed" >/dev/null && break
  press_in "Processing Error" Return
  sleep 0.5
done
session_wait_window "Task Failed" >/dev/null || session_fail "no Task Failed box"
press_in "Task Failed" Return
session_wait_gone "Task Failed" || session_fail "the Task Failed box stayed"
[ -z "$(ls -A "$prog/sessions" 2>/dev/null)" ] || session_fail "a session folder was left: $(ls "$prog/sessions")"
answers
session_focus_main
xdotool key ctrl+q
session_wait_window "Unsaved changes" >/dev/null || session_fail "no question about the other tab's edit"
session_shot_still "06-edit-kept"
press_in "Unsaved changes" Escape
session_wait_gone "Unsaved changes" || session_fail "the question stayed after Cancel"
kill -0 "$SESSION_ORV_PID" 2>/dev/null || session_fail "Cancel closed the program"
echo "PASS"
