#!/bin/sh
# SPDX-License-Identifier: MIT
# Cross-builds the Windows programs with mingw-w64 and runs them under Wine:
# the test program is built natively with the POSIX build and starts each
# .exe through the Wine loader, beside the POSIX program of the same case.
# Then the Windows release ZIP is made, unpacked and run under Wine.
#   sh tests/run_windows.sh [posix build folder] [windows build folder]
set -eu
cd "$(dirname "$0")/.."
posix=${1:-build}
windows=${2:-$posix-windows}
jobs=$(nproc 2>/dev/null || echo 2)

if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null || [ ! -x /usr/lib/wine/wine64 ]; then
    echo "Windows build and Wine tests SKIPPED: they need the packages" \
         "g++-mingw-w64-x86-64-posix, mingw-w64 and wine64 (.ci/run installs them)."
    exit 0
fi

cmake -S . -B "$windows" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DBUILD_TESTING=OFF
cmake --build "$windows" -j "$jobs"
# A server of the tests' own, built against the Windows library for server
# authors as an author would build it: it answers through the library's
# reply writer.
mkdir -p "$windows/test-servers"
x86_64-w64-mingw32-g++-posix -std=c++17 -static -O2 -I netlib/include tests/support/crowd_asker.cpp \
    "$windows/lib/libmorvalo.a" -o "$windows/test-servers/ask.exe"
cmake -S . -B "$posix" -DBUILD_TESTING=ON
cmake --build "$posix" -j "$jobs" --target windows_test
NETWORK_WINDOWS_BIN="$(cd "$windows/bin" && pwd)" \
    NETWORK_WINDOWS_ASKER="$(cd "$windows/test-servers" && pwd)/ask.exe" "$posix/tests/windows/windows_test"
sh tests/windows/zip_check.sh "$windows"
