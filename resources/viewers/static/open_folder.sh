#!/bin/sh
# Static viewer: hands the chosen session or result folder to the desktop,
# which opens it in the file manager.
# Argument: the folder.
if [ $# -lt 1 ] || [ ! -d "$1" ]; then
    echo "open_folder.sh: the argument must be a folder" >&2
    exit 2
fi
command -v xdg-open >/dev/null 2>&1 || { echo "open_folder.sh: xdg-open is not installed" >&2; exit 1; }
exec xdg-open "$1"
