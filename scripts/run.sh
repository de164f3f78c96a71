#!/bin/bash
# Builds Orvell and runs it on the shipped example.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh plain --target Orvell
exec build/orvell/Orvell "$@"
