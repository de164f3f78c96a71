#!/bin/sh
# Dynamic viewer: copied into the chosen folder and run there. Lists the
# folder (names, sizes, times) into "_listing.txt" and opens that file with
# the desktop's text viewer.
# Argument: the folder.
if [ $# -lt 1 ] || [ ! -d "$1" ]; then
    echo "list_results.sh: the argument must be a folder" >&2
    exit 2
fi
listing="$1/_listing.txt"
LC_ALL=C ls -l -- "$1" > "$listing" || { echo "list_results.sh: cannot write $listing" >&2; exit 1; }
command -v xdg-open >/dev/null 2>&1 || { echo "list_results.sh: xdg-open is not installed" >&2; exit 1; }
exec xdg-open "$listing"
