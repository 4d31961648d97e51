#!/bin/bash
# SPDX-License-Identifier: MIT
# The start-up and launch benchmark. Builds the programs (release build)
# and the floor programs they are compared with in build-bench/, lays out a
# throw-away network and prints a table of medians and ratios.
#
#   bash bench/run.sh            full run (two to three minutes)
#   bash bench/run.sh --quick    a few seconds: smoke run, figures are rough
#
# BENCH_BUILD names another build folder to take the programs from (an
# existing one is used as it is configured). It is a benchmark: it never
# fails on a figure, only when a program fails to run.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build=${BENCH_BUILD:-$source_dir/build-bench}
case $build in /*) ;; *) build=$source_dir/$build ;; esac

rounds=15 runs=200 requests=1000 chain_short=250 smoke=()
if [ "${1:-}" = "--quick" ]; then
  # Too short for a verdict: the figures are printed without one.
  rounds=1 runs=20 requests=100 chain_short=50 smoke=(--smoke)
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target programs >/dev/null
helpers=$build/bench-helpers
mkdir -p "$helpers"
# Compiles a helper unless it is up to date.
helper() {
  local name=$1
  shift
  if [ ! -x "$helpers/$name" ] || [ "bench/$name.c" -nt "$helpers/$name" ]; then
    cc -O2 -Wall "$@" -o "$helpers/$name" "bench/$name.c"
  fi
}
for floor in empty vforkloop spawnloop chainer; do
  helper "$floor" -static
done
# The kernel's floor has no C library at all.
helper floor -static -nostdlib -fno-pie -no-pie -fno-stack-protector
helper driver

# The network lives in memory (tmpfs) where there is one: a reply written
# after the browser emptied the reply file makes ext4 start a write-back
# when the server closes it, and disk traffic of other jobs would then
# show in the reply chain's figures. BENCH_TMP picks another place.
tmp=${BENCH_TMP:-/dev/shm}
[ -d "$tmp" ] && [ -w "$tmp" ] || tmp=${TMPDIR:-/tmp}
root=$(mktemp -d "$tmp/bench.XXXXXX")
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/work/C:" "$root/net/t" "$root/net/loop" "$root/net/clocker" "$root/in"
printf '%s' "$root/net/" >"$root/work/C:/NetworkSetting.txt"
printf 'KEY' >"$root/net/Key.txt"
: >"$root/net/Return.txt"
cp "$helpers/empty" "$root/net/t/t.exe"
cp "$helpers/chainer" "$root/net/loop/loop.exe"
cp "$build/bin/clocker" "$root/net/clocker/clocker.exe"

printf '/end\n' >"$root/in/end.txt"
printf 'nosuch\n\n' >"$root/in/probe.txt"
{
  printf '/foff\n'
  for ((i = 0; i < requests; i++)); do printf 't\n'; done
  printf '/end\n'
} >"$root/in/requests.txt"
for ((i = 0; i < requests; i++)); do printf '%s\n' "$root/net/t/t.exe"; done >"$root/in/requests.sh"
printf '/foff\nloop %s\n/end\n' "$chain_short" >"$root/in/chain-short.txt"
printf '/foff\nloop 100000\n/end\n' >"$root/in/chain-bound.txt"

# The chain must really run to its bound, or its figures mean nothing.
chain_output=$(cd "$root/work" && "$build/bin/morvalo" KEY <"$root/in/chain-bound.txt")
if [[ $chain_output != *"Reply chain stopped after 1000 requests"* ]]; then
  echo "bench: the reply chain did not reach its bound" >&2
  exit 1
fi

echo "network directory on: $(df -T "$root" | awk 'NR == 2 { print $2 }') ($tmp)"
if grep -q '^NETWORK_MUSL_SPECS:.*musl-gcc.specs' "$build/CMakeCache.txt"; then
  echo "programs linked statically against: musl"
else
  echo "programs linked against: the system's C library (musl not found)"
fi
echo "machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)"
"$helpers/driver" "$root" "$build/bin" "$helpers" "$rounds" "$runs" "$requests" "$chain_short" \
  "${smoke[@]}"
