#!/bin/bash
# The Python-heavy batch (bench_batchtime) with an older build and this one,
# alternated, old first, on the same cores.
# Usage: bench/compare_batch.sh [old commit=cce50d4] [pairs=3] [batches per run=2] [plain|numpy] [example|noop]
#   CORES: the cores both run on (a taskset list, default 2,3).
#   OLD_TREE: a checkout of the old commit to build in (default: a worktree
#   beside this checkout, made when missing).
# The old build gets this checkout's benchmark sources laid in (they are not
# committed there).
set -euo pipefail
cd "$(dirname "$0")/.."
new=$(pwd)
commit=${1:-cce50d4}
pairs=${2:-3}
batches=${3:-2}
deck=${4:-plain}
processor=${5:-example}
cores=${CORES:-2,3}
old=${OLD_TREE:-"$new/../orvell-bench-$(git rev-parse --short "$commit")"}
[ -d "$old" ] || git worktree add --detach "$old" "$commit"
for f in benchprogram.h bigdeck.h bench_batchtime.cpp; do
  cp "bench/mainwindow/$f" "$old/bench/mainwindow/$f"
done
grep -q bench_batchtime "$old/bench/mainwindow/CMakeLists.txt" ||
  grep -A2 '^# Time of a' bench/mainwindow/CMakeLists.txt >>"$old/bench/mainwindow/CMakeLists.txt"
for tree in "$old" "$new"; do
  (cd "$tree" && bash scripts/build.sh plain --target Orvell orvell_resources bench_batchtime >/dev/null)
done
mpl=$(mktemp -d)
trap 'rm -rf "$mpl"' EXIT
for p in $(seq 1 "$pairs"); do
  for side in old new; do
    tree=$old
    [ $side = new ] && tree=$new
    echo "== pair $p, $side ($(git -C "$tree" rev-parse --short HEAD))"
    (cd "$tree/build/bench" && QT_QPA_PLATFORM=offscreen MPLBACKEND=Agg MPLCONFIGDIR="$mpl" \
      taskset -c "$cores" ./bench_batchtime "$batches" 40 "$deck" "$processor")
  done
done
