#!/bin/sh
# SPDX-License-Identifier: MIT
# The Debian packages: morvalo (the programs) and libmorvalo-dev (what
# server authors build with), made by CPack from the build, each checked by
# lintian (no error and no warning may be left; the one override the
# programs' package carries says why), every manual page in them checked by
# mandoc and groff, then unpacked into a temporary root, and every program
# run from there on a network that the packaged layout tool lays out.
# usage: package_check.sh BUILD_DIR CPACK
# The programs to look for are those the build lists in
# BUILD_DIR/network_programs.txt.
# Exit status 77 (a skipped test for CTest) when every check passed but
# lintian was not there to run.
set -eu
build=$1
cpack=$2
. "$(dirname "$0")/support/checks.sh"

(cd "$build" && "$cpack" -G DEB -B "$tmp/package") >"$tmp/cpack.log" 2>&1 || {
    cat "$tmp/cpack.log"
    exit 1
}
deb=$(ls "$tmp"/package/morvalo_*.deb)
dev=$(ls "$tmp"/package/libmorvalo-dev_*.deb)
check "two packages, and no other" "2" "$(ls "$tmp"/package/*.deb | wc -l | tr -d ' ')"
dpkg-deb -x "$deb" "$tmp/root"
dpkg-deb -x "$dev" "$tmp/devroot"
bin=$tmp/root/usr/bin

lintian_missing=no
if command -v lintian >/dev/null 2>&1; then
    for package in "$deb" "$dev"; do
        # lintian warns on stderr when it runs as root; that is no finding.
        lintian --fail-on error,warning "$package" >"$tmp/lintian.log" 2>/dev/null || true
        check "lintian: no errors or warnings in $(basename "$package")" "" \
            "$(grep -E '^[EW]: ' "$tmp/lintian.log" || true)"
    done
    # No override beyond the one of the programs' package.
    check "libmorvalo-dev carries no lintian override" "" \
        "$(find "$tmp/devroot" -path '*lintian/overrides*' -type f)"
else
    lintian_missing=yes
fi

# The library's package needs the programs of its own version.
check "libmorvalo-dev depends on morvalo of its version" "morvalo (= $(dpkg-deb -f "$deb" Version))" \
    "$(dpkg-deb -f "$dev" Depends)"

# A native package's changelog names the package's own version first.
version=$(dpkg-deb -f "$deb" Version)
check "changelog names version $version first" "morvalo ($version)" \
    "$(gzip -dc "$tmp/root/usr/share/doc/morvalo/changelog.gz" | sed -n '1s/).*/)/p')"

# The build lists the programs a user runs, one a line.
programs=$(cat "$build/network_programs.txt")
[ -n "$programs" ] || check "the build lists its programs" yes no
for program in $programs; do
    [ -x "$bin/$program" ] || check "$program is installed" yes no
    [ -f "$tmp/root/usr/share/man/man1/$program.1.gz" ] || check "manual page of $program" yes no
done

# Every manual page of every section, whichever part of the tree installs it.
pages=$(find "$tmp/root/usr/share/man" "$tmp/devroot/usr/share/man" -type f | sort)
for page in $pages; do
    name=${page#"$tmp/"}
    case $page in
    *.gz) ;;
    *) check "$name is compressed" yes no; continue ;;
    esac
    if command -v mandoc >/dev/null 2>&1; then
        check "$name: mandoc -Tlint finds nothing" "" "$(mandoc -Tlint "$page" 2>&1 | sed "s|$tmp/||")"
    fi
    if command -v groff >/dev/null 2>&1; then
        check "$name renders without warnings" "" \
            "$(gzip -dc "$page" | groff -man -Tutf8 -ww 2>&1 >/dev/null)"
    fi
done

# The library for server authors (tests/sdk_check.sh builds and runs
# servers against it), in its own package; the network's files are the
# programs'.
for file in include/morvalo/morvalo.h 'lib/*/libmorvalo.a' 'lib/*/cmake/Morvalo/MorvaloConfig.cmake' \
            'lib/*/pkgconfig/morvalo.pc' share/man/man3/libmorvalo.3.gz share/doc/libmorvalo-dev/copyright; do
    # shellcheck disable=SC2086 # the pattern names the architecture's folder
    [ -f "$(echo $tmp/devroot/usr/$file)" ] || check "libmorvalo-dev holds $file" yes no
done
for file in share/man/man5/morvalo-network.5.gz share/bash-completion/completions/morvalo-netsetup; do
    [ -f "$tmp/root/usr/$file" ] || check "morvalo holds $file" yes no
done
check "morvalo holds nothing of the library" "" \
    "$(find "$tmp/root/usr" -name 'libmorvalo*' -o -name morvalo.h -o -name morvalo.pc)"

"$bin/morvalo-netsetup" create "$tmp/net" "$tmp/work" >"$tmp/setup.log" 2>&1 || {
    cat "$tmp/setup.log"
    exit 1
}
key=$(cat "$tmp/net/Key.txt")
check "the layout tool tells the package's version" "morvalo-netsetup $(dpkg-deb -f "$deb" Version)" \
    "$("$bin/morvalo-netsetup" --version)"
printf 'not a program\n' >"$tmp/notes.txt"
status=0
"$bin/morvalo-netsetup" add "$tmp/net" notes "$tmp/notes.txt" 2>/dev/null || status=$?
check "the layout tool refuses to add a file that is not executable" "1 no" \
    "$status $([ -e "$tmp/net/notes" ] && echo yes || echo no)"
# Bash completes the servers of a network after remove.
if command -v bash >/dev/null 2>&1; then
    check "bash completes the servers after remove" "argecho clocker go" "$(bash -c '
        . "$1/usr/share/bash-completion/completions/morvalo-netsetup"
        COMP_WORDS=(morvalo-netsetup remove "$2" "")
        COMP_CWORD=3
        _morvalo_netsetup
        echo "${COMPREPLY[*]}"' sh "$tmp/root" "$tmp/net" | tr '\n' ' ' | sed 's/ $//')"
fi
cd "$tmp/work"
times='s/^[A-Z][a-z][a-z] [A-Z][a-z][a-z] [0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9] [0-9]\{4\}$/<time>/'
nl='
'

out=$(printf 'clocker %s\nargecho %s "a b"\n\n/end\n' "$key" "$key" | "$bin/morvalo" "$key" | sed "$times")
check "morvalo with the gateway, clocker and argecho" "$(printf '\n\t************\n\tMorvalo v3.26E\n\t************\n\nHelp: /?\n--------\n>\n<time>\n\n>%s\na b\n>\n[END: Morvalo v3.26E]' "$tmp/net/argecho/argecho.exe")" "$out"

for release in 3.25E 2.00E; do
    version=$(printf '>\tMorvalo v%s' "$release")
    out=$(printf '/ver\n/end\n' | "$bin/morvalo-$release" | grep -x "$version" || true)
    check "morvalo-$release answers /ver" "$version" "$out"
done

out=$(printf 'clocker\n%s\n\n' "$key" | "$bin/runprobe" | sed "$times")
check "runprobe" "${nl}Ombrel v0.1 (test version)${nl}Input server name: ${nl}Input your parametrs: ${nl}Run server:${nl}${nl}<time>${nl}${nl}${nl}Ombrel result:0" "$out"

stop_if_failed
echo "package $(basename "$deb"): every program runs from it"
if [ "$lintian_missing" = yes ]; then
    echo "lintian SKIPPED: it is not installed (Debian package lintian)"
    exit 77
fi
echo "lintian: no errors or warnings"
