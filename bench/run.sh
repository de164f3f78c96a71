#!/bin/bash
# Builds the benchmarks (plain, optimised build) and runs each one.
# Usage: bench/run.sh [benchmark name filter]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh plain
filter=${1:-}
for b in build/bench/*; do
  [ -x "$b" ] && [ -f "$b" ] || continue
  case "$(basename "$b")" in *"$filter"*) ;; *) continue ;; esac
  echo "== $(basename "$b")"
  (cd build/bench && QT_QPA_PLATFORM=offscreen MPLBACKEND=Agg "./$(basename "$b")")
done
