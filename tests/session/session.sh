#!/bin/bash
# A user's session with the real Orvell on a private Xvfb display, driven only
# by X input events: files, the cantilever beam calculated with CalculiX,
# a clone with a new length, the language switch, closing with an edit, and
# the plate with a hole against its textbook stress concentration.
# Usage: session.sh <run-time tree> <screenshot folder>
# Each step leaves a picture in the screenshot folder; a failed step names
# itself and leaves FAILED-<step>.png.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
started=$SECONDS
session_script "$1" "$2"
echo "display $DISPLAY"
prog=$SESSION_PROG
work=$SESSION_WORK

# Pictures $1 and $2 differ within the crop $3.
crops_differ() {
  local d
  convert "$1" -crop "$3" +repage "$SESSION_TMP/crop1.png"
  convert "$2" -crop "$3" +repage "$SESSION_TMP/crop2.png"
  d=$(compare -metric AE -fuzz 20% "$SESSION_TMP/crop1.png" "$SESSION_TMP/crop2.png" null: 2>&1 || true)
  [ "${d%% *}" != "0" ]
}
# Dark (text) pixels on picture $1 within the crop $2.
ink_in() {
  convert "$1" -crop "$2" +repage -colorspace gray -threshold 50% -negate -format "%[fx:int(mean*w*h+0.5)]" info:
}
not_blank() {
  local n
  n=$(convert "$1" -format %k info:)
  [ "$n" -gt 16 ] || session_fail "$1 is blank ($n colours)"
}
# Picture file $1 is there and whole.
png_whole() {
  [ -s "$1" ] && /usr/bin/python3 -c 'import sys; from PIL import Image; Image.open(sys.argv[1]).load()' "$1" 2>/dev/null
}
# Copies picture $1 to $2, and the copy is whole: the program may draw $1
# again at any time, so only the copy is judged and kept.
png_copy_whole() {
  cp "$1" "$2" 2>/dev/null && png_whole "$2"
}
# The chart data the newest chart was drawn from: each launch writes it in
# its own scripts folder.
chart_data() {
  ls -t "$prog"/logs/*/scripts*/graph.txt | head -1
}
# Waits up to $1 s for the "Task Complete" box of the run just started,
# prints its time under the name $2, keeps picture $3 of it when given, and
# closes the box.
run_completes() {
  local t0=$SECONDS
  session_wait_window "Task Complete" "$1" >/dev/null || session_fail "no Task Complete box for the $2"
  echo "$2: $((SECONDS - t0)) s"
  if [ -n "${3:-}" ]; then session_shot_still "$3"; fi
  press_in "Task Complete" Return
}
# Results > Charts on the tab's second session (its batch) and first chart:
# picture $2 of the chooser when given, then the chart drawn, kept as $1.
# The chooser stays open; its id in $id.
batch_chart() {
  session_menu 3 2
  id=$(session_wait_window "Chose Graphic") || session_fail "no chart chooser"
  xdotool windowmove --sync "$id" 0 0
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  eval "$(xdotool getwindowgeometry --shell "$id")"
  xdotool mousemove --window "$id" $((WIDTH / 2)) 46; sleep 0.2; xdotool click 1
  session_wait_popups 1 || session_fail "the session list did not open"
  xdotool key Down Return
  session_wait_popups 0 || session_fail "the session list stayed open"
  xdotool mousemove --window "$id" 60 126; sleep 0.2; xdotool click 1
  if [ -n "${2:-}" ]; then session_shot_still "$2"; else sleep 0.3; fi
  rm -f "$prog/temp/graph.png"
  xdotool mousemove --window "$id" $((WIDTH / 2)) $((HEIGHT - 24)); sleep 0.2; xdotool click 1
  session_until 60 png_copy_whole "$prog/temp/graph.png" "$SESSION_SHOTS/$1.png" ||
    session_fail "the chart chooser drew no graph.png"
  not_blank "$SESSION_SHOTS/$1.png"
}
# The value of a macro in the edit block of an Orvell file.
macro_value() {
  awk -v m="$2" '/^@@edit/ { e = 1; next } /^@@/ { e = 0 } e && $1 == m { print $2; exit }' "$1"
}
# Beam theory P L^3 / (3 E I) with I = B H^3 / 12 from the deck's macros; $2 replaces the length.
theory() {
  local f=$1
  /usr/bin/python3 -c 'import sys; P,L,E,B,H = map(float, sys.argv[1:]); print(P*L**3/(3*E*B*H**3/12))' \
    "$(macro_value "$f" load)" "${2:-$(macro_value "$f" length)}" "$(macro_value "$f" young)" \
    "$(macro_value "$f" width)" "$(macro_value "$f" height)"
}
within() {  # within VALUE REFERENCE FRACTION
  awk -v v="$1" -v r="$2" -v f="$3" 'BEGIN { d = (v - r) / r; if (d < 0) d = -d; exit !(d <= f) }'
}
tip_of() {  # the tip deflection of a result record
  sed -n 's/^[[:space:]]*rTipDisplacement: *\([-0-9.eE+]*\).*/\1/p' "$1" | head -1
}
press_in() {  # press keys in the dialog titled $1
  local id
  id=$(session_wait_window "$1") || session_fail "no dialog \"$1\""
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  shift
  xdotool key "$@"
}
editor_click() {
  session_focus_main
  xdotool mousemove 600 600
  sleep 0.2
  xdotool click 1
  sleep 0.2
}
# Ctrl+Shift+S, then the path $1 typed into the dialog.
save_as() {
  xdotool key ctrl+shift+s
  session_file_dialog "Save file" "$1"
  session_until "$SESSION_WAIT" test -f "$1" || session_fail "Save As wrote no $1"
}
# Cancel: the right one of the two buttons along a window's bottom edge.
click_cancel() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove --window "$1" $((WIDTH * 3 / 4)) $((HEIGHT - 22)); sleep 0.2; xdotool click 1
}
quit_orvell() {
  session_focus_main
  xdotool key ctrl+q
  session_wait_exit || session_fail "the program did not end after Ctrl+Q"
}

# ------------------------------------------------------------------ 1
session_step "1 new file, Save As, recent files"
session_start_orvell
xdotool key ctrl+n
press_in "Chose template" Return
session_wait_gone "Chose template" || session_fail "the template dialog stayed"
# The template's comments in the style's grey.
session_editor_shows "#808080" || session_fail "no comment colour in the editor"
editor_click
xdotool key ctrl+End
session_type_lines "// typed in the session" "a plain line, copied to the output as it stands"
session_shot_still "01-new-file"
save_as "$work/typed.txt"
cmp -s <(head -n "$(wc -l <"$prog/templates/orvFull.txt")" "$work/typed.txt") "$prog/templates/orvFull.txt" ||
  session_fail "the saved file does not start with the full template"
tail -2 "$work/typed.txt" | grep -q '^a plain line, copied to the output as it stands$' || session_fail "the typed lines are not in the saved file"
quit_orvell
session_start_orvell
# File > Recent Files > its one entry.
session_focus_main
xdotool mousemove 20 10; sleep 0.2; xdotool click 1
session_wait_popups 1 || session_fail "the File menu did not open"
xdotool key Down Down Down Down Down; sleep 0.2
xdotool key Right
session_wait_popups 2 || session_fail "no Recent Files menu"
session_shot_still "01-recent-files"
xdotool key Return
session_wait_popups 0 || session_fail "the menus stayed open"
save_as "$work/typed-again.txt"
session_shot "01-reopened"
cmp "$work/typed.txt" "$work/typed-again.txt" || session_fail "the reopened file's bytes differ"

# ------------------------------------------------------------------ 2
session_step "2 cantilever example"
session_open_example cantilever.orv
deck="$prog/cantilever.orv"
shot="$SESSION_SHOTS/02-cantilever.png"
beam_colours="#00007f #006400 #a0522d #008b8b"  # block marker, macro, number, math
beam_coloured() {
  local c
  for c in $beam_colours; do session_has_colour "$shot" "$c" 6 "1180x560+10+90" || return 1; done
}
session_shot_until "02-cantilever" "$SESSION_WAIT" beam_coloured || true
cmp -s "$deck" "$prog/Sample/cantilever.orv" || session_fail "the example copy differs from the shipped beam"
not_blank "$shot"
for c in $beam_colours; do
  session_has_colour "$shot" "$c" 6 "1180x560+10+90" || session_fail "colour $c is not in the editor"
done

# ------------------------------------------------------------------ 3
session_step "3 single calculation with CalculiX"
session_toolbar_click 3 1
run_completes 150 "calculation" "03-task-complete"
session=$(ls -d "$prog"/sessions/[0-9]* 2>/dev/null | head -1)
[ "$(basename "${session:-none}")" = "001" ] || session_fail "no numbered session folder 001"
tip=$(tip_of "$session/_property.txt")
ref=$(theory "$deck")
echo "tip deflection $tip mm, beam theory $ref mm"
within "$tip" "$ref" 0.02 || session_fail "tip deflection $tip is not within 2% of $ref"
grep -rqs "Processing finished" "$prog"/logs/*/program_log.txt || session_fail "the program log has no finished run"
# Results > Reports lists the report the processor left.
session_menu 3 5
id=$(session_wait_window "Report Viewer") || session_fail "no report viewer"
xdotool windowmove --sync "$id" 0 0
lists_report() { [ "$(ink_in "$SESSION_SHOTS/03-report-viewer.png" "240x20+14+114")" -gt 20 ]; }
session_shot_until "03-report-viewer" "$SESSION_WAIT" lists_report || session_fail "the report viewer lists no report"
[ -f "$session/_REPORT/calculix.txt" ] || session_fail "the run left no report"
xdotool windowfocus --sync "$id" 2>/dev/null || true
xdotool key Escape
session_wait_gone "Report Viewer" 5 || click_cancel "$id"
session_wait_gone "Report Viewer" || session_fail "the report viewer did not close"

# ------------------------------------------------------------------ 4
session_step "4 batch over three tip loads"
session_menu 2 2
run_completes 240 "batch" "04-batch-complete"
batch="$prog/sessions/002"
[ -d "$batch" ] || session_fail "no session folder 002 for the batch"
[ "$(cd "$batch" && ls -d [0-9][0-9] | tr '\n' ' ')" = "01 02 03 " ] || session_fail "the batch has not three iteration folders"
first=""
for it in 01 02 03; do
  load=$(sed -n 's/.*, P = \([0-9.eE+-]*\) N$/\1/p' "$batch/$it/cantilever-01.inp")
  tip=$(tip_of "$batch/$it/_property.txt")
  [ -n "$load" ] && [ -n "$tip" ] || session_fail "iteration $it has no load or no tip deflection"
  ratio=$(awk -v t="$tip" -v p="$load" 'BEGIN { printf "%.9g", t / p }')
  echo "iteration $it: load $load N, tip deflection $tip mm"
  [ -z "$first" ] && first=$ratio
  within "$ratio" "$first" 0.005 || session_fail "iteration $it: deflection not proportional to the load"
  loads="${loads:-} $load"
done
[ "$loads" = " 5000 10000 15000" ] || session_fail "the batch loads are$loads"

# ------------------------------------------------------------------ 5
session_step "5 property viewer, chart and reports of the batch"
session_menu 3 1
id=$(session_wait_window "Properties and Variables") || session_fail "no property viewer"
xdotool windowmove --sync "$id" 0 0
# Rows 2 to 4 (the three properties) hold a value in each of three run columns.
three_columns() {
  local x
  for x in 380 484 588; do
    [ "$(ink_in "$SESSION_SHOTS/05-properties.png" "90x60+$x+140")" -gt 30 ] || return 1
  done
}
session_shot_until "05-properties" "$SESSION_WAIT" three_columns || session_fail "a run column of the property table is empty"
[ "$(ink_in "$SESSION_SHOTS/05-properties.png" "20x60+790+140")" -lt 5 ] || session_fail "the table has more than three run values"
rm -f "$prog/temp/graph.png"
xdotool mousemove --window "$id" 160 195; sleep 0.2; xdotool click 1; sleep 0.5
xdotool mousemove --window "$id" 757 476; sleep 0.2; xdotool click 1
session_until 60 png_copy_whole "$prog/temp/graph.png" "$SESSION_SHOTS/05-graph.png" ||
  session_fail "no graph.png was drawn"
not_blank "$SESSION_SHOTS/05-graph.png"
# The viewer shows the chart below the table.
chart_colours() { convert "$SESSION_SHOTS/05-chart.png" -crop 780x170+20+280 +repage -format %k info:; }
chart_shown() { [ "$(chart_colours)" -gt 16 ]; }
session_shot_until "05-chart" "$SESSION_WAIT" chart_shown || session_fail "the viewer does not show the chart ($(chart_colours) colours)"
# Out of the way of the menu bar.
xdotool windowmove --sync "$id" 700 500
# Results > Charts: the batch's declared chart, the tip deflection over the load.
batch_chart "05-load-chart" "05-chart-chooser"
# Its description: the loads along x, the three deflections up.
# The chart data lies in the launch's own scripts folder.
graph=$(head -9 "$(chart_data)" | tr '\n' '|')
case $graph in
  "1|Tip displacement|1|load|5000 10000"*" 15000"*"|Tip load P, N|CalculiX.tipDisplacement|0."*" 1."*" 2."*" |Tip displacement, mm|"*) ;;
  *) session_fail "the chart is not the deflection over the load: $graph" ;;
esac
# Beside the main window: the chooser has no close button and no window
# manager runs here.
xdotool windowmove --sync "$id" 1210 0
session_menu 3 5
id=$(session_wait_window "Report Viewer") || session_fail "no report viewer"
xdotool windowmove --sync "$id" 0 0
xdotool windowfocus --sync "$id" 2>/dev/null || true
# The batch's session in the session box.
xdotool mousemove --window "$id" 138 46; sleep 0.2; xdotool click 1
session_wait_popups 1 || session_fail "the session list did not open"
xdotool key Down Return
session_wait_popups 0 || session_fail "the session list stayed open"
three_reports() { [ "$(ink_in "$SESSION_SHOTS/05-reports.png" "240x16+14+177")" -gt 20 ]; }
session_shot_until "05-reports" "$SESSION_WAIT" three_reports || session_fail "the report viewer does not list three reports"
[ "$(ls "$batch/_REPORT" | tr '\n' ' ')" = "calculix01.txt calculix02.txt calculix03.txt " ] ||
  session_fail "the batch did not gather the three reports"
xdotool key Escape
session_wait_gone "Report Viewer" 5 || click_cancel "$id"
session_wait_gone "Report Viewer" || session_fail "the report viewer did not close"

# ------------------------------------------------------------------ 6
session_step "6 clone with a new length"
session_menu 1 3
id=$(session_wait_window "Macro Clone Redactor") || session_fail "no clone editor"
xdotool windowmove --sync "$id" 0 0
xdotool windowfocus --sync "$id" 2>/dev/null || true
session_settle "$id"
# The value cell of the first row (length): its name cell, then one to the right.
xdotool mousemove --window "$id" 50 97; sleep 0.2; xdotool click 1; sleep 0.3
xdotool key Right F2
sleep 0.3
xdotool key ctrl+a
xdotool type 1500
xdotool key Return
session_shot_still "06-clone-editor"
# Clone: the middle one of the five buttons along the bottom edge.
eval "$(xdotool getwindowgeometry --shell "$id")"
xdotool mousemove --window "$id" $((WIDTH / 2)) $((HEIGHT - 22)); sleep 0.2; xdotool click 1
session_wait_gone "Macro Clone Redactor" || session_fail "the clone editor stayed open"
clone="$prog/cantilever-1-clon.inp"
session_until "$SESSION_WAIT" test -f "$clone" || session_fail "the clone was not written"
session_shot_still "06-clone-open"
grep -q "L x H x B = 1500 x 100 x 100 mm" "$clone" || session_fail "the clone does not have the new length"
grep -q "^\*INCLUDE" "$clone" && session_fail "the clone is not a whole deck"
# The clone took the beam's tab; the tab's Calculate offers the processors
# of plain decks, CalculiX first.
session_toolbar_click 3 1
press_in "Chose processor" Down Return
session_wait_gone "Chose processor" || session_fail "the processor chooser stayed"
t0=$SECONDS
run="$prog/sessions/003"
box=$(session_wait_window "(Task Complete|Task Failed|Processing)" 150) || box=""
if [ -z "$box" ] || [ "$(xdotool getwindowname "$box")" != "Task Complete" ]; then
  tail -5 "$run/ccx_output.txt" "$prog"/logs/*/processor-003.txt 2>/dev/null || ls -l "$run" || true
  session_fail "no Task Complete box for the clone"
fi
echo "clone calculation: $((SECONDS - t0)) s"
session_shot_still "06-clone-complete"
press_in "Task Complete" Return
[ -f "$run/cantilever-1-clon.inp" ] || session_fail "session 003 does not hold the clone's deck"
tip=$(tip_of "$run/_property.txt")
ref=$(theory "$deck" 1500)
echo "clone: tip deflection $tip mm, beam theory $ref mm"
within "$tip" "$ref" 0.02 || session_fail "clone deflection $tip is not within 2% of $ref"

# ------------------------------------------------------------------ 7
session_step "7 Russian"
# Settings > language row: $1 the key that picks the language, $2 its code,
# $3 the settings window's title before, $4 after (text the display holds).
switch_language() {
  session_menu 0 8
  id=$(session_wait_window "$3") || session_fail "no settings window titled $3"
  xdotool windowmove --sync "$id" 0 0
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  xdotool mousemove 458 43; sleep 0.2; xdotool click 1
  session_wait_popups 1 || session_fail "the language list did not open"
  xdotool key "$1" Return
  session_until "$SESSION_WAIT" grep -q "sLanguage *: *\"$2\"" "$prog/configs/UsrConfig.json" ||
    session_fail "the settings did not keep \"$2\""
  session_wait_window "$4" >/dev/null || session_fail "the settings window's title is not $4"
}
# Shows the tool tip of the first tool-bar button and keeps it as picture $1.
# A tip shows for a while only: the pointer comes again until a picture
# holds it.
shot_first_tip() {
  local pos
  pos=$(session_toolbar_button 1 1) || session_fail "no first tool-bar button"
  session_until 180 tip_on_picture "$1" "$pos" || session_fail "no tool tip on the picture"
  xdotool mousemove 600 700
  session_wait_popups 0 TOOLTIP || session_fail "the tool tip stayed"
}
tip_on_picture() {
  xdotool mousemove 600 700
  session_wait_popups 0 TOOLTIP || return 1
  # shellcheck disable=SC2086
  xdotool mousemove $2; sleep 0.3; xdotool mousemove_relative 1 1
  session_wait_popups 1 TOOLTIP || return 1
  session_shot "$1"
  # The tip's pale yellow below the button.
  session_has_colour "$SESSION_SHOTS/$1.png" "#ffffdc" 2 "300x30+0+45"
}
english="$SESSION_SHOTS/06-clone-open.png"
switch_language Down ru "(Settings|Настройки)" "Настройки"
session_shot_still "07-settings-russian"
quit_orvell
session_start_orvell
session_shot "07-russian-menus"
russian="$SESSION_SHOTS/07-russian-menus.png"
crops_differ "$english" "$russian" "600x20+0+0" || session_fail "the menus are not in another language"
shot_first_tip "07-russian-tip"
switch_language Up en "Настройки" "Settings"
session_shot_still "07-settings-english"
quit_orvell
session_start_orvell
session_shot "07-english-again"
crops_differ "$russian" "$SESSION_SHOTS/07-english-again.png" "600x20+0+0" || session_fail "the menus stayed Russian"
crops_differ "$english" "$SESSION_SHOTS/07-english-again.png" "600x20+0+0" && session_fail "the menus are not English again"
shot_first_tip "07-english-tip"
crops_differ "$SESSION_SHOTS/07-russian-tip.png" "$SESSION_SHOTS/07-english-tip.png" "300x30+0+45" ||
  session_fail "the tool-bar tip did not change with the language"

# ------------------------------------------------------------------ 8
session_step "8 close with an unsaved edit"
xdotool key ctrl+o
session_file_dialog "Open File" "$work/typed.txt"
session_editor_shows "#808080" || session_fail "the opened file is not in the editor"
editor_click
xdotool key ctrl+End
session_type_lines "// an edit left unsaved"
xdotool key ctrl+q
session_wait_window "Unsaved changes" >/dev/null || session_fail "no question about the unsaved edit"
session_shot "08-question"
press_in "Unsaved changes" Escape
session_wait_gone "Unsaved changes" || session_fail "the question stayed after Cancel"
# The program still takes input: its File menu opens and closes.
session_focus_main
xdotool mousemove 20 10; sleep 0.2; xdotool click 1
session_wait_popups 1 || session_fail "the program does not answer after Cancel"
xdotool key Escape
session_wait_popups 0 || session_fail "the File menu stayed open"
kill -0 "$SESSION_ORV_PID" 2>/dev/null || session_fail "Cancel closed the program"
session_wait_window "Orvell 1.00" >/dev/null || session_fail "Cancel closed the window"
session_shot "08-after-cancel"
grep -q "an edit left unsaved" "$work/typed.txt" && session_fail "Cancel wrote the file"
session_focus_main
xdotool key ctrl+q
press_in "Unsaved changes" Return
session_wait_exit || session_fail "the program did not end after Save"
tail -2 "$work/typed.txt" | grep -q "^// an edit left unsaved$" || session_fail "Save did not write the edit"

# ------------------------------------------------------------------ 9
session_step "9 plate with a hole against Peterson's fit: run, batch, chart"
# Peak stress at the hole by Peterson's fit of Howland's solution: $1 hole
# diameter, $2 plate width, $3 net-section stress.
peterson() {
  awk -v d="$1" -v w="$2" -v s="$3" 'BEGIN { x = d / w; printf "%.9g\n", s * (3 - 3.13 * x + 3.66 * x ^ 2 - 1.53 * x ^ 3) }'
}
peak_of() {  # the peak von Mises stress of a result record
  sed -n 's/^[[:space:]]*rMaxMises: *\([-0-9.eE+]*\).*/\1/p' "$1" | head -1
}
newest_session() {
  ls -d "$prog"/sessions/[0-9]* | sort | tail -1
}
session_start_orvell
session_open_example plate_hole.orv
plate="$prog/plate_hole.orv"
session_until "$SESSION_WAIT" cmp -s "$plate" "$prog/Sample/plate_hole.orv" || session_fail "the example copy differs from the shipped plate"
width=$(macro_value "$plate" width)
net=$(macro_value "$plate" sigmaNet)
last=$(newest_session)
session_toolbar_click 3 1
run_completes 600 "plate calculation" "09-plate-complete"
run=$(newest_session)
[ "$run" != "$last" ] || session_fail "the plate's run made no session folder"
peak=$(peak_of "$run/_property.txt")
ref=$(peterson "$(macro_value "$plate" d)" "$width" "$net")
echo "plate, d = $(macro_value "$plate" d) mm: peak stress $peak MPa, Peterson's fit $ref MPa"
within "$peak" "$ref" 0.03 || session_fail "peak stress $peak is not within 3% of $ref"
session_menu 2 2
run_completes 1200 "plate batch"
batch=$(newest_session)
[ "$(cd "$batch" && ls -d [0-9][0-9] | tr '\n' ' ')" = "01 02 03 04 05 " ] || session_fail "the plate's batch has not five iterations"
for it in 01 02 03 04 05; do
  d=$(sed -n 's/.* with a hole of \([0-9.eE+]*\) mm.*/\1/p' "$batch/$it/plate_hole-01.inp")
  peak=$(peak_of "$batch/$it/_property.txt")
  [ -n "$d" ] && [ -n "$peak" ] || session_fail "iteration $it has no hole diameter or no peak stress"
  ref=$(peterson "$d" "$width" "$net")
  echo "iteration $it: d = $d mm, peak stress $peak MPa, Peterson's fit $ref MPa, Kt $(awk -v p="$peak" -v n="$net" 'BEGIN { printf "%.3f", p / n }')"
  within "$peak" "$ref" 0.03 || session_fail "iteration $it: peak stress $peak is not within 3% of $ref"
  # The iteration's own reference, worked out from its diameter.
  for f in ref.txt _session.txt; do
    own=$(sed -n '/^[[:space:]]*maxMises : {/{n;s/^[[:space:]]*value : *\([-0-9.eE+]*\),.*/\1/p;}' "$batch/$it/$f")
    [ -n "$own" ] && within "$own" "$ref" 0.0001 || session_fail "iteration $it: $f gives the reference ${own:-none}, not $ref"
  done
done
# Results > Charts: the batch's declared chart, the peak stress over the hole diameter.
batch_chart "09-plate-chart"
graph=$(head -9 "$(chart_data)" | tr '\n' '|')
case $graph in
  "1|Peak stress at the hole|1|d|10 20"*" 50"*"|Hole diameter d, mm"*"|CalculiX.maxMises|2"*" 2"*"|Peak von Mises stress, MPa"*) ;;
  *) session_fail "the chart is not the peak stress over the hole diameter: $graph" ;;
esac
xdotool windowmove --sync "$id" 1210 0
quit_orvell

if grep -q "ERROR: AddressSanitizer\|runtime error:" "$SESSION_TMP/orvell.out"; then
  session_step "sanitizer report"
  session_fail "the program's output holds a sanitizer report"
fi
echo "session passed in $((SECONDS - started)) s; screenshots in $SESSION_SHOTS"
