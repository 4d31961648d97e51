#!/bin/sh
# SPDX-License-Identifier: MIT
# The build in folders whose names hold quotes and blanks: the sources
# reached through such a name and the build made in one. The library for
# server authors is built, since its joining step runs commands of the
# build's own; the programs' build has no such step.
# usage: quoted_folder_check.sh SOURCE_DIR CMAKE
set -eu
source=$1
cmake=$2
. "$(dirname "$0")/support/checks.sh"

odd="$tmp/it's here"
mkdir "$odd"
ln -s "$source" "$odd/source's"
if ! "$cmake" -S "$odd/source's" -B "$odd/build's" -DBUILD_TESTING=OFF >"$tmp/build.log" 2>&1 ||
    ! "$cmake" --build "$odd/build's" --target morvalo_sdk >>"$tmp/build.log" 2>&1; then
    tail -n 20 "$tmp/build.log"
    check "the library builds in a folder with quotes in its name" built failed
fi
check "the library's archive is there" yes "$([ -f "$odd/build's/lib/libmorvalo.a" ] && echo yes || echo no)"
stop_if_failed
echo "the library builds in a folder with quotes and blanks in its name"
