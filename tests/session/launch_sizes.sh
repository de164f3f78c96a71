#!/bin/bash
# The real Orvell on a private Xvfb display, started on a user configuration
# whose font sizes and size scale were edited by hand far out of range (a
# window font of 10000 pixels once grew the window past what it could lay out,
# with memory growing until the process was killed): the window comes up in
# its usual size, time and memory, drawn, the launch's log names each value
# it did not use, the file stays as written, and the program ends as usual.
# Usage: launch_sizes.sh <run-time tree> <screenshot folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
session_script "$1" "$2"
prog=$SESSION_PROG
cfg="$prog/configs/UsrConfig.json"

# Resident memory of the program in MiB.
rss_mib() {
  awk '/^VmRSS:/ { print int($2 / 1024) }' "/proc/$SESSION_ORV_PID/status"
}
# The program's window geometry "WxH" ("" while it is not there).
window_size() {
  xwininfo -id "$1" 2>/dev/null | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { if (w) print w "x" h }'
}

session_step "edit the configuration"
sed -i 's/iFontSize :14,/iFontSize :1e9,/; s/iWindowFontSize :13,/iWindowFontSize :10000,/; s/rSizeScale :1.0,/rSizeScale :"abc",/' "$cfg"
for edit in 'iFontSize :1e9,' 'iWindowFontSize :10000,' 'rSizeScale :"abc",'; do
  grep -qF "$edit" "$cfg" || session_fail "the configuration holds no $edit"
done
before=$(md5sum <"$cfg")

session_step "start"
t0=$SECONDS
(cd "$prog" && exec ./Orvell >>"$prog/../orvell.out" 2>&1) &
SESSION_ORV_PID=$!
# The session test's own limit for a window to come up.
main=$(session_wait_window "Orvell 1.00" 120) || session_fail "the main window did not appear"
echo "window after $((SECONDS - t0)) s"
session_settle "$main"
session_shot_still "launch-sizes"
[ "$(convert "$SESSION_SHOTS/launch-sizes.png" -format %k info:)" -gt 16 ] || session_fail "the screen is blank"

session_step "size and memory"
# 0.7 of the 1600x1000 screen less its panels: the usual size, scale 1.
size=$(window_size "$main")
echo "window $size"
w=${size%x*} h=${size#*x}
[ "$w" -ge 1000 ] && [ "$w" -le 1120 ] && [ "$h" -ge 600 ] && [ "$h" -le 700 ] || session_fail "window $size, not the usual 0.7 of the screen"
first=$(rss_mib)
sleep "$(session_secs 3)"
second=$(rss_mib)
echo "resident memory ${first} MiB, then ${second} MiB"
# A few hundred MiB with the interpreter and Qt; the fault grew 100 MiB a second.
[ "$second" -lt 600 ] || session_fail "resident memory ${second} MiB"
[ $((second - first)) -lt 50 ] || session_fail "memory grows: ${first} MiB, then ${second} MiB"

session_step "messages and file"
log=$(ls -t "$prog"/logs/*/program_log.txt | head -1)
for expect in 'iFontSize : 1e+09 in ' 'iWindowFontSize : 10000 in ' 'rSizeScale : "abc" in '; do
  grep -qF "$expect" "$log" || session_fail "the log names no $expect: $(cat "$log")"
done
[ "$(md5sum <"$cfg")" = "$before" ] || session_fail "the configuration was written"

session_step "exit"
xdotool windowfocus --sync "$main" 2>/dev/null || true
xdotool key ctrl+q
session_until "$SESSION_WAIT" session_orvell_ended || session_fail "the program did not end"
code=0
wait "$SESSION_ORV_PID" || code=$?
SESSION_ORV_PID=""
[ "$code" = 0 ] || session_fail "exit status $code"
echo "PASS"
