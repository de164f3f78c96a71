#!/bin/bash
# Runs a command on a private Xvfb whose display number the server picks
# itself, so that tests on X run side by side without taking turns.
# Usage: on_xvfb.sh <screen, e.g. 1280x1024x24> <command> [args...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../session/lib.sh
. "$here/../session/lib.sh"
screen=$1; shift
SESSION_TMP=$(mktemp -d)
trap 'session_stop_x; rm -rf "$SESSION_TMP"' EXIT
session_start_x "$screen" >/dev/null || exit 1
"$@"
