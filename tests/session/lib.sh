# Helpers that drive the real Orvell window on a private X display with
# X input events only (xdotool), shared by the session test and scripts/run.sh.
# Source it; it expects SESSION_SHOTS (screenshot folder) to be set.

SESSION_STEP="start"
SESSION_W=1200
SESSION_H=800
# Seconds (scaled) that a window, a pop-up, a file or a picture the program
# should show may take before a wait counts it a hang.
SESSION_WAIT=60

# Seconds $1 stretched by ORVELL_TEST_TIME_SCALE, rounded up: every deadline
# here is one for a hang, and a slow or loaded machine raises the scale
# (ctest hands the configured one on).
session_secs() {
  awk -v t="$1" -v s="${ORVELL_TEST_TIME_SCALE:-1}" \
    'BEGIN { if (!(s + 0 > 0)) s = 1; v = t * s; r = int(v); if (r < v) r++; print r }'
}

# Runs the command $2... until it succeeds or $1 (scaled) seconds have passed.
session_until() {
  local end=$((SECONDS + $(session_secs "$1")))
  shift
  until "$@"; do
    [ "$SECONDS" -le "$end" ] || return 1
    sleep 0.1
  done
}

# The step being run: a failure names it.
session_step() {
  SESSION_STEP=$1
  echo "== step $SESSION_STEP (at $SECONDS s)"
}

session_shot() {
  import -window root "$SESSION_SHOTS/$1.png"
}

# Colour $2 (fuzz $3 %) is on picture $1 within the crop $4.
session_has_colour() {
  local hit
  hit=$(convert "$1" -crop "$4" +repage -fuzz "$3%" -fill black +opaque "$2" -format "%[fx:maxima.r+maxima.g+maxima.b]" info:)
  awk -v h="$hit" 'BEGIN { exit !(h > 0) }'
}

# Waits until the editor shows colour $1 (fuzz 8 %): a file opened or
# written there is coloured by its highlighter.
session_editor_shows() {
  session_until "$SESSION_WAIT" session_editor_has "$1"
}

session_editor_has() {
  import -window root "$SESSION_TMP/editor.png" 2>/dev/null &&
    session_has_colour "$SESSION_TMP/editor.png" "$1" 8 "1180x560+10+90"
}

# Takes picture $1 until the command $3... succeeds (it looks at the
# picture), up to $2 s (scaled): the screen lags behind the input.
session_shot_until() {
  local name=$1 secs=$2
  shift 2
  session_until "$secs" session_shot_check "$name" "$@"
}

session_shot_check() {
  local name=$1
  shift
  session_shot "$name" && "$@"
}

# Waits until window $1 (default: the screen) is drawn and still: two
# captures in a row alike, with more than a background's colours. Never
# fails: it stands before pictures kept without a check.
session_settle() {
  rm -f "$SESSION_TMP/still.ppm"
  session_until "$SESSION_WAIT" session_still "${1:-root}" null: || true
}

# Picture $1 of the screen once it is drawn and still (as session_settle).
session_shot_still() {
  rm -f "$SESSION_TMP/still.ppm"
  session_until "$SESSION_WAIT" session_still root "$SESSION_SHOTS/$1.png" || session_shot "$1"
}

# One capture of window $1 for the two above; when it is still, it is
# written to $2 as well.
session_still() {
  local now="$SESSION_TMP/still-now.ppm" before="$SESSION_TMP/still.ppm"
  import -window "$1" -depth 8 "ppm:$now" 2>/dev/null || return 1
  if [ -f "$before" ] && cmp -s "$before" "$now" &&
     [ "$(convert "$now" -write "$2" -format %k info:)" -gt 16 ]; then
    return 0
  fi
  mv "$now" "$before"
  return 1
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

# What every script here starts with, after sourcing this file: $1 the
# run-time tree, $2 the folder for its pictures (emptied of earlier ones),
# and "wm" as $3 for a window manager. Sets SESSION_SHOTS, then as
# session_begin.
session_script() {
  mkdir -p "$2"
  SESSION_SHOTS=$(cd "$2" && pwd)
  rm -f "$SESSION_SHOTS"/*.png
  session_begin "$(cd "$1" && pwd)" "${3:-}"
}

# A temporary folder removed at exit, with an empty folder for the
# script's own decks in $SESSION_WORK, a private display (with a window
# manager when $2 is "wm") and a copy of the run-time tree $1 in
# $SESSION_PROG.
session_begin() {
  SESSION_TMP=$(mktemp -d)
  SESSION_WORK="$SESSION_TMP/work"
  mkdir "$SESSION_WORK"
  trap session_end EXIT
  export MPLBACKEND=Agg MPLCONFIGDIR="$SESSION_TMP/mpl"
  if [ "${2:-}" = wm ]; then
    session_display >/dev/null
  else
    session_start_x >/dev/null
  fi
  session_copy_program "$1" "$SESSION_TMP/orvell"
}

session_end() {
  session_kill_orvell
  session_stop_wm
  session_stop_x
  rm -rf "$SESSION_TMP"
}

# A private display with a window manager, DISPLAY set; both go at exit
# (session_end), and so does the temporary folder this makes when
# session_begin has made none. $1: the screen, as session_start_x.
session_display() {
  if [ -z "${SESSION_TMP:-}" ]; then
    SESSION_TMP=$(mktemp -d)
    trap session_end EXIT
  fi
  session_start_x "$@" && session_start_wm
}

# Openbox on $DISPLAY, as users have a window manager: a window that comes
# takes the focus, a box stays over its owner, Alt+F4 closes a window the
# polite way. Without decorations, so that a window moved to 0,0 has its
# inside there, where the helpers click.
session_start_wm() {
  local rc="$SESSION_TMP/openbox-rc.xml"
  cat >"$rc" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew></focus>
  <keyboard><keybind key="A-F4"><action name="Close"/></keybind></keyboard>
  <applications><application class="*"><decor>no</decor></application></applications>
</openbox_config>
XML
  openbox --config-file "$rc" >"$SESSION_TMP/openbox.log" 2>&1 &
  SESSION_WM_PID=$!
  if session_until "$SESSION_WAIT" session_wm_running; then
    return 0
  fi
  echo "the window manager did not start" >&2
  cat "$SESSION_TMP/openbox.log" >&2
  return 1
}

session_wm_running() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
}

session_stop_wm() {
  if [ -n "${SESSION_WM_PID:-}" ]; then
    kill "$SESSION_WM_PID" 2>/dev/null || true
    wait "$SESSION_WM_PID" 2>/dev/null || true
    SESSION_WM_PID=""
  fi
}

# A private Xvfb on a free display number that the server picks itself, so
# that two scripts starting at once never share one. Without key repeat: on
# a busy machine xdotool may hold a key down long enough to repeat it.
# Without a reset when the last client leaves: a program started again right
# after the previous one quit would find no server to connect to meanwhile,
# nor would one that connects while a probe (xwininfo) leaves. $1: the
# screen, 1600x1000x24 by default.
session_start_x() {
  Xvfb -displayfd 3 -screen 0 "${1:-1600x1000x24}" -nolisten tcp -r -noreset 3>"$SESSION_TMP/display" >"$SESSION_TMP/xvfb.log" 2>&1 &
  SESSION_XVFB_PID=$!
  if session_until "$SESSION_WAIT" grep -qx "[0-9][0-9]*" "$SESSION_TMP/display"; then
    export DISPLAY=":$(cat "$SESSION_TMP/display")"
    if session_until "$SESSION_WAIT" xdpyinfo >/dev/null 2>&1; then
      echo "display $DISPLAY"
      return 0
    fi
  fi
  echo "the X server did not start" >&2
  cat "$SESSION_TMP/xvfb.log" >&2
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

# Waits until the program of window $1 has handled every input given to the
# display before (up to $2 s, scaled; SESSION_WAIT by default): it answers
# the window manager's ping in its turn among the events, which it reads in
# order while a file's Python runs too.
session_sync() {
  /usr/bin/python3 - "$1" "$(session_secs "${2:-$SESSION_WAIT}")" <<'PY'
import ctypes, ctypes.util, os, select, sys, time
x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
for f in ("XDefaultRootWindow", "XInternAtom"):
    getattr(x, f).restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
for f in ("XFlush", "XPending", "XConnectionNumber"):
    getattr(x, f).argtypes = [ctypes.c_void_p]
x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]

class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

dpy = x.XOpenDisplay(None)
if not dpy:
    sys.exit("no display")
win, limit = int(sys.argv[1]), float(sys.argv[2])
root = x.XDefaultRootWindow(dpy)
protocols = x.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
ping = x.XInternAtom(dpy, b"_NET_WM_PING", 0)
# The answer goes to the root window for whoever listens to its children.
x.XSelectInput(dpy, root, (1 << 17) | (1 << 19))
token = int.from_bytes(os.urandom(3), "big") + 1
e = Event()
e.xclient.type = 33
e.xclient.window = win
e.xclient.message_type = protocols
e.xclient.format = 32
e.xclient.data[0] = ping
e.xclient.data[1] = token
e.xclient.data[2] = win
x.XSendEvent(dpy, win, 0, 0, ctypes.byref(e))
x.XFlush(dpy)
end = time.monotonic() + limit
got = Event()
while True:
    while x.XPending(dpy):
        x.XNextEvent(dpy, ctypes.byref(got))
        if got.type == 33 and got.xclient.data[0] == ping and got.xclient.data[1] == token:
            sys.exit(0)
    left = end - time.monotonic()
    if left <= 0:
        sys.exit("no answer to the ping")
    select.select([x.XConnectionNumber(dpy)], [], [], left)
PY
}

# Id of the visible window whose title is exactly $1 (a pattern), waiting
# up to $2 s (scaled).
session_wait_window() {
  session_until "${2:-$SESSION_WAIT}" session_window_id "$1"
}

session_window_id() {
  local id
  id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
  [ -n "$id" ] && echo "$id"
}

# Waits until no visible window has the title $1, up to $2 s (scaled).
session_wait_gone() {
  session_until "${2:-$SESSION_WAIT}" session_no_window "$1"
}

session_no_window() {
  ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1
}

# Starts Orvell in the program folder and places its window at 0,0 with a
# fixed size, so menus and tool-bar buttons sit where the helpers look.
session_start_orvell() {
  (cd "$SESSION_PROG" && exec ./Orvell "$@" >>"$SESSION_PROG/../orvell.out" 2>&1) &
  SESSION_ORV_PID=$!
  SESSION_MAIN=$(session_wait_window "Orvell 1.00" 120) || session_fail "the main window did not appear"
  xdotool windowmove --sync "$SESSION_MAIN" 0 0 windowsize --sync "$SESSION_MAIN" $SESSION_W $SESSION_H
  session_settle "$SESSION_MAIN"
  session_focus_main
}

session_focus_main() {
  xdotool windowfocus --sync "$SESSION_MAIN" 2>/dev/null || true
}

# Waits for the program to end; fails after $1 s (scaled).
session_wait_exit() {
  session_until "${1:-$SESSION_WAIT}" session_orvell_ended || return 1
  wait "$SESSION_ORV_PID" 2>/dev/null || true
}

session_orvell_ended() {
  ! kill -0 "$SESSION_ORV_PID" 2>/dev/null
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
  session_menu 0 3
  session_file_dialog "Open Example File" "$1"
}

# Types the name $2 into the file dialog titled $1 and accepts it. The name
# completer's list opens and closes as the keys arrive, and on a busy machine
# a key can meet a list that has just closed and be lost (Qt's own dialog,
# also with no Python anywhere): Return waits until the screen is still, and
# is pressed again when the dialog, still once more, stands (a box saying the
# name was not found closes with it); a dialog that stands after that has
# lost the name, which is typed over once more, as a user would.
session_file_dialog() {
  local title=$1 id try
  id=$(session_wait_window "$title") || session_fail "no $title dialog"
  for try in 1 2 3; do
    xdotool windowfocus --sync "$id" 2>/dev/null || true
    [ "$try" = 1 ] || xdotool key ctrl+a
    xdotool type --delay 2 -- "$2"
    session_settle
    xdotool key Return
    if ! session_wait_gone "$title" 5; then
      session_settle
      session_no_window "$title" || xdotool key Return
    fi
    session_wait_gone "$title" 5 && return 0
    echo "note: the $title dialog lost the name typed into it (try $try); typed again"
  done
  session_wait_gone "$title" || session_fail "the $title dialog stayed"
}

# Opens menu number $1 of the menu bar (0 = File) with a click on the first
# title and arrow keys, then walks $2 entries down and presses Return; with
# $3 "at-once", returns right then, as a user who types on at once.
session_menu() {
  local menu=$1 entry=$2 i
  session_focus_main
  xdotool mousemove 20 10
  sleep 0.2
  xdotool click 1
  session_wait_popups 1 || session_fail "the menu did not open"
  for ((i = 0; i < menu; i++)); do xdotool key Right; sleep 0.1; done
  # A menu reached by the arrow keys opens with its first entry chosen.
  [ "$menu" -gt 0 ] && entry=$((entry - 1))
  for ((i = 0; i < entry; i++)); do xdotool key Down; done
  sleep 0.2
  xdotool key Return
  [ "${3:-}" != at-once ] || return 0
  session_wait_popups 0 || session_fail "the menu stayed open"
}

# The number of the program's visible pop-up windows of the kinds $1 (an
# extended pattern of window types; default: menus and drop-down lists).
session_popups() {
  local kinds=${1:-POPUP_MENU|COMBO} id n=0
  # Pop-ups carry the program's name as their title.
  for id in $(xdotool search --onlyvisible --pid "$SESSION_ORV_PID" --name '^Orvell$' 2>/dev/null); do
    xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -Eq "_NET_WM_WINDOW_TYPE_($kinds)\b" && n=$((n + 1))
  done
  echo "$n"
}

# Waits until the program shows $1 pop-up windows of the kinds $2 (as
# session_popups).
session_wait_popups() {
  session_until "$SESSION_WAIT" session_popups_are "$1" "${2:-}"
}

session_popups_are() {
  [ "$(session_popups "${2:-}")" = "$1" ]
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

# The centre "x y" of button $2 of tool bar $1 (as counted by
# session_toolbar_map), once the tool bars are drawn. The buttons stay in
# place while the window lives: their map is kept for the window.
session_toolbar_button() {
  local map="$SESSION_TMP/toolbar-$SESSION_MAIN.txt" pos
  [ -s "$map" ] || session_until "$SESSION_WAIT" session_toolbar_mapped "$map" || return 1
  pos=$(awk -v b="$1" -v n="$2" '$1 == b && $2 == n { print $3, $4 }' "$map")
  [ -n "$pos" ] && echo "$pos"
}

session_toolbar_mapped() {
  session_toolbar_map >"$1" 2>/dev/null && [ -s "$1" ] || { rm -f "$1"; return 1; }
}

# Clicks button $2 of tool bar $1.
session_toolbar_click() {
  local pos
  pos=$(session_toolbar_button "$1" "$2") || session_fail "no button $2 on tool bar $1"
  session_focus_main
  # Qt takes a press only after the pointer has entered the button.
  # shellcheck disable=SC2086
  xdotool mousemove $pos
  sleep 0.3
  xdotool mousemove_relative 1 0 click 1
}
