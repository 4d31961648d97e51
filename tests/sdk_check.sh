#!/bin/sh
# SPDX-License-Identifier: MIT
# The library for server authors as an author meets it: the build is
# installed into a temporary prefix; the installed archive exports the
# public names and no other; the C example is built by a CMake project of
# its own through find_package, the C++ example by a plain compiler call
# with pkg-config's flags; and both run as servers of a network through
# the installed browser, with their output and their reply chain compared
# byte for byte.
# usage: sdk_check.sh SOURCE_DIR BUILD_DIR CMAKE CXX [FLAGS]
#   FLAGS: compiler and linker flags the build was made with (a sanitizer
#   build's archive needs its runtime in the programs that link it).
set -eu
source=$1
build=$2
cmake=$3
cxx=$4
flags=${5:-}
cc=${CC:-cc}
. "$(dirname "$0")/support/checks.sh"

quietly() { # runs a command, showing its output only when it fails
    "$@" >"$tmp/step.log" 2>&1 || {
        cat "$tmp/step.log"
        echo "FAILED: $*"
        exit 1
    }
}

prefix=$tmp/prefix
quietly "$cmake" --install "$build" --prefix "$prefix"
archive=$(find "$prefix" -name libmorvalo.a)
pcdir=$(dirname "$(find "$prefix" -name morvalo.pc)")
header=$prefix/include/morvalo/morvalo.h
[ -f "$archive" ] && [ -d "$pcdir" ] && [ -f "$header" ] || {
    echo "FAIL: the installed prefix lacks the archive, the pkg-config file or the header"
    exit 1
}

for page in man3/libmorvalo.3 man5/morvalo-network.5; do
    if [ ! -f "$prefix/share/man/$page" ]; then
        check "manual page $page is installed" yes no
    elif command -v mandoc >/dev/null 2>&1; then
        check "manual page $page is lint-clean" "" "$(mandoc -Tlint "$prefix/share/man/$page" 2>&1)"
    fi
done

# Every defined global of the archive is public, and every function the
# header declares is defined.
defined=$(nm -g --defined-only "$archive" | awk 'NF == 3 { print $3 }' | sort)
check "defined globals outside the public prefix" "" "$(printf '%s\n' "$defined" | grep -v '^morvalo_' || true)"
declared=$(grep -o 'morvalo_[a-z_]*(' "$header" | tr -d '(' | sort -u)
check "the header's functions are the archive's globals" "$declared" "$defined"

# The C example through find_package, the C++ example through pkg-config.
quietly "$cmake" -S "$source/examples/hello" -B "$tmp/hello" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags"
quietly "$cmake" --build "$tmp/hello"
pkgflags=$(PKG_CONFIG_PATH=$pcdir pkg-config --cflags --libs morvalo)
# shellcheck disable=SC2086 # the flags are words
quietly "$cxx" -std=c++17 $flags -o "$tmp/countdown" "$source/examples/countdown/countdown.cpp" $pkgflags
# The author's own names, as C and as C++.
# shellcheck disable=SC2086
quietly "$cc" $flags -o "$tmp/own_names_c" "$source/tests/sdk/own_names.c" $pkgflags
# shellcheck disable=SC2086
quietly "$cxx" $flags -x c++ -o "$tmp/own_names_cpp" "$source/tests/sdk/own_names.c" -x none $pkgflags

bin=$prefix/bin
quietly "$bin/morvalo-netsetup" create "$tmp/net" "$tmp/work"
for server in hello/hello countdown own_names_c own_names_cpp; do
    quietly "$bin/morvalo-netsetup" add "$tmp/net" "${server##*/}" "$tmp/$server"
done
key=$(cat "$tmp/net/Key.txt")
cd "$tmp/work"
times='s/^[A-Z][a-z][a-z] [A-Z][a-z][a-z] [0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9] [0-9]\{4\}$/<time>/'
banner=$(printf '\n\t************\n\tMorvalo v3.26E\n\t************\n\nHelp: /?\n--------\n>')
ending=$(printf '>\n[END: Morvalo v3.26E]')

# A wrong key: both servers end without a word, and leave no reply.
out=$(printf 'countdown wrong 2\nhello wrong\n/end\n' | "$bin/morvalo" "$key")
check "servers with a wrong key are silent" "$(printf '%s>>\n[END: Morvalo v3.26E]' "$banner")" "$out"
check "no reply after a wrong key" "" "$(cat "$tmp/net/Return.txt")"

# The right key: C++ counts down, then starts the C server, which starts
# clocker; then the C server on its own.
out=$(printf 'countdown %s 2\nhello %s there\n/end\n' "$key" "$key" | "$bin/morvalo" "$key" | sed "$times")
check "the chain countdown, countdown, hello, clocker" \
    "$(printf '%scountdown: 2\ncountdown: 1\nHello, from countdown! The time, from clocker:\n\n<time>\n\n>Hello, there! The time, from clocker:\n\n<time>\n\n%s' "$banner" "$ending")" \
    "$out"
check "the reply file is empty after the chain" "" "$(cat "$tmp/net/Return.txt")"

# The author's names and the library's stay apart; the reply then starts
# hello with a wrong key, which is silent.
for server in own_names_c own_names_cpp; do
    out=$(printf '%s %s\n/end\n' "$server" "$key" | "$bin/morvalo" "$key")
    check "$server keeps its own names" \
        "$(printf "%sown: the author's path | the author's reply | 42 | 43\nlibrary: %s | %sKey.txt 1 | 0 0\nreply: 0\n%s" "$banner" "$tmp/net/" "$tmp/net/" "$ending")" \
        "$out"
done

stop_if_failed
echo "library for server authors: installed, found by CMake and pkg-config, its examples run as servers"
