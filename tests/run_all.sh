#!/bin/sh
# SPDX-License-Identifier: MIT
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

# The bad-input suite on the programs as installed (the tests find them
# through NETWORK_PROGRAM_DIR).
installed=$(mktemp -d)
trap 'rm -rf "$installed"' EXIT
cmake --install build --prefix "$installed" >/dev/null
NETWORK_PROGRAM_DIR="$installed/bin" ctest --test-dir build --output-on-failure -j "$jobs" -R '^BadInput\.'

# The same tree with the address and undefined-behaviour checks, and every
# test again: the first report stops the program that made it, and a report
# from any program a test started fails that test (tests/support). The
# package check only repeats the release build's.
# (g++ warns of values "maybe used uninitialized" inside the standard
# library's own headers when the checks are compiled in: not taken as errors.)
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g"
cmake -S . -B build-asan -DBUILD_TESTING=ON -DCMAKE_CXX_FLAGS="$sanitize -Wno-maybe-uninitialized" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitize"
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
# Leak checks need the process tracing that some sandboxes forbid.
probe="$PWD/build-asan/bin/clocker"
if ! (cd "$installed" && ASAN_OPTIONS=$ASAN_OPTIONS "$probe" </dev/null >/dev/null 2>&1); then
  echo "Leak checks do not work here: running without them."
  ASAN_OPTIONS=halt_on_error=1:detect_leaks=0
fi
export ASAN_OPTIONS UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
ctest --test-dir build-asan --output-on-failure -j "$jobs" -E '^DebianPackage$'
cmake --install build-asan --prefix "$installed/asan" >/dev/null
NETWORK_PROGRAM_DIR="$installed/asan/bin" ctest --test-dir build-asan --output-on-failure -j "$jobs" -R '^BadInput\.'

# Every fuzz target for a short while from its seeds (fuzz/run_long.sh
# runs them for longer). They need clang with its fuzzer runtime.
if command -v clang++ >/dev/null; then
  bash fuzz/run.sh 20
else
  echo "Fuzz targets SKIPPED: they need clang and libclang-rt-14-dev (.ci/run installs them)."
fi
