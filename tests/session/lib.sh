# Helpers that drive the real Orvell window on a private X display with
# X input events only (xdotool), shared by the session test and scripts/run.sh.
# Source it; it expects SESSION_SHOTS (screenshot folder) to be set.

SESSION_STEP="start"
SESSION_W=1200
SESSION_H=800

# The step being run: a failure names it.
session_step() {
  SESSION_STEP=$1
  echo "== step $SESSION_STEP"
}

session_shot() {
  import -window root "$SESSION_SHOTS/$1.png"
}

session_fail() {
  echo "FAIL in step $SESSION_STEP: $*" >&2
  import -window root "$SESSION_SHOTS/FAILED-${SESSION_STEP// /_}.png" 2>/dev/null || true
  echo "screen of the failure: $SESSION_SHOTS/FAILED-${SESSION_STEP// /_}.png" >&2
  if [ -n "${SESSION_PROG:-}" ] && [ -f "$SESSION_PROG/../orvell.out" ]; then
    echo "--- program output (tail)" >&2
    tail -20 "$SESSION_PROG/../orvell.out" >&2
  fi
  exit 1
}

# A temporary folder removed at exit, a private display and a copy of the
# run-time tree $1 in $SESSION_PROG: what every script here starts with.
session_begin() {
  SESSION_TMP=$(mktemp -d)
  trap session_end EXIT
  export MPLBACKEND=Agg MPLCONFIGDIR="$SESSION_TMP/mpl"
  session_start_x >/dev/null
  session_copy_program "$1" "$SESSION_TMP/orvell"
}

session_end() {
  session_kill_orvell
  session_stop_x
  rm -rf "$SESSION_TMP"
}

# A private Xvfb on the first free display number from 90 on.
session_start_x() {
  local n
  for n in $(seq 90 190); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp >"$SESSION_TMP/xvfb.log" 2>&1 &
    SESSION_XVFB_PID=$!
    export DISPLAY=":$n"
    local i
    for i in $(seq 1 50); do
      if xdpyinfo >/dev/null 2>&1; then
        echo "display $DISPLAY"
        return 0
      fi
      kill -0 "$SESSION_XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    wait "$SESSION_XVFB_PID" 2>/dev/null || true  # another server took it first
  done
  echo "no free X display" >&2
  return 1
}

session_stop_x() {
  if [ -n "${SESSION_XVFB_PID:-}" ]; then
    kill "$SESSION_XVFB_PID" 2>/dev/null || true
    wait "$SESSION_XVFB_PID" 2>/dev/null || true
    SESSION_XVFB_PID=""
  fi
}

# A copy of the run-time program folder without the traces of earlier runs.
session_copy_program() {
  local tree=$1 dest=$2
  mkdir -p "$dest"
  (cd "$tree" && tar --exclude=./logs --exclude=./sessions --exclude=./temp --exclude=./recentFiles.txt \
      --exclude=./args.txt -cf - .) | (cd "$dest" && tar -xf -)
  # The environment box would stand in front of every first picture.
  echo 0 >"$dest/configs/warn.txt"
  SESSION_PROG=$dest
}

# Id of the visible window whose title is exactly $1, waiting up to $2 s.
session_wait_window() {
  local title=$1 end=$((SECONDS + ${2:-20})) id
  while [ "$SECONDS" -le "$end" ]; do
    id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Waits until no visible window has the title $1.
session_wait_gone() {
  local title=$1 end=$((SECONDS + ${2:-20}))
  while [ "$SECONDS" -le "$end" ]; do
    xdotool search --onlyvisible --name "^${title}\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}

# Starts Orvell in the program folder and places its window at 0,0 with a
# fixed size, so menus and tool-bar buttons sit where the helpers look.
session_start_orvell() {
  (cd "$SESSION_PROG" && exec ./Orvell "$@" >>"$SESSION_PROG/../orvell.out" 2>&1) &
  SESSION_ORV_PID=$!
  SESSION_MAIN=$(session_wait_window "Orvell 1.00" 60) || session_fail "the main window did not appear"
  xdotool windowmove --sync "$SESSION_MAIN" 0 0 windowsize --sync "$SESSION_MAIN" $SESSION_W $SESSION_H
  sleep 0.5
  session_focus_main
}

session_focus_main() {
  xdotool windowfocus --sync "$SESSION_MAIN" 2>/dev/null || true
}

# Runs the command $2... until it succeeds; fails after $1 s.
session_until() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -le "$end" ] || return 1
    sleep 0.2
  done
}

# Waits for the program to end; fails after $1 s.
session_wait_exit() {
  local end=$((SECONDS + ${1:-20}))
  while [ "$SECONDS" -le "$end" ]; do
    if ! kill -0 "$SESSION_ORV_PID" 2>/dev/null; then
      wait "$SESSION_ORV_PID" 2>/dev/null || true
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Ends a program this script started, when it still runs.
session_kill_orvell() {
  if [ -n "${SESSION_ORV_PID:-}" ] && kill -0 "$SESSION_ORV_PID" 2>/dev/null; then
    kill "$SESSION_ORV_PID" 2>/dev/null || true
    wait "$SESSION_ORV_PID" 2>/dev/null || true
  fi
}

# File > Open Example: opens the shipped example $1.
session_open_example() {
  local id
  session_menu 0 3
  id=$(session_wait_window "Open Example File" 20) || session_fail "no example dialog"
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  xdotool type "$1"
  xdotool key Return
  session_wait_gone "Open Example File" 10 || session_fail "the example dialog stayed"
}

# Opens menu number $1 of the menu bar (0 = File) with a click on the first
# title and arrow keys, then walks $2 entries down and presses Return.
session_menu() {
  local menu=$1 entry=$2 i
  session_focus_main
  xdotool mousemove 20 10
  sleep 0.2
  xdotool click 1
  sleep 0.3
  for ((i = 0; i < menu; i++)); do xdotool key Right; sleep 0.1; done
  # A menu reached by the arrow keys opens with its first entry chosen.
  [ "$menu" -gt 0 ] && entry=$((entry - 1))
  for ((i = 0; i < entry; i++)); do xdotool key Down; done
  sleep 0.2
  xdotool key Return
  sleep 0.3
}

# Types lines, each ended by Return.
session_type_lines() {
  local line
  for line in "$@"; do
    xdotool type --delay 2 -- "$line"
    xdotool key Return
  done
}

# Centres of the tool-bar buttons, found on a screenshot of the window: the
# icons are the coloured or dark columns in the tool-bar band; a wide gap
# separates two tool bars. Prints "bar button x y" lines (both from 1).
session_toolbar_map() {
  local png="$SESSION_TMP/toolbar.png"
  import -window "$SESSION_MAIN" "$png"
  /usr/bin/python3 - "$png" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
w = im.size[0]
def ink(x, y):
    r, g, b = im.getpixel((x, y))
    return max(r, g, b) - min(r, g, b) > 40 or max(r, g, b) < 120
# The band of the tool bars: the first rows below the menu bar with icon ink.
rows = [y for y in range(22, 80) if sum(ink(x, y) for x in range(0, w, 2)) > 20]
if not rows:
    sys.exit("no tool bar found")
top = rows[0]; bottom = top
while bottom + 1 in rows: bottom += 1
y = (top + bottom) // 2
cols = [any(ink(x, yy) for yy in range(top, bottom + 1)) for x in range(w)]
icons = []; start = None
for x, c in enumerate(cols + [False]):
    if c and start is None: start = x
    if not c and start is not None:
        if x - start >= 6: icons.append((start + x - 1) // 2)
        start = None
bar, button, last = 1, 0, None
for x in icons:
    if last is not None and x - last > 34:
        bar, button = bar + 1, 0
    button += 1; last = x
    print(bar, button, x, y)
PY
}

# Clicks button $2 of tool bar $1 (as counted by session_toolbar_map).
session_toolbar_click() {
  local pos
  pos=$(session_toolbar_map | awk -v b="$1" -v n="$2" '$1 == b && $2 == n { print $3, $4 }')
  [ -n "$pos" ] || session_fail "no button $2 on tool bar $1"
  session_focus_main
  # Qt takes a press only after the pointer has entered the button.
  # shellcheck disable=SC2086
  xdotool mousemove $pos
  sleep 0.3
  xdotool mousemove_relative 1 0 click 1
}
