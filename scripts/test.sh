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
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== fuzz smoke run"
bash scripts/build.sh fuzz --target fuzz_smoke

echo "== sanitizer build"
# Leak detection stays on for the pure libraries; tests that start Qt or the
# embedded interpreter turn it off (their libraries keep allocations alive
# until exit by design), see cmake/Orvell.cmake.
bash scripts/build.sh asan
ctest --test-dir build-asan --output-on-failure -j"$jobs"
