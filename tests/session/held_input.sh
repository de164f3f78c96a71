#!/bin/bash
# The real Orvell under a window manager (openbox) on a private Xvfb display:
# what the user does while a file's Python runs takes effect as if done right
# after the operation that Python belongs to has ended and its boxes were
# answered. Each case gives a sequence of input during a run's Python (one
# that ends well, one that fails with a box, one the user stops; Python
# short, long, or long with the input given while the "Python" box stands)
# or a Reload's, and compares the outcome (the files in the work folder,
# each tab's text, the current tab, the window's title, the boxes that came)
# with a control run in a fresh start where the same sequence comes after
# the boxes; some cases run without a window manager. A stop is also given
# in each Python pass of a single run, a batch and Reload: it ends that
# operation with its one box, no session folder, nothing after it.
# Usage: held_input.sh <run-time tree> <screenshot folder>
# HELD_CASES (an extended pattern) runs only the cases whose names match it.
# HELD_SHARD k/n runs part k (from 0) of n: the cases whose control is the
# k-th, (k+n)-th... control of the tables. HELD_JOBS n runs the n parts at
# once, each on a display of its own, their pictures in part-k folders: the
# cases spend most of their time waiting for the program. HELD_JOBS auto
# takes two fewer than the cores this may use, four to eight: more parts
# than cores, as each mostly waits.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ "${HELD_JOBS:-}" = auto ]; then
  HELD_JOBS=$(($(nproc) - 2))
  [ "$HELD_JOBS" -ge 4 ] || HELD_JOBS=4
  [ "$HELD_JOBS" -le 8 ] || HELD_JOBS=8
fi
if [ "${HELD_JOBS:-1}" -gt 1 ] && [ -z "${HELD_SHARD:-}" ]; then
  logs=$(mktemp -d)
  pids=()
  for ((k = 0; k < HELD_JOBS; k++)); do
    HELD_SHARD="$k/$HELD_JOBS" bash "$0" "$1" "$2/part-$k" >"$logs/part-$k.txt" 2>&1 &
    pids+=("$!")
  done
  failed=0
  for ((k = 0; k < HELD_JOBS; k++)); do
    wait "${pids[$k]}" || failed=$((failed + 1))
    echo "=== part $k of $HELD_JOBS"
    cat "$logs/part-$k.txt"
  done
  rm -rf "$logs"
  [ "$failed" = 0 ] || { echo "FAIL: $failed part(s) of $HELD_JOBS failed" >&2; exit 1; }
  echo "PASS"
  exit 0
fi
# shellcheck source=lib.sh
. "$here/lib.sh"
session_script "$1" "$2" wm
prog=$SESSION_PROG
work=$SESSION_WORK
# How long the deck's Python runs and how it ends, read by the deck itself,
# so that every case saves the same deck text.
ctl=$SESSION_TMP/python
states=$SESSION_TMP/states
mkdir -p "$ctl" "$states"

# slow() runs for the math line, proc_make and the data line, each time the
# operation's Python passes them. In the pass that where.txt names ("math 2":
# the second time the math line runs since the counts were cleared) it says
# it has started (the file "started"), then runs at least the seconds of
# how.txt and until the script has given its input (the file "given"), so
# that the whole sequence comes while it runs, leaving the processors to the
# program meanwhile, and says it has ended (the file "ended"); every other
# pass ends at once.
deck="@@orvell type=mono ext=txt
@@edit
x 1
@@math
y = slow('math')
@@func
def slow(kind):
    import os, time
    count = '$ctl/count-' + kind
    n = int(open(count).read()) + 1 if os.path.exists(count) else 1
    open(count, 'w').write(str(n))
    if open('$ctl/where.txt').read().split() != [kind, str(n)]:
        return 1
    open('$ctl/started', 'w').close()
    secs, end = open('$ctl/how.txt').read().split()
    t = time.time()
    while time.time() - t < float(secs) or not os.path.exists('$ctl/given'):
        time.sleep(0.01)
    open('$ctl/ended', 'w').close()
    if end == 'fails':
        return 1/0
    return 1
def proc_make():
    slow('make')
@@list
x 1 2
@@batch
@@proc default=1
1 example E
@@end
value {slow('data')}
"

# The example processor waits, while the file "proc-hold" is there, until
# the script says "go": its run goes on after the Python has ended.
mv "$prog/processors/static/example.sh" "$prog/processors/static/example-itself.sh"
cat >"$prog/processors/static/example.sh" <<EOF
#!/bin/sh
if [ -e "$ctl/proc-hold" ]; then
  : >"$ctl/proc-started"
  n=0
  while [ ! -e "$ctl/go" ] && [ \$n -lt 6000 ]; do sleep 0.1; n=\$((n + 1)); done
fi
exec /bin/sh "\$(dirname "\$0")/example-itself.sh" "\$@"
EOF

# Where the tabs are: the window stands at 0,0 with a fixed size, and the
# first tab is other.orv.
other_tab="50 81"
other_close="95 81"
RUN_BOXES="(Task Complete|Task Failed|Processing Error|Processing error|Processing|Text Error)"

click_at() {  # $1 $2: screen position
  # Qt takes a press only after the pointer has entered the widget.
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool mousemove_relative 1 0 click 1
}
window_gone() {
  ! xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$1"
}
focus_window() {  # $1: title; waits for it
  local id
  id=$(session_wait_window "$1" 20) || return 1
  xdotool windowfocus --sync "$id" 2>/dev/null || true
}
main_has_keyboard() {
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$SESSION_MAIN" ]
}
has_keyboard() {  # $1: title
  local id
  id=$(session_window_id "$1") && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$id" ]
}
# A user who closed a window waits until it has gone and the main window
# has the keyboard.
closed_then_main() {  # $1: title of the closed window
  session_wait_gone "$1" 20 || NOTES+=" the window stayed;"
  session_until 20 main_has_keyboard || NOTES+=" the main window did not get the keyboard;"
}

# Opens a window of the program with the command $4..., waits for the
# window titled $1 and moves it to $2,$3; its place goes to PX, PY, PW, PH.
PX=0 PY=0 PW=0 PH=0
place_window() {
  local title=$1 x=$2 y=$3 id
  # shellcheck disable=SC2034  # set by the eval below
  local X Y WIDTH HEIGHT SCREEN WINDOW
  shift 3
  "$@"
  id=$(session_wait_window "$title") || session_fail "no window $title"
  xdotool windowmove --sync "$id" "$x" "$y"
  session_settle "$id"
  eval "$(xdotool getwindowgeometry --shell "$id")"
  PX=$X PY=$Y PW=$WIDTH PH=$HEIGHT
  session_focus_main
}

# The rounding window, opened (sequences 8 and 10) below the main one; its
# Input line at ROUND_INPUT.
ROUND_INPUT=""
open_rounding() {
  place_window "(Rounding|Округление)" 300 810 session_toolbar_click 6 6
  ROUND_INPUT="$((PX + PW / 2)) $((PY + 20))"
}

# The macro editor of the deck (Duplication > Duplicate), opened (sequence
# 11) right of the main one, partly beyond the screen's edge; its Cancel
# button, the first along the bottom edge, at EDITOR_CANCEL.
EDITOR_CANCEL=""
EDITOR_TITLE="(Macro Duplication Redactor|Редактор макросов: дублирование)"
open_editor() {
  place_window "$EDITOR_TITLE" 1210 0 session_menu 1 1
  EDITOR_CANCEL="$((PX + 50)) $((PY + PH - 25))"
}

# Another window of the main one (sequences w-<kind>, c-<kind>), opened before the
# operation right of the main window, partly beyond the screen's edge, its title and the place a click gives it
# the keyboard at (its top left corner, where no control is). The choosers
# and the Report Viewer show a session: a first run of the deck makes one.
OTHER_TITLE=""
OTHER_CLICK=""
OTHER_CANCEL=""
open_other() {  # $1: chart, viewers, report or procs
  local menu
  case $1 in
    chart) OTHER_TITLE="(Chose Graphic|Graph Window|Окно графиков)" menu="3 2" ;;
    viewers) OTHER_TITLE="(Viewers|Просмотрщики)" menu="3 4" ;;
    report) OTHER_TITLE="(Report Viewer|Просмотр отчётов)" menu="3 5" ;;
    procs) OTHER_TITLE="Processors" menu="5 1" ;;
  esac
  if [ "$1" != procs ]; then
    session_menu 2 1
    answer_boxes
  fi
  # shellcheck disable=SC2086
  place_window "$OTHER_TITLE" 1210 100 session_menu $menu
  OTHER_CLICK="$((PX + 6)) $((PY + 6))"
  # The Report Viewer's Cancel: the right one of the two buttons along its
  # bottom edge.
  OTHER_CANCEL="$((PX + PW * 3 / 4)) $((PY + PH - 18))"
}

# Sequence $1, given as a user would: "live" waits for the dialogs it opens,
# "held" cannot (nothing opens while Python runs).
sequence() {
  local n=$1 mode=$2
  case $n in
    1) xdotool type --delay 20 -- "Xy7" ;;
    2) xdotool key ctrl+s ;;
    3) xdotool key ctrl+Tab
       xdotool type --delay 20 -- "Tb3" ;;
    4) xdotool key ctrl+shift+s
       if [ "$mode" = live ]; then
         session_file_dialog "Save file" "saved.orv"
       else
         xdotool type --delay 20 -- "saved.orv"
         xdotool key Return
       fi ;;
    5) # shellcheck disable=SC2086
       click_at $other_tab
       xdotool type --delay 20 -- "Cl5" ;;
    6) # other.orv holds an unsaved edit: its close asks, and Enter saves.
       # shellcheck disable=SC2086
       click_at $other_close
       [ "$mode" = live ] && { focus_window "Unsaved changes" || true; }
       xdotool key Return ;;
    7) # Typed while the run's Python works, then while its processor does.
       xdotool type --delay 20 -- "abcd"
       if [ "$mode" = held ]; then
         touch "$ctl/given"
         session_until "$SESSION_WAIT" test -e "$ctl/proc-started" || NOTES+=" the processor did not start;"
       fi
       xdotool type --delay 20 -- "wxyz" ;;
    8) # Keys to the deck, a click on the rounding window's Input, a key.
       xdotool type --delay 20 -- "ab"
       # shellcheck disable=SC2086
       click_at $ROUND_INPUT
       xdotool type --delay 20 -- "7" ;;
    9) # With a dead key layout (us intl): a, é, ü, z.
       xdotool key --delay 20 a dead_acute e dead_diaeresis u z ;;
    10) # A click on the rounding window's Input, keys, its close, keys.
       # shellcheck disable=SC2086
       click_at $ROUND_INPUT
       xdotool type --delay 20 -- "12"
       xdotool key alt+F4
       [ "$mode" = live ] && closed_then_main "(Rounding|Округление)"
       xdotool type --delay 20 -- "ab" ;;
    11) # A click on the macro editor's Cancel, keys.
       # shellcheck disable=SC2086
       click_at $EDITOR_CANCEL
       [ "$mode" = live ] && closed_then_main "$EDITOR_TITLE"
       xdotool type --delay 20 -- "ab" ;;
    12) # With a dead key layout: c, a, f and a dead acute; the e after it
       # comes once the operation has ended (sequence_tail).
       xdotool key --delay 20 c a f dead_acute ;;
    13) xdotool type --delay 20 -- "k"
       xdotool key ctrl+s ctrl+Tab
       xdotool type --delay 20 -- "m" ;;
    w-*) # A click on the other window, its close (Alt+F4), keys.
       # shellcheck disable=SC2086
       click_at $OTHER_CLICK
       xdotool key alt+F4
       [ "$mode" = live ] && closed_then_main "$OTHER_TITLE"
       xdotool type --delay 20 -- "ab" ;;
    o-rounding) # The rounding window's button, keys right after: in its Input.
       session_toolbar_click 6 6
       if [ "$mode" = live ]; then
         session_until 20 has_keyboard "(Rounding|Округление)" || NOTES+=" the new window did not get the keyboard;"
       fi
       xdotool type --delay 20 -- "12" ;;
    c-*) # The other window's Cancel, keys, Ctrl+S.
       # shellcheck disable=SC2086
       click_at $OTHER_CANCEL
       [ "$mode" = live ] && closed_then_main "$OTHER_TITLE"
       xdotool type --delay 20 -- "ab"
       xdotool key ctrl+s ;;
    14) # Opens third.orv, types into it and saves it.
       xdotool key ctrl+o
       if [ "$mode" = live ]; then
         session_file_dialog "Open File" "third.orv"
       else
         xdotool type --delay 20 -- "third.orv"
         xdotool key Return
       fi
       xdotool type --delay 20 -- "k"
       xdotool key ctrl+s ;;
  esac
}

# Sequence $1 types more once the operation has ended, in either mode; one
# that opened the rounding window moves it below the main one first.
has_tail() { [ "$1" = 12 ] || [ "$1" = o-rounding ]; }
sequence_tail() {
  case $1 in
    12) xdotool key e ;;
    o-rounding)
      local id
      # shellcheck disable=SC2034  # set by the eval below
      local X Y WIDTH HEIGHT SCREEN WINDOW
      id=$(session_wait_window "(Rounding|Округление)" 20) || { NOTES+=" no rounding window;"; return 0; }
      xdotool windowmove --sync "$id" 300 810
      session_settle "$id"
      eval "$(xdotool getwindowgeometry --shell "$id")"
      ROUND_INPUT="$((X + WIDTH / 2)) $((Y + 20))" ;;
  esac
}
# The control of sequence $1 must hold this (an extended pattern): the
# input acted, not only as it did when held.
expected_of() {
  case $1 in
    9) echo "aéüz" ;;
    10 | 11 | w-*) echo "^ab#1$" ;;
    12) echo "café" ;;
    13) echo "^saved: deck.orv: k;" ;;
    14) echo "^saved: .*third.orv: kthird text;" ;;
    c-*) echo "^saved: deck.orv: ab;" ;;
    o-rounding) echo "#112$" ;;
  esac
}
# Sequences typed with the us intl layout.
dead_keys() { [ "$1" = 9 ] || [ "$1" = 12 ]; }

# Answers the run's boxes with Enter, in turn, until the last one ("Task
# Complete", "Task Failed", or with $1 "stopped" the one that says the stop);
# their titles go to BOXES.
answer_boxes() {
  local id t n
  BOXES=""
  for ((n = 0; n < 6; n++)); do
    id=$(session_wait_window "$RUN_BOXES") || { BOXES+=" (then no box)"; return 0; }
    t=$(xdotool getwindowname "$id")
    BOXES+="${BOXES:+, }$t"
    xdotool windowfocus --sync "$id" 2>/dev/null || true
    xdotool key Return
    session_until 20 window_gone "$id" || { BOXES+=" (stayed)"; return 0; }
    case $t in "Task Complete" | "Task Failed") return 0 ;; esac
    [ "${1:-}" != stopped ] || return 0
  done
}

# Stops the run's Python from its box: with the mouse on Stop, or with the
# keyboard (the box focused, Escape).
stop_python() {
  local box
  # shellcheck disable=SC2034  # set by the eval below
  local X Y WIDTH HEIGHT SCREEN WINDOW
  box=$(session_wait_window "Python") || { NOTES+=" no Python box;"; return 0; }
  if [ "$1" = mouse ]; then
    eval "$(xdotool getwindowgeometry --shell "$box")"
    click_at $((X + WIDTH - 50)) $((Y + HEIGHT - 25))
  else
    xdotool windowfocus --sync "$box" 2>/dev/null || true
    xdotool key Escape
  fi
  session_wait_gone "Python" 20 || NOTES+=" the Python box stayed;"
}

# Both marks are in files of the work folder whose saves are over: no
# save's temporary file stands beside them.
marks_saved() {
  local f one="" two=""
  for f in "$work"/*; do
    [[ ${f##*/} != *.tmp* ]] || return 1
    grep -qs "#1" "$f" && one=1
    grep -qs "#2" "$f" && two=1
  done
  [ -n "$one" ] && [ -n "$two" ]
}

# The last line of each file of the work folder.
saved_lines() {
  local f
  for f in "$work"/*; do
    printf '%s: %s; ' "${f##*/}" "$(tail -n 1 "$f")"
  done
}

# The state a run leaves, into file $1: the windows, the boxes, what the
# input had saved when it ended, then each tab's text as saved (a mark typed
# into the current tab and into the next one, each saved with Ctrl+S) and
# every file of the work folder.
record_state() {
  local out=$1 log f text round=""
  log=$(ls -td "$prog"/logs/*/ | head -1)
  [ -n "$ROUND_INPUT" ] && session_window_id "(Rounding|Округление)" >/dev/null && round=1
  {
    echo "title: $(xdotool getwindowname "$SESSION_MAIN" 2>/dev/null)"
    echo "windows: $(for id in $(xdotool search --onlyvisible --pid "$SESSION_ORV_PID" --name . 2>/dev/null); do
      xdotool getwindowname "$id"; done | sort | paste -sd, -)"
    echo "boxes: $BOXES"
    echo "session folders: $(ls "$prog/sessions" 2>/dev/null | wc -l)"
    echo "stop messages: $(grep -c "stopped at your request" "$log/program_log.txt" 2>/dev/null || true)"
    echo "saved: $SAVED"
  } >"$out"
  if [ -n "$round" ]; then
    # The rounding window's Input goes after the first mark.
    # shellcheck disable=SC2086
    click_at $ROUND_INPUT
    xdotool key ctrl+a ctrl+c
  fi
  session_focus_main
  xdotool type -- "#1"
  [ -z "$round" ] || xdotool key ctrl+v
  xdotool key ctrl+s ctrl+Tab
  xdotool type -- "#2"
  xdotool key ctrl+s
  # A window left standing over the main one takes the marks; the rounding
  # window stands beside it.
  local wait=$SESSION_WAIT
  grep -x "windows: .*" "$out" | sed -E 's/,?(Rounding|Округление)//' | grep -qx "windows: Orvell 1.00" || wait=1
  session_until "$wait" marks_saved || echo "(the marks were not saved)" >>"$out"
  for f in "$work"/*; do
    echo "--- ${f##*/}"
    # The deck's own text stands as one line: what differs is what came after.
    text=$(cat "$f"; echo .)
    text=${text%.}
    if [[ $text == "$deck"* ]]; then
      echo "(the deck)"
      text=${text#"$deck"}
    fi
    printf '%s\n' "$text"
  done >>"$out"
}

# Waits for the end of operation $1 whose outcome is $2: the run's boxes
# answered, or a Reload's Python ended (a stopped one has its box).
operation_end() {
  if [ "$1" = reload ] && [ "$2" != stopped ]; then
    BOXES=""
    session_until "$SESSION_WAIT" test -e "$ctl/ended" || NOTES+=" the Reload's Python did not end;"
  else
    answer_boxes "$2"
  fi
}

# One run: language as configured, outcome $1 (ends, fails, stopped), Python
# $2 (short, long, pause, or nowm: long without a window manager; atonce:
# long, the input given right after the menu that started it, before the
# window has the keyboard back; "after" for the control), sequence $3; its
# state goes to file $4, its picture to $5. The operation $6 (calc, batch,
# reload; calc by default) has its Python work in pass $7 ("data 1" by
# default).
one_run() {
  local outcome=$1 timing=$2 seq=$3 out=$4 shot=$5 op=${6:-calc} pass=${7:-data 1} secs end=ends mode=held
  rm -rf "${work:?}"/* "$prog/sessions" "$prog/recentFiles.txt"
  rm -f "$ctl/proc-hold" "$ctl/proc-started" "$ctl/ended"
  touch "$ctl/go"
  printf 'other text\n' >"$work/other.orv"
  printf '%s' "$deck" >"$work/deck.orv"
  # Nothing of the deck's Python may wait while the deck opens.
  echo "none 0" >"$ctl/where.txt"
  echo "0 ends" >"$ctl/how.txt"
  touch "$ctl/given"
  [ "$seq" != 14 ] || printf 'third text\n' >"$work/third.orv"
  NOTES=""
  BOXES=""
  SAVED=""
  ROUND_INPUT=""
  EDITOR_CANCEL=""
  OTHER_TITLE=""
  OTHER_CLICK=""
  OTHER_CANCEL=""
  if dead_keys "$seq"; then
    setxkbmap -layout us -variant intl || session_fail "no us intl layout"
  fi
  session_start_orvell "$work/other.orv"
  # An unsaved edit in other.orv, then the deck in a second tab, the cursor
  # at its end.
  click_at 600 600
  xdotool key ctrl+End
  xdotool type -- "edit "
  xdotool key ctrl+o
  session_file_dialog "Open File" "$work/deck.orv"
  case $seq in 8 | 10) open_rounding ;; 11) open_editor ;; w-* | c-*) open_other "${seq#?-}" ;; esac
  click_at 600 600
  xdotool key ctrl+End
  case $timing in
    after) secs=0.3; mode=live ;;
    short) secs=1 ;;
    *) secs=3 ;;
  esac
  [ "$outcome" = fails ] && end=fails
  [ "$outcome" = stopped ] && secs=600
  echo "$secs $end" >"$ctl/how.txt"
  echo "$pass" >"$ctl/where.txt"
  rm -f "$ctl"/count-*
  [ "$mode" = live ] || rm -f "$ctl/given"
  if [ "$seq" = 7 ] && [ "$mode" = held ]; then
    rm -f "$ctl/go"
    touch "$ctl/proc-hold"
  fi
  rm -f "$ctl/started" "$ctl/ended"
  case $op in
    calc) if [ "$timing" = atonce ]; then session_menu 2 1 at-once; else session_menu 2 1; fi ;;
    batch) session_menu 2 2 ;;
    reload) session_toolbar_click 5 3 ;;
  esac
  if [ "$mode" = live ]; then
    [ "$outcome" = stopped ] && stop_python keys
    operation_end "$op" "$outcome"
    sequence "$seq" live
    sequence_tail "$seq"
    click_at 20 10
  else
    if [ "$timing" != atonce ]; then
      session_until 20 test -e "$ctl/started" || NOTES+=" the run's Python did not start;"
    fi
    if [ "$timing" = pause ]; then
      session_wait_window "Python" >/dev/null || NOTES+=" no Python box before the input;"
      sleep 0.3
    fi
    sequence "$seq" held
    # The click comes last: after what is typed once the operation has ended.
    has_tail "$seq" || click_at 20 10
    # The input must reach the program before Python may end: the program
    # answers a ping once it has read all of it.
    session_sync "$SESSION_MAIN" || NOTES+=" the program did not answer while its Python ran;"
    session_window_id "$RUN_BOXES" >/dev/null && NOTES+=" the run ended before the input did;"
    # Whether a short Python's box came is the machine's speed, not the
    # program's doing: said, not compared.
    [ "$timing" = short ] && session_window_id "Python" >/dev/null && echo "(a short Python showed its box)"
    touch "$ctl/given" "$ctl/go"
    if [ "$outcome" = stopped ]; then
      if [ "$timing" = pause ]; then stop_python mouse; else stop_python keys; fi
    fi
    operation_end "$op" "$outcome"
    if has_tail "$seq"; then
      sequence_tail "$seq"
      click_at 20 10
    fi
  fi
  # The last of the input, a click on the menu bar, opens the File menu.
  if session_until "$SESSION_WAIT" session_popups_are 1; then
    SAVED=$(saved_lines)
    # The second Escape takes the keyboard back from the menu bar.
    xdotool key Escape
    session_wait_popups 0 || NOTES+=" the File menu stayed;"
    xdotool key Escape
    # Without a window manager the window a click opens a menu in becomes
    # active only after the click, and the menu bar may keep the keyboard
    # past Escape: a click on the editor, below its text, takes it back.
    [ -n "${SESSION_WM_PID:-}" ] || click_at 600 600
  else
    NOTES+=" the click on the menu bar opened no menu;"
  fi
  session_shot "$shot"
  record_state "$out"
  [ -z "$NOTES" ] || echo "notes:$NOTES" >>"$out"
  session_kill_orvell
  if dead_keys "$seq"; then
    setxkbmap -layout us
  fi
  touch "$ctl/go"
}

# A stop ended its operation in the state of file $1: the one box that said
# it, no session folder, no other window, nothing noted.
stop_ended() {
  grep -Eqx "boxes: [^,]+" "$1" && grep -qx "session folders: 0" "$1" && grep -qx "stop messages: 1" "$1" &&
    grep -qx "windows: Orvell 1.00" "$1" && ! grep -q "^notes:" "$1" && ! grep -qx "(the marks were not saved)" "$1"
}

# Case $1 (its name) in language $2: outcome $3, Python $4, sequence $5,
# operation $6 and its pass $7 (as one_run), against the control of the same
# outcome, sequence, operation and pass (run once, kept).
DIFFERS=0
KEEP=""
# The name of the control of run_case's arguments $2...
control_key() {
  local lang=$1 outcome=$2 seq=$4 op=${5:-calc} pass=${6:-data 1} key
  if [ "$op $pass" = "calc data 1" ]; then
    key="$lang-$outcome-$seq"
  else
    key="$lang-$outcome-$op-${pass// /}-$seq"
  fi
  # Without a window manager, the control too.
  [ "$3" = nowm ] && key+=-nowm
  echo "$key"
}
run_case() {
  local name=$1 lang=$2 outcome=$3 timing=$4 seq=$5 op=${6:-calc} pass=${7:-data 1} control key
  key=$(control_key "${@:2}")
  control="$states/$key.control"
  if [ ! -f "$control" ]; then
    one_run "$outcome" after "$seq" "$control" "$key-control" "$op" "$pass"
    local why=""
    [ "$outcome" != stopped ] || stop_ended "$control" || why="the stop did not end its operation alone"
    [ -z "$(expected_of "$seq")" ] || grep -Eq "$(expected_of "$seq")" "$control" ||
      why="the input did not act (no \"$(expected_of "$seq")\")"
    if [ -n "$why" ]; then
      DIFFERS=$((DIFFERS + 1))
      KEEP+=" $key-control.png"
      echo "control $key: $why (picture $SESSION_SHOTS/$key-control.png)"
      sed 's/^/    /' "$control"
    fi
  fi
  one_run "$outcome" "$timing" "$seq" "$states/$name.held" "$name-held" "$op" "$pass"
  if diff "$control" "$states/$name.held" >"$states/$name.diff"; then
    echo "case $name: same"
    rm -f "$SESSION_SHOTS/$name-held.png"
  else
    DIFFERS=$((DIFFERS + 1))
    KEEP+=" $key-control.png"
    echo "case $name: differs (< control, > held; pictures $SESSION_SHOTS/$name-held.png and $key-control.png)"
    sed 's/^/    /' "$states/$name.diff"
  fi
}

set_language() {
  sed -i "s/sLanguage *:\"[a-z]*\"/sLanguage :\"$1\"/" "$prog/configs/UsrConfig.json"
  grep -q "sLanguage :\"$1\"" "$prog/configs/UsrConfig.json" || session_fail "the configuration holds no $1"
}

# language, outcome, Python, sequences:
#   1 keys; 2 Ctrl+S; 3 Ctrl+Tab, keys; 4 Save As, a name, Enter;
#   5 a click on the other tab, keys; 6 the other tab's close button, Enter;
#   7 keys while the run's Python works, then while its processor works;
#   8 keys to the deck, a click on the rounding window's Input, a key;
#   9 letters made with dead keys;
#   10 a click on the rounding window's Input, keys, Alt+F4, keys;
#   11 a click on the macro editor's Cancel, keys;
#   12 c, a, f and a dead acute, then (after the operation) e;
#   13 a key, Ctrl+S, Ctrl+Tab, a key;
#   14 Ctrl+O, a name, Enter, a key, Ctrl+S;
#   w-chart, w-viewers, w-report, w-procs: a click on the chart chooser,
#   the viewer chooser, the Report Viewer or the Processors list, its
#   close, keys; c-report: the Report Viewer's Cancel, keys, Ctrl+S;
#   o-rounding: the rounding window's button, keys right after it.
table="
en ends    long  1 2 3 4 5 6
en fails   long  1 2 3 4 5 6
en stopped long  1 2 3 4 5 6
en ends    short 1 4
en fails   short 1 6
en ends    pause 4
en fails   pause 6
en stopped pause 1 5
ru ends    long  1 4 5
ru fails   long  1 4 5
en ends    long  7 8 9
ru ends    long  7 8 9
en ends    atonce 1 9
ru ends    atonce 9
en ends    long  12
ru stopped long  12
"
# Input in a Reload, and a stop in each Python pass: language, outcome,
# operation, the pass its Python works in (as where.txt names it), Python,
# sequences.
#   calc: its parse (math 1), its data file (data 1; in English the table
#   above); batch: its parse (math 1), the first run's recompute (math 2)
#   and proc_make (make 1), its data file (data 1); reload: its parse
#   (math 1).
# The rows without a window manager come last: it is stopped for them.
pass_table="
en ends    reload math-1 long  8 9 10 11 12
ru ends    reload math-1 long  8 10 11
en ends    reload math-1 long  w-chart w-viewers w-report w-procs o-rounding
ru ends    reload math-1 long  w-chart w-viewers w-report o-rounding
en stopped calc   math-1 long  1
en stopped calc   math-1 pause 5
en stopped batch  math-1 long  5
en stopped batch  math-2 long  1
en stopped batch  make-1 long  5
en stopped batch  data-1 pause 1
en stopped reload math-1 long  1
ru stopped calc   math-1 pause 5
ru stopped calc   math-1 long  5
ru stopped calc   data-1 long  1
ru stopped batch  math-1 long  1
ru stopped batch  math-2 pause 5
ru stopped batch  make-1 long  1
ru stopped batch  data-1 long  5
ru stopped reload math-1 long  5
en ends    calc   data-1 nowm  1 9 13
ru ends    calc   data-1 nowm  1 12 14
en ends    reload math-1 nowm  c-report o-rounding
ru ends    reload math-1 nowm  c-report o-rounding
"
lang_now=""
# The controls in the order the tables name them: a part takes its own.
declare -A CONTROLS=()
# Case $1 in language $2, the rest as run_case's, when HELD_CASES and
# HELD_SHARD take it.
take_case() {
  local name=$1 lang=$2 key
  key=$(control_key "${@:2}")
  [ -n "${CONTROLS[$key]:-}" ] || CONTROLS[$key]=${#CONTROLS[@]}
  if [ -n "${HELD_SHARD:-}" ] && [ $((CONTROLS[$key] % ${HELD_SHARD#*/})) != "${HELD_SHARD%/*}" ]; then
    return 0
  fi
  [[ $name =~ ${HELD_CASES:-.} ]] || return 0
  if [ "$lang" != "$lang_now" ]; then
    set_language "$lang"
    lang_now=$lang
  fi
  if [ "${4}" = nowm ]; then
    session_stop_wm
  elif [ -z "${SESSION_WM_PID:-}" ]; then
    session_start_wm || session_fail "no window manager"
  fi
  session_step "$name"
  run_case "$@"
}
# The tables come on their own descriptor: what the cases start reads nothing of them.
while read -r -u 3 lang outcome timing seqs; do
  [ -n "$lang" ] || continue
  for seq in $seqs; do
    take_case "$lang-$outcome-$timing-$seq" "$lang" "$outcome" "$timing" "$seq"
  done
done 3<<<"$table"
while read -r -u 3 lang outcome op pass timing seqs; do
  [ -n "$lang" ] || continue
  for seq in $seqs; do
    take_case "$lang-$outcome-$op-$pass-$timing-$seq" "$lang" "$outcome" "$timing" "$seq" "$op" "${pass/-/ }"
  done
done 3<<<"$pass_table"
# The controls' pictures stay only beside a case that differs.
for f in "$SESSION_SHOTS"/*-control.png; do
  if [ -e "$f" ] && [[ " $KEEP " != *" ${f##*/} "* ]]; then
    rm -f "$f"
  fi
done
[ "$DIFFERS" = 0 ] || session_fail "$DIFFERS case(s) differ from their control"
echo "PASS"
