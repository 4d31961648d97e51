#!/bin/bash
# SPDX-License-Identifier: MIT
# Builds everything and runs every test: the one test command of the README.
#
# Stages: the release build's tests, the bad-input tests on the installed
# programs, a crowd of browsers on one network through two sshfs mounts,
# the Windows programs under Wine, every test again with the address and
# undefined-behaviour checks, each fuzz target for a short while, and a
# smoke run of the benchmark. A stage that fails does not stop
# the later ones. Each stage's output goes to build-logs/STAGE.log (a
# failed stage shows the end of it); the run ends with one line per stage
# and an overall line, and its exit status is 1 when any stage failed.
#
# As root on Debian it first installs the packages it needs that are
# missing; otherwise it names them in one line (and stops when the build
# itself cannot go without them).
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
jobs=$(nproc 2>/dev/null || echo 2)
logs=$PWD/build-logs
mkdir -p "$logs"
# Every build of the test command treats a warning as an error.
strict=-DNETWORK_WERROR=ON

# --- Set-up -----------------------------------------------------------------

have_fuzzer_runtime() {
  ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1
}
have_windows_tools() {
  command -v x86_64-w64-mingw32-g++-posix >/dev/null && [ -x /usr/lib/wine/wine64 ]
}

# musl, which the programs in bin are linked against (without it they fall
# back to the system's C library).
have_musl() {
  compgen -G '/usr/lib/*-linux-musl/musl-gcc.specs' >/dev/null
}

# Packages that are missing: the build's own, and those of the stages and
# checks that say SKIPPED without them.
missing_packages() {
  command -v cmake >/dev/null || echo cmake
  command -v g++ >/dev/null || echo g++
  [ -f /usr/include/gtest/gtest.h ] || echo libgtest-dev
  command -v pkg-config >/dev/null || echo pkg-config
  [ -f /usr/include/histedit.h ] || echo libedit-dev
  have_musl || echo musl-tools musl-dev
  command -v dpkg-architecture >/dev/null || echo dpkg-dev
  command -v lintian >/dev/null || echo lintian
  command -v mandoc >/dev/null || echo mandoc
  command -v clang++ >/dev/null || echo clang
  have_fuzzer_runtime || echo libclang-rt-14-dev
  command -v x86_64-w64-mingw32-g++-posix >/dev/null || echo g++-mingw-w64-x86-64-posix mingw-w64
  [ -x /usr/lib/wine/wine64 ] || echo wine64
  command -v sshfs >/dev/null || echo sshfs
  [ -x /usr/sbin/sshd ] || echo openssh-server
}

missing=$(missing_packages | tr '\n' ' ')
missing=${missing% }
if [ -n "$missing" ] && [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
  echo "run_all: installing $missing"
  export DEBIAN_FRONTEND=noninteractive
  # The Windows packages without their recommendations: those would pull in
  # a whole desktop for Wine.
  # shellcheck disable=SC2086 # one package name per word
  if ! { apt-get update -q && apt-get install -y -q --no-install-recommends $missing; } \
      >"$logs/setup.log" 2>&1; then
    tail -n 20 "$logs/setup.log"
    echo "run_all: installing failed; see build-logs/setup.log"
  fi
  missing=$(missing_packages | tr '\n' ' ')
  missing=${missing% }
fi
if [ -n "$missing" ]; then
  echo "run_all: missing packages: $missing (on Debian: apt-get install $missing)"
  for needed in cmake g++ libgtest-dev; do
    case " $missing " in
    *" $needed "*)
      echo "run_all: cannot build or test without cmake, g++ and libgtest-dev"
      exit 1
      ;;
    esac
  done
fi

# --- Stages -----------------------------------------------------------------

names=()
verdicts=()
details=()
release_built=no

# ctest's count line of a log ("100% tests passed, 0 tests failed out of
# 87"), with the names of tests that did not run.
ctest_counts() {
  local counts skipped
  counts=$(grep -E '^[0-9]+% tests passed' "$1" | tail -n 1)
  skipped=$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (\(Skipped\|Not Run\|Disabled\))$/\1/p' "$1" |
    tr '\n' ' ')
  printf '%s' "${counts:-no test count}"
  [ -z "$skipped" ] || printf '; did not run: %s' "${skipped% }"
}

# Runs one stage: its output goes to its log, the end of the log to the
# screen when it fails. The stage function may set "detail"; it returns 77
# when it found that it cannot run here, with the reason in "detail".
stage() {
  local name=$1 log=$logs/$2.log function=$3 started=$SECONDS status
  echo "run_all: $name (log: build-logs/$2.log)"
  detail=
  $function >"$log" 2>&1
  status=$?
  if [ $status -eq 77 ]; then
    names+=("$name")
    verdicts+=(SKIPPED)
    details+=("$detail")
    echo "run_all: $name SKIPPED: $detail"
    return
  fi
  if [ $status -eq 0 ]; then
    verdicts+=(PASSED)
  else
    verdicts+=(FAILED)
    tail -n 60 "$log"
    echo "run_all: $name FAILED; the whole output is in build-logs/$2.log"
  fi
  names+=("$name")
  details+=("$detail ($((SECONDS - started)) s)")
}

skipped() { # name, reason
  names+=("$1")
  verdicts+=(SKIPPED)
  details+=("$2")
  echo "run_all: $1 SKIPPED: $2"
}

release_tests() {
  cmake -S . -B build -DBUILD_TESTING=ON "$strict" && cmake --build build -j "$jobs" || {
    detail="the build failed"
    return 1
  }
  release_built=yes
  ctest --test-dir build --output-on-failure -j "$jobs"
  local status=$? library="the system's C library (no musl)"
  grep -q '^NETWORK_MUSL_SPECS:FILEPATH=/' build/CMakeCache.txt && library=musl
  detail="$(ctest_counts "$logs/release.log"); programs in bin on $library"
  return $status
}

# The bad-input suite on the programs as installed (the tests find them
# through NETWORK_PROGRAM_DIR).
installed_bad_input() { # build folder, log
  local installed status
  installed=$(mktemp -d)
  # Some cases run the programs as another, unprivileged user.
  chmod 755 "$installed"
  cmake --install "$1" --prefix "$installed" >/dev/null &&
    NETWORK_PROGRAM_DIR="$installed/bin" ctest --test-dir "$1" --output-on-failure -j "$jobs" \
      -R '^BadInput\.'
  status=$?
  rm -rf "$installed"
  detail=$(ctest_counts "$2")
  return $status
}
installed_tests() { installed_bad_input build "$logs/installed.log"; }

# Four browsers on one network through two sshfs mounts of it, served by an
# ssh server of the test's own on 127.0.0.1 (tests/sshfs/run.sh). Where
# FUSE or the packages are missing, or a mount is not allowed, the script
# says why and the stage is SKIPPED.
shared_network_tests() {
  bash tests/sshfs/run.sh build
  local status=$?
  if [ $status -eq 77 ]; then
    detail=$(sed -n 's/^SKIPPED: //p' "$logs/sshfs.log" | tail -n 1)
    return 77
  fi
  local passed failed
  passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\..*/\1/p' "$logs/sshfs.log" | tail -n 1)
  failed=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\{0,1\}, listed below.*/\1/p' "$logs/sshfs.log" | tail -n 1)
  detail="${passed:-0} tests passed, ${failed:-0} failed"
  return $status
}

windows_tests() {
  # The Windows build is configured here first, so that it is as strict as
  # the others; run_windows.sh keeps what it finds configured.
  cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DBUILD_TESTING=OFF "$strict" &&
    sh tests/run_windows.sh build build-windows
  local status=$?
  # Google Test's closing lines: "[  PASSED  ] 11 tests." and, when any
  # failed, "[  FAILED  ] 1 test, listed below:".
  local passed failed
  passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\..*/\1/p' "$logs/windows.log" | tail -n 1)
  failed=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\{0,1\}, listed below.*/\1/p' "$logs/windows.log" |
    tail -n 1)
  [ -z "$passed$failed" ] || detail="${passed:-0} tests passed, ${failed:-0} failed"
  [ -n "$detail" ] || detail="no test ran"
  return $status
}

# The same tree with the address and undefined-behaviour checks, and every
# test again: the first report stops the program that made it, and a report
# from any program a test started fails that test (tests/support). The
# package test only repeats the release build's. The checks go in as
# flags passed the usual way, which the build takes as NETWORK_SANITIZE, and
# which the server-author test hands on to the programs it builds.
sanitizer_tests() {
  local sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g"
  cmake -S . -B build-asan -DBUILD_TESTING=ON "$strict" \
    -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize" &&
    cmake --build build-asan -j "$jobs" || {
    detail="the build failed"
    return 1
  }
  local ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
  # Leak checks need the process tracing that some sandboxes forbid.
  local probe=$PWD/build-asan/bin/clocker probe_dir leaks=""
  probe_dir=$(mktemp -d)
  if ! (cd "$probe_dir" && ASAN_OPTIONS=$ASAN_OPTIONS "$probe" </dev/null >/dev/null 2>&1); then
    echo "Leak checks do not work here: running without them."
    ASAN_OPTIONS=halt_on_error=1:detect_leaks=0
    leaks=" (without leak checks: process tracing is not allowed here)"
  fi
  rm -rf "$probe_dir"
  # Exported for this stage's tests only.
  local -x ASAN_OPTIONS UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  local all_status counts
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -E '^DebianPackage$'
  all_status=$?
  counts=$(ctest_counts "$logs/sanitizer.log")
  # The installed programs, as in the release stage: its own log, for its
  # own count line.
  installed_bad_input build-asan "$logs/sanitizer-installed.log" \
    >"$logs/sanitizer-installed.log" 2>&1
  local installed_status=$?
  cat "$logs/sanitizer-installed.log"
  detail="$counts; installed bad-input: $(ctest_counts "$logs/sanitizer-installed.log")$leaks"
  [ $all_status -eq 0 ] && [ $installed_status -eq 0 ]
}

# Every fuzz target for 20 seconds from its seeds (fuzz/run_long.sh runs
# them for longer).
fuzzing() {
  cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DNETWORK_FUZZ=ON -DBUILD_TESTING=OFF \
    "$strict" >/dev/null && FUZZ_BUILD_DIR=build-fuzz bash fuzz/run.sh 20
  local status=$?
  local targets inputs
  targets=$(grep -c '^fuzz: .* ran [0-9]* inputs' "$logs/fuzzing.log")
  inputs=$(sed -n 's/^fuzz: .* ran \([0-9]*\) inputs/\1/p' "$logs/fuzzing.log" |
    awk '{ s += $1 } END { print s + 0 }')
  detail="$targets targets, 20 s each, $inputs inputs"
  [ $status -eq 0 ] || detail="$detail; a target found a fault (build-fuzz/findings/)"
  return $status
}

# The start-up benchmark once, for smoke: it judges no figure, and fails
# only when a program does not run to a clean end.
benchmark_smoke() {
  BENCH_BUILD=build bash bench/run.sh --quick
  local status=$?
  if [ $status -eq 0 ]; then
    detail="every program ran to a clean end"
  else
    detail="a program did not run to a clean end"
  fi
  return $status
}

stage "release tests" release release_tests
if [ "$release_built" = yes ]; then
  stage "installed bad-input tests" installed installed_tests
else
  skipped "installed bad-input tests" "the release build failed"
fi
if [ "$release_built" = yes ]; then
  stage "shared network over sshfs" sshfs shared_network_tests
else
  skipped "shared network over sshfs" "the release build failed (the test program comes from it)"
fi
if ! have_windows_tools; then
  skipped "Windows under Wine" "needs g++-mingw-w64-x86-64-posix, mingw-w64 and wine64"
elif [ "$release_built" = no ]; then
  skipped "Windows under Wine" "the release build failed (the test program comes from it)"
else
  stage "Windows under Wine" windows windows_tests
fi
stage "sanitizer tests" sanitizer sanitizer_tests
if ! command -v clang++ >/dev/null || ! have_fuzzer_runtime; then
  skipped "fuzzing" "needs clang and libclang-rt-14-dev"
else
  stage "fuzzing" fuzzing fuzzing
fi
if [ "$release_built" = yes ]; then
  stage "benchmark smoke" bench benchmark_smoke
else
  skipped "benchmark smoke" "the release build failed"
fi

# --- Summary ----------------------------------------------------------------

passed=0 failed=0 skips=0
echo
echo "Summary (each stage's output is in build-logs/):"
for i in "${!names[@]}"; do
  printf '  %-27s %-8s %s\n' "${names[$i]}:" "${verdicts[$i]}" "${details[$i]}"
  case ${verdicts[$i]} in
  PASSED) passed=$((passed + 1)) ;;
  FAILED) failed=$((failed + 1)) ;;
  SKIPPED) skips=$((skips + 1)) ;;
  esac
done
if [ $skips -gt 0 ]; then
  echo "$passed passed, $failed failed ($skips skipped)"
else
  echo "$passed passed, $failed failed"
fi
[ $failed -eq 0 ]
