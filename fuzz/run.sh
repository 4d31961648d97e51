#!/bin/bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets (clang, build-fuzz/) and runs each one for a fixed
# time from its seed corpus. Usage: fuzz/run.sh [seconds per target] [jobs]
# The corpus grown on the way is kept in build-fuzz/corpus/, not in the
# repository; a finding stops the run and leaves its input in
# build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
jobs=${2:-1}
build=$(realpath -m "${FUZZ_BUILD_DIR:-build-fuzz}")
parallel=()
[ "$jobs" -gt 1 ] && parallel=(-jobs="$jobs" -workers="$jobs")

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DNETWORK_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" >/dev/null

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
mkdir -p "$build/findings"
status=0
# The targets work in a temporary folder of their own: every path is absolute.
for seeds in "$PWD"/fuzz/corpus/*/; do
  target=$(basename "$seeds")
  work="$build/corpus/$target"
  jobLogs="$build/findings/$target-jobs" # parallel jobs log there
  rm -rf "$jobLogs"
  mkdir -p "$work" "$jobLogs"
  log="$build/findings/$target.log"
  echo "fuzz: $target for ${seconds}s"
  if (cd "$jobLogs" && "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 "${parallel[@]}" \
       -artifact_prefix="$build/findings/$target-" "$work" "$seeds" >"$log" 2>&1); then
    # With one job there are no job logs: a missing file is no failure here.
    { cat "$log" "$jobLogs"/*.log 2>/dev/null || true; } | grep -E "stat::number_of_executed_units" |
      awk -v t="$target" '{ s += $2 } END { printf "fuzz: %s ran %d inputs\n", t, s }' || true
  else
    echo "fuzz: $target found a fault; see $log"
    tail -40 "$log"
    status=1
  fi
done
exit $status
