#!/bin/bash
# The real Orvell on a private Xvfb display with decks whose own Python never
# ends. At start-up the window comes first, the "Python" box after a moment,
# and its Stop fails the opening with the file's name and line, the program
# answering again. A run is stopped the same way while another tab keeps its
# unsaved edit, and no session folder is left. Then, in English and Russian
# under a window manager: keys typed while Python runs arrive after it, in
# order; the rounding window's formula that never ends stops from the box's
# button (its Input line losing the focus to the box starts no Python); and
# closing the window while Python runs goes on to the unsaved-changes
# question after the stop.
# Usage: python_stop.sh <run-time tree> <screenshot folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
session_script "$1" "$2" wm
prog=$SESSION_PROG
work=$SESSION_WORK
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
# While Python runs a click on the menu bar waits for it.
xdotool mousemove 20 10; sleep 0.2; xdotool click 1; sleep 0.5
[ "$(session_popups)" = 0 ] || session_fail "a menu opened under running Python"
press_in "Python" Escape
session_wait_window "Text Error" >/dev/null || session_fail "no Text Error box after the stop"
session_shot_still "02-start-stopped"
program_log | grep -q "Python was stopped at your request after .* at line 7 of spin_math.orv: b = sum" ||
  session_fail "the log does not name the file and line: $(program_log | tail -5)"
press_in "Text Error" Return
session_wait_gone "Text Error" || session_fail "the Text Error box stayed"
session_wait_popups 1 || session_fail "the click made while Python ran did not open the menu after it"
xdotool key Escape
session_wait_popups 0 || session_fail "the File menu stayed open"
answers
session_shot_still "03-start-answers"
session_focus_main
xdotool key ctrl+q
session_wait_exit || session_fail "the program did not end after Ctrl+Q"

# Starts the program with a new file holding an unsaved edit, then opens
# the file $1 in a second tab.
start_beside_an_edit() {
  session_start_orvell
  xdotool key ctrl+n
  press_in "Chose template" Return
  session_wait_gone "Chose template" || session_fail "the template dialog stayed"
  session_focus_main
  xdotool mousemove 600 600; sleep 0.2; xdotool click 1; sleep 0.2
  xdotool key ctrl+End
  session_type_lines "// an edit left unsaved"
  xdotool key ctrl+o
  session_file_dialog "Open File" "$1"
  session_settle
}

session_step "2 a run whose expression never ends, another tab edited"
start_beside_an_edit "$work/spin_run.orv"
session_menu 2 1
session_wait_window "Python" >/dev/null || session_fail "no Python box during the run"
session_shot_still "04-run-python-box"
press_in "Python" Escape
session_wait_window "Processing Error" >/dev/null || session_fail "no Processing Error box after the stop"
session_shot_still "05-run-stopped"
program_log | grep -q "Python was stopped at your request after .* of spin_run.orv" ||
  session_fail "the log does not name the file: $(program_log | tail -5)"
# The stop's one box ends the run: no box after it, the window answers.
press_in "Processing Error" Return
session_wait_gone "Processing Error" || session_fail "the Processing Error box stayed"
[ -z "$(ls -A "$prog/sessions" 2>/dev/null)" ] || session_fail "a session folder was left: $(ls "$prog/sessions")"
answers
session_no_window "(Processing Error|Task Failed)" || session_fail "a box came after the stop's"
session_focus_main
xdotool key ctrl+q
session_wait_window "Unsaved changes" >/dev/null || session_fail "no question about the other tab's edit"
session_shot_still "06-edit-kept"
press_in "Unsaved changes" Escape
session_wait_gone "Unsaved changes" || session_fail "the question stayed after Cancel"
kill -0 "$SESSION_ORV_PID" 2>/dev/null || session_fail "Cancel closed the program"
session_kill_orvell

# A deck whose expression takes 4 s, and the rounding window's formula that
# never ends.
printf '@@orvell type=mono ext=txt\n@@func\ndef slow():\n    import time\n    t = time.time()\n    while time.time() - t < 4:\n        pass\n    return 1\n@@proc default=1\n1 example E\n@@end\nvalue {slow()}\n' \
  >"$work/slow.orv"
never="next(x for x in __import__('itertools').count() if x < 0)"
# The text of the tab's last line, as saved.
last_line() {
  tail -n 1 "$work/slow.orv"
}

# In language $1, with the rounding window's title $2.
in_language() {
  local lang=$1 rounding=$2 t0
  sed -i "s/sLanguage *:\"[a-z]*\"/sLanguage :\"$lang\"/" "$prog/configs/UsrConfig.json"
  grep -q "sLanguage :\"$lang\"" "$prog/configs/UsrConfig.json" || session_fail "the configuration holds no $lang"
  cp "$work/slow.orv" "$work/slow.orv.first"

  session_step "$lang 1 keys typed while a file's Python runs wait for it"
  start_beside_an_edit "$work/slow.orv"
  session_focus_main
  xdotool mousemove 600 600; sleep 0.2; xdotool click 1; sleep 0.2
  xdotool key ctrl+End
  xdotool type -- "AB"
  session_menu 2 1
  xdotool type --delay 20 -- "CDEF"
  session_wait_window "Python" >/dev/null || session_fail "no Python box during the run"
  session_shot_still "$lang-01-keys-python-box"
  session_wait_gone "Python" || session_fail "the Python box stayed after Python ended"
  session_wait_window "Task Complete" >/dev/null || session_fail "the run did not complete"
  press_in "Task Complete" Return
  session_wait_gone "Task Complete" || session_fail "the Task Complete box stayed"
  session_focus_main
  xdotool type -- "GH"
  xdotool key ctrl+s
  session_until "$SESSION_WAIT" grep -q "^ABCDEFGH$" "$work/slow.orv" ||
    session_fail "the keys did not arrive in order: the last line is \"$(last_line)\""
  session_shot_still "$lang-02-keys-arrived"
  mv "$work/slow.orv.first" "$work/slow.orv"

  session_step "$lang 2 the rounding window's formula that never ends"
  session_menu 5 5
  local id
  id=$(session_wait_window "$rounding") || session_fail "no rounding window"
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  session_settle
  xdotool type --delay 2 -- "$never"
  xdotool key Return
  t0=$SECONDS
  session_wait_window "Python" >/dev/null || session_fail "no Python box for the formula"
  session_shot_still "$lang-03-round-python-box"
  # Stop with the mouse: the box's one button, at its lower right.
  stop_with_mouse
  session_wait_gone "Python" || session_fail "Stop did not end the formula's Python"
  echo "stopped after $((SECONDS - t0)) s"
  session_until "$SESSION_WAIT" grep -q "Python was stopped at your request" <(program_log) ||
    session_fail "the log does not say the formula was stopped: $(program_log | tail -3)"
  session_shot_still "$lang-04-round-stopped"
  answers

  session_step "$lang 3 closing while Python runs goes on after the stop"
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  xdotool key Return
  session_wait_window "Python" >/dev/null || session_fail "no Python box for the formula again"
  press_in "Python" Return
  session_wait_gone "Python" || session_fail "Enter on Stop did not end the formula's Python"
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  xdotool key Return
  sleep 0.5
  session_focus_main
  t0=$SECONDS
  xdotool key alt+F4
  # That the close brings the box at once, not only after its moment, the
  # offscreen test shows; here the close waits for the stop.
  session_wait_window "Python" >/dev/null || session_fail "no Python box on closing"
  session_shot_still "$lang-05-close-python-box"
  press_in "Python" Escape
  session_wait_window "Unsaved changes" >/dev/null || session_fail "the close did not go on after the stop"
  session_shot_still "$lang-06-close-question"
  # No: the edit is not saved, and the program ends.
  press_in "Unsaved changes" Tab Return
  session_wait_exit || session_fail "the program did not end after the question"
  grep -q "an edit left unsaved" "$work"/*.orv 2>/dev/null && session_fail "the edit was saved"
  [ "$(last_line)" = "value {slow()}" ] || session_fail "the deck was changed: $(last_line)"
}

# Clicks the lower right of the Python box, where its Stop button is.
stop_with_mouse() {
  local box x y w h
  box=$(session_wait_window "Python") || session_fail "no Python box"
  eval "$(xdotool getwindowgeometry --shell "$box")"
  x=$((X + WIDTH - 50)); y=$((Y + HEIGHT - 25))
  xdotool mousemove "$x" "$y"; sleep 0.3
  xdotool mousemove_relative 1 0 click 1
}

in_language en Rounding
in_language ru "Округление"
echo "PASS"
