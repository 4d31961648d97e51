#!/bin/sh
# SPDX-License-Identifier: MIT
# ./start finds its own folder whatever path it is started by, a path that
# begins with a dash included: its demo network lands beside it, never in
# the caller's folder. A cmake that fails at once stands in for the build,
# so nothing is built here.
# usage: start_test.sh SOURCE_DIR
set -eu
source_dir=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/-repo" "$tmp/bin"
cp "$source_dir/start" "$tmp/-repo/start"
printf '#!/bin/sh\nexit 1\n' >"$tmp/bin/cmake"
chmod 755 "$tmp/bin/cmake"

failures=0
for how in "sh -- -repo/start" "./-repo/start"; do
    rm -rf "$tmp/demo" "$tmp/-repo/demo"
    (cd "$tmp" && PATH="$tmp/bin:$PATH" $how >/dev/null 2>&1) && status=0 || status=$?
    if [ "$status" -ne 1 ]; then
        echo "FAIL: $how: status $status, not the failed build's 1"; failures=$((failures + 1))
    fi
    if [ -e "$tmp/demo" ]; then
        echo "FAIL: $how left demo/ in the caller's folder"; failures=$((failures + 1))
    fi
    if [ ! -f "$tmp/-repo/demo/build.log" ]; then
        echo "FAIL: $how did not build beside the script"; failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] && echo "start finds its own folder"
