#!/bin/bash
# Starts the real program under Xvfb (1920x1080) on the shipped example in a
# copy of the run-time tree, captures the screen and checks the window.
# Usage: scripts/screenshot.sh <run-time tree> <output folder> <language>
set -euo pipefail
tree=$1; out=$2; lang=${3:-en}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -a "$tree" "$work/orvell"
prog="$work/orvell"
sed -i "s/sLanguage :\"[a-z]*\"/sLanguage :\"$lang\"/" "$prog/configs/UsrConfig.json"
# The picture is of the window: keep the environment box out of it.
echo 0 > "$prog/configs/warn.txt"
png="$out/main_$lang.png"

cat > "$work/inner.sh" <<'INNER'
set -euo pipefail
"$prog/Orvell" "$prog/Sample/example.orv" >"$work/stdout.txt" 2>&1 &
pid=$!
geom=""
for _ in $(seq 1 100); do
  geom=$(xwininfo -root -tree 2>/dev/null | grep '"Orvell 1.00"' | grep -o '[0-9]*x[0-9]*+[0-9-]*+[0-9-]*' | head -1 || true)
  [ -n "$geom" ] && break
  sleep 0.2
done
sleep 2
import -window root "$png"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
echo "$geom"
INNER
export prog work png
geom=$(xvfb-run -a -s "-screen 0 1920x1080x24" bash "$work/inner.sh" | tail -1)
echo "window: $geom"
if grep -q "ERROR: AddressSanitizer\|runtime error:" "$work/stdout.txt"; then
  echo "FAIL: sanitizer report"; cat "$work/stdout.txt"; exit 1
fi
size=${geom%%+*}
if [ "$size" != "1344x756" ]; then
  echo "FAIL: window $size, expected 1344x756"; cat "$work/stdout.txt" || true; exit 1
fi
# Not blank: many colours on screen.
colours=$(convert "$png" -format %k info:)
echo "colours: $colours"
[ "$colours" -gt 16 ] || { echo "FAIL: blank screen"; exit 1; }
# Icons in the tool bars: the file group's blue in the band below the menu bar.
blue=$(convert "$png" -crop 1344x28+0+24 +repage -fuzz 12% -fill black +opaque "#3b7dd8" -format "%[fx:mean>0.001?1:0]" info:)
[ "$blue" = "1" ] || { echo "FAIL: no tool-bar icons"; exit 1; }
# The example is coloured: at least three of the style's text colours in the editor.
found=0
for c in "#0000ff" "#7f007f" "#c00000" "#008b8b" "#006400" "#a0522d" "#808080"; do
  hit=$(convert "$png" -crop 1344x560+0+150 +repage -fuzz 6% -fill black +opaque "$c" -format "%[max]" info:)
  [ "${hit%%.*}" -gt 0 ] && found=$((found+1))
done
echo "style colours: $found"
[ "$found" -ge 3 ] || { echo "FAIL: the editor is not coloured"; exit 1; }
echo "screenshot: $png"
