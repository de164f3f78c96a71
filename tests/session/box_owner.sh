#!/bin/bash
# The real Orvell under a window manager (openbox) on a private Xvfb display:
# the box that ends a run belongs to the window that asked for the run
# (WM_TRANSIENT_FOR, as xprop reads it) and stays above it when the user
# clicks that window or the main window. The main window's Calculate, its
# template chooser, then the macro editor's Process, in English and Russian.
# Usage: box_owner.sh <run-time tree> <screenshot folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
session_script "$1" "$2" wm
prog=$SESSION_PROG
work=$SESSION_WORK
printf '@@orvell type=mono ext=txt\n@@edit\nx 2\n@@proc default=1\n1 example E\n@@end\nvalue {x}\n' >"$work/box.orv"


# The window $1 (decimal id) belongs to, as a decimal id; empty for none.
owner_of() {
  local hex
  hex=$(xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | grep -o '0x[0-9a-f]*' | head -1 || true)
  [ -n "$hex" ] && printf '%d\n' "$hex"
}
# Window $1 stands above window $2 in the window manager's stacking order.
stands_above() {
  local order
  order=$(xprop -root _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-f]*' | while read -r h; do printf '%d\n' "$h"; done)
  local a b
  a=$(echo "$order" | grep -nx "$1" | cut -d: -f1)
  b=$(echo "$order" | grep -nx "$2" | cut -d: -f1)
  [ -n "$a" ] && [ -n "$b" ] && [ "$a" -gt "$b" ]
}
# Clicks window $1 at $2,$3 (its own coordinates) as a user would.
click_on() {
  xdotool mousemove --window "$1" "$2" "$3"; sleep 0.2; xdotool click 1; sleep 0.5
}
# The box $1 belongs to window $2 ($3 names it) and stays above it, and above
# each further window $4..., after clicks on $2 and on the main window.
check_box() {
  local box=$1 win=$2 what=$3
  shift 3
  local owner
  owner=$(owner_of "$box")
  [ "$owner" = "$win" ] || session_fail "the box belongs to ${owner:-nothing}, not to the $what ($win)"
  click_on "$win" 40 200
  click_on "$SESSION_MAIN" 1100 700
  for w in "$win" "$@"; do
    stands_above "$box" "$w" || session_fail "a click raised window $w over the box"
  done
  session_window_id "Task Complete" >/dev/null || session_fail "the box is gone from the screen"
}

for lang in en ru; do
  session_step "$lang: Calculate from the main window"
  sed -i "s/sLanguage :\"[a-z]*\"/sLanguage :\"$lang\"/" "$prog/configs/UsrConfig.json"
  session_start_orvell "$work/box.orv"
  session_menu 2 1
  box=$(session_wait_window "Task Complete") || session_fail "no Task Complete box"
  check_box "$box" "$SESSION_MAIN" "main window"
  session_shot_still "$lang-1-main-box"
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  xdotool key Return
  session_wait_gone "Task Complete" || session_fail "the box stayed"

  session_step "$lang: the template chooser of File > New"
  session_focus_main
  xdotool key ctrl+n
  chooser=$(session_wait_window "Chose template") || session_fail "no template chooser"
  [ "$(owner_of "$chooser")" = "$SESSION_MAIN" ] || session_fail "the template chooser does not belong to the main window"
  click_on "$SESSION_MAIN" 1100 700
  stands_above "$chooser" "$SESSION_MAIN" || session_fail "a click raised the main window over the template chooser"
  xdotool windowfocus --sync "$chooser" 2>/dev/null || true
  xdotool key Escape
  session_wait_gone "Chose template" || session_fail "the template chooser stayed"

  session_step "$lang: Process from the macro editor"
  session_menu 1 1
  editor=$(session_wait_window "(Macro Duplication Redactor|Редактор макросов: дублирование)") ||
    session_fail "no macro editor"
  xdotool windowmove --sync "$editor" 300 150
  session_settle "$editor"
  # Process: the fourth of the five buttons along the editor's bottom edge.
  eval "$(xdotool getwindowgeometry --shell "$editor")"
  click_on "$editor" $((WIDTH * 7 / 10)) $((HEIGHT - 22))
  box=$(session_wait_window "Task Complete") || session_fail "no Task Complete box after Process"
  check_box "$box" "$editor" "macro editor" "$SESSION_MAIN"
  session_shot_still "$lang-2-editor-box"
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  xdotool key Return
  session_wait_gone "Task Complete" || session_fail "the box stayed"
  session_kill_orvell
done
echo "PASS"
