#!/bin/sh
# SPDX-License-Identifier: MIT
# The Windows release ZIP: made by CPack from the Windows build, unpacked
# into a temporary folder, and its programs run there under Wine: the
# layout tool lays out a network, and the browser reaches clocker in it
# through the gateway.
# usage: zip_check.sh WINDOWS_BUILD_DIR
# The programs to look for are those the build lists in
# WINDOWS_BUILD_DIR/network_programs.txt.
set -eu
build=$1
wine=/usr/lib/wine/wine64
. "$(dirname "$0")/../support/checks.sh"

export WINEPREFIX="$tmp/prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The Wine server of this prefix goes too, before the folder.
finish() {
    /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
    rm -rf "$tmp"
}
trap finish EXIT

(cd "$build" && cpack -G ZIP -B "$tmp/package") >"$tmp/cpack.log" 2>&1 || {
    cat "$tmp/cpack.log"
    exit 1
}
zip=$(ls "$tmp"/package/*.zip)
# CMake unpacks a ZIP itself; no unzip program is needed.
mkdir "$tmp/unpacked"
(cd "$tmp/unpacked" && cmake -E tar xf "$zip")
top=$(ls -d "$tmp"/unpacked/*/)
bin=${top}bin

# The build lists the programs a user runs, one a line.
programs=$(cat "$build/network_programs.txt")
[ -n "$programs" ] || check "the build lists its programs" yes no
for program in $programs; do
    [ -f "$bin/$program.exe" ] || check "$program.exe is in the ZIP" yes no
    [ -f "${top}doc/$program.1.html" ] || [ -f "${top}doc/$program.1.txt" ] \
        || check "the manual page of $program is in the ZIP" yes no
done
for file in LICENSE.txt README-windows.txt; do
    [ -s "$top$file" ] || check "$file is in the ZIP" yes no
done

"$wine" wineboot -i >/dev/null 2>&1
# Wine's console writes CR LF for each line feed.
plain() { tr -d '\r'; }

net="Z:$tmp/net"
work="Z:$tmp/work"
windowsNet=$(printf '%s\\' "$net" | tr / '\\')
out=$("$wine" "$bin/morvalo-netsetup.exe" create "$net" "$work" 2>"$tmp/setup.err" | plain) || {
    cat "$tmp/setup.err"
    exit 1
}
check "the layout tool lays out a network" \
    "$(printf 'network laid out in %s\nsetting file C:/NetworkSetting.txt\naccess key in %sKey.txt' "$windowsNet" "$windowsNet")" \
    "$out"
check "the setting file names the network" "$windowsNet" "$(cat "$WINEPREFIX/drive_c/NetworkSetting.txt")"
key=$(cat "$tmp/net/Key.txt")

times='s/^[A-Z][a-z][a-z] [A-Z][a-z][a-z] [0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9] [0-9]\{4\}$/<time>/'
out=$(cd "$tmp/work" && printf 'clocker %s\r\n/end\r\n' "$key" | "$wine" "$bin/morvalo.exe" "$key" | plain | sed "$times")
check "the browser reaches clocker through go" \
    "$(printf '\n\t************\n\tMorvalo v3.26E\n\t************\n\nHelp: /?\n--------\n>\n<time>\n\n>\n[END: Morvalo v3.26E]')" \
    "$out"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) of the Windows ZIP failed"
    exit 1
fi
echo "Windows ZIP $(basename "$zip"): the layout tool and the browser run from it"
