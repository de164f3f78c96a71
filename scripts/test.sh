#!/bin/bash
# The whole test suite: installs what is missing, then builds and runs every
# test twice, once plain and once under AddressSanitizer + UBSan, with a short
# fuzz smoke run in between.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

echo "== plain build"
bash scripts/build.sh plain

# The fuzz and sanitizer builds run beside the plain tests, at the lowest
# priority: the longest tests mostly wait for the program on X, and the
# builds take only the processor time the tests leave, so the tests' timing
# stays as in a pass of their own. Their output goes to a log shown after.
side_log=build/side-builds.log
side=
stop_side() { if [ -n "$side" ]; then kill -- -"$side" 2>/dev/null || true; fi; }
trap stop_side EXIT
set -m
(
  set -e
  echo "== fuzz build and smoke run"
  nice -n 19 bash scripts/build.sh fuzz --target json5_roundtrip_fuzz blockparser_fuzz result_readers_fuzz style_file_fuzz
  # The run itself at the usual priority: each target has a time budget.
  bash scripts/build.sh fuzz --target fuzz_smoke
  echo "== sanitizer build"
  nice -n 19 bash scripts/build.sh asan
) >"$side_log" 2>&1 &
side=$!
set +m

echo "== plain tests (the fuzz smoke run and the sanitizer build beside them: $side_log)"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== waiting for the fuzz smoke run and the sanitizer build"
if ! wait "$side"; then
  side=
  cat "$side_log"
  echo "the fuzz smoke run or the sanitizer build failed" >&2
  exit 1
fi
side=
cat "$side_log"

# Leak detection stays on for the pure libraries; tests that start Qt or the
# embedded interpreter turn it off (their libraries keep allocations alive
# until exit by design), see cmake/Orvell.cmake.
echo "== sanitizer tests"
ctest --test-dir build-asan --output-on-failure -j"$jobs"
