#!/bin/bash
# The Python-heavy batch with an older build and this one, alternated, old
# first, on the same cores: through the window (bench_batchtime) or through
# the batch's expansion alone (bench_batchexpand).
# Usage: bench/compare_batch.sh [old commit=cce50d4] [pairs=3] [batches per run=2]
#          [plain|numpy|heavy|heavy-numpy] [example|noop] [window|driver]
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
through=${6:-window}
cores=${CORES:-2,3}
old=${OLD_TREE:-"$new/../orvell-bench-$(git rev-parse --short "$commit")"}
[ -d "$old" ] || git worktree add --detach "$old" "$commit"
for f in mainwindow/benchprogram.h mainwindow/resident.h mainwindow/bigdeck.h mainwindow/bench_batchtime.cpp \
  runs/opendeck.h runs/batchexpand_bench.cpp; do
  cp "bench/$f" "$old/bench/$f"
done
grep -q bench_batchtime "$old/bench/mainwindow/CMakeLists.txt" ||
  grep -A2 '^# Time of a' bench/mainwindow/CMakeLists.txt >>"$old/bench/mainwindow/CMakeLists.txt"
grep -q bench_batchexpand "$old/bench/runs/CMakeLists.txt" ||
  sed -n '/^# The batch.s expansion alone/,/^endif/p' bench/runs/CMakeLists.txt >>"$old/bench/runs/CMakeLists.txt"
target=bench_batchtime
[ "$through" = driver ] && target=bench_batchexpand
for tree in "$old" "$new"; do
  (cd "$tree" && bash scripts/build.sh plain --target Orvell orvell_resources "$target" >/dev/null)
done
[ "$pairs" -gt 0 ] || exit 0
mpl=$(mktemp -d)
trap 'rm -rf "$mpl"' EXIT
means=()
for p in $(seq 1 "$pairs"); do
  for side in old new; do
    tree=$old
    [ $side = new ] && tree=$new
    echo "== pair $p, $side ($(git -C "$tree" rev-parse --short HEAD 2>/dev/null || echo "$tree"))"
    if [ "$through" = driver ]; then
      out=$(cd "$tree/build/bench" && MPLBACKEND=Agg MPLCONFIGDIR="$mpl" taskset -c "$cores" ./bench_batchexpand "$batches" "$deck")
    else
      out=$(cd "$tree/build/bench" && QT_QPA_PLATFORM=offscreen MPLBACKEND=Agg MPLCONFIGDIR="$mpl" \
        taskset -c "$cores" ./bench_batchtime "$batches" 40 "$deck" "$processor")
    fi
    echo "$out"
    means+=("$(echo "$out" | sed -n 's/^mean: \([0-9.]*\) s wall, \([0-9.]*\) s own CPU.*/\1 \2/p')")
  done
done
# Each pair's mean wall and own CPU time per batch, old and new, and the
# medians of each and of the pairs' ratios.
printf '%s\n' "${means[@]}" | awk '
  NR % 2 == 1 { ow[++n] = $1; oc[n] = $2; next }
  { nw[n] = $1; nc[n] = $2; rw[n] = nw[n] / ow[n]; rc[n] = nc[n] / oc[n]
    printf "pair %d: wall old %.2f s, new %.2f s, new/old %.3f; own CPU old %.2f s, new %.2f s, new/old %.3f\n",
           n, ow[n], nw[n], rw[n], oc[n], nc[n], rc[n] }
  function median(a, k,   i, j, t, b) {
    for (i = 1; i <= k; i++) b[i] = a[i]
    for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (b[j] < b[i]) { t = b[i]; b[i] = b[j]; b[j] = t }
    return k % 2 ? b[(k + 1) / 2] : (b[k / 2] + b[k / 2 + 1]) / 2
  }
  END { if (n) {
    printf "medians: wall old %.2f s, new %.2f s, of the ratios %.3f; own CPU old %.2f s, new %.2f s, of the ratios %.3f\n",
           median(ow, n), median(nw, n), median(rw, n), median(oc, n), median(nc, n), median(rc, n) } }'
