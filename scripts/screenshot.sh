#!/bin/bash
# Starts the real program under Xvfb (1920x1080) on the shipped example in a
# copy of the run-time tree, captures the screen and checks the window.
# Usage: scripts/screenshot.sh <run-time tree> <output folder> <language>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../tests/session/lib.sh
. "$here/../tests/session/lib.sh"

# The window's geometry on screen ("" while it is not there).
window_geometry() {
  xwininfo -root -tree 2>/dev/null | grep '"Orvell 1.00"' | grep -o '[0-9]*x[0-9]*+[0-9-]*+[0-9-]*' | head -1 || true
}

# Colours, tool-bar icons and style colours of the picture $1, one per line.
picture_facts() {
  local png=$1 c hit found=0
  convert "$png" -format "colours %k\n" info:
  # Icons in the tool bars: the file group's blue in the band below the menu bar.
  convert "$png" -crop 1344x28+0+24 +repage -fuzz 12% -fill black +opaque "#3b7dd8" -format "icons %[fx:mean>0.001?1:0]\n" info:
  # The example is coloured: the style's text colours in the editor.
  for c in "#0000ff" "#7f007f" "#c00000" "#008b8b" "#006400" "#a0522d" "#808080"; do
    hit=$(convert "$png" -crop 1344x560+0+150 +repage -fuzz 6% -fill black +opaque "$c" -format "%[max]" info:)
    [ "${hit%%.*}" -gt 0 ] && found=$((found+1))
  done
  echo "style colours $found"
}

# The facts in file $1 say the window is drawn in full: many colours, the
# tool-bar icons and at least three style colours.
facts_ok() {
  awk '$1 == "colours" && $2 <= 16 { bad = 1 } $1 == "icons" && $2 != 1 { bad = 1 }
       $1 == "style" && $3 < 3 { bad = 1 } END { exit bad }' "$1"
}

tree=$1; out=$2; lang=${3:-en}
mkdir -p "$out"
work=$(mktemp -d)
SESSION_TMP=$work
trap 'session_stop_x; rm -rf "$work"' EXIT
cp -a "$tree" "$work/orvell"
prog="$work/orvell"
sed -i "s/sLanguage :\"[a-z]*\"/sLanguage :\"$lang\"/" "$prog/configs/UsrConfig.json"
# The picture is of the window: keep the environment box out of it.
echo 0 > "$prog/configs/warn.txt"
png="$out/main_$lang.png"

# A private server that never resets: xvfb-run's resets each time a probe
# leaves before the program has connected, which then finds no display.
session_start_x 1920x1080x24
"$prog/Orvell" "$prog/Sample/example.orv" >"$work/stdout.txt" 2>&1 &
pid=$!
# A program that has quit shows nothing more: no need to wait for it.
window_shown() { [ -n "$(window_geometry)" ] || ! kill -0 "$pid" 2>/dev/null; }
# The screen still, then checked: the checks cost more than a capture.
drawn() { session_still root "$png" && picture_facts "$png" >"$work/facts" && facts_ok "$work/facts"; }
session_until 120 window_shown && [ -n "$(window_geometry)" ] && session_until "$SESSION_WAIT" drawn || true
geom=$(window_geometry)
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
echo "window: $geom"
if grep -q "ERROR: AddressSanitizer\|runtime error:" "$work/stdout.txt"; then
  echo "FAIL: sanitizer report"; cat "$work/stdout.txt"; exit 1
fi
size=${geom%%+*}
if [ "$size" != "1344x756" ]; then
  echo "FAIL: window $size, expected 1344x756"; cat "$work/stdout.txt" || true
  echo "--- X server"; cat "$work/xvfb.log"; exit 1
fi
[ -f "$work/facts" ] || { echo "FAIL: the screen was never still"; exit 1; }
cat "$work/facts"
facts_ok "$work/facts" || { echo "FAIL: blank screen, no tool-bar icons or an uncoloured editor"; exit 1; }
echo "screenshot: $png"
