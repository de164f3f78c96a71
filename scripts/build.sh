#!/bin/bash
# Configures and builds one build tree: scripts/build.sh [plain|asan|asan-clang|fuzz] [cmake --build args...]
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-plain}; shift || true
jobs=${JOBS:-$(nproc)}
case "$kind" in
  plain) dir=build; opts=() ;;
  asan)  dir=build-asan; opts=(-DORVELL_SANITIZE=ON -DORVELL_BENCH=OFF) ;;
  asan-clang) dir=build-asan-clang
         opts=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DORVELL_SANITIZE=ON -DORVELL_BENCH=OFF) ;;
  fuzz)  dir=build-fuzz; opts=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DORVELL_FUZZ=ON -DORVELL_TESTS=OFF -DORVELL_BENCH=OFF) ;;
  *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${opts[@]}" >/dev/null
cmake --build "$dir" -j"$jobs" "$@"
