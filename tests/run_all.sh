#!/bin/sh
# Builds everything and runs every test. The one test command of the README.
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build -DBUILD_TESTING=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
# The start-up benchmark once, for smoke (a few seconds): it never judges a
# figure, and fails only when a program does not run to a clean end.
BENCH_BUILD=build bash bench/run.sh --quick
# The Windows build, run under Wine.
sh tests/run_windows.sh build
