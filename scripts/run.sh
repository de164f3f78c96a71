#!/bin/bash
# Builds Orvell and runs it on the shipped example: console mode ("-c") in the
# run-time tree, which writes the parsed example beside it. Arguments given
# here replace the example run (for example a file to open in the window).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh plain --target Orvell
cd build/orvell
if [ $# -gt 0 ]; then
  exec ./Orvell "$@"
fi
./Orvell -c Sample/example.orv
echo "== Written: build/orvell/Sample/exampleOrv.txt"
cat Sample/exampleOrv.txt
