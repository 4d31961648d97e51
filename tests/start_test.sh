#!/bin/sh
# SPDX-License-Identifier: MIT
# ./start finds its own folder whatever path it is started by, a path that
# begins with a dash included: its demo network lands beside it, never in
# the caller's folder. A cmake that fails at once stands in for the build,
# so nothing is built here. Then, with a cmake that makes stand-ins of the
# programs, ./start builds only when a file of the tree has changed, and
# says so when it does.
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
# --help is the script's own: its usage, before anything is built.
help=$(cd "$tmp" && PATH="$tmp/bin:$PATH" sh -- -repo/start --help 2>&1) || help="status $?: $help"
case $help in
"usage: ./start "*) ;;
*) echo "FAIL: ./start --help printed: $help"; failures=$((failures + 1)) ;;
esac
if [ -e "$tmp/-repo/demo" ]; then
    echo "FAIL: ./start --help built"; failures=$((failures + 1))
fi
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

# A cmake that notes each call and, as the build, writes a layout tool and
# a browser that only say how they were started.
cat >"$tmp/bin/cmake" <<EOF
#!/bin/sh
echo "\$*" >>"$tmp/cmake-calls"
[ "\$1" = --build ] || exit 0
mkdir -p "\$2/bin"
printf '#!/bin/sh\nif [ "\$1" = create ]; then mkdir -p "\$3" "\$4"; printf KEY >"\$3/Key.txt"; fi\n' >"\$2/bin/morvalo-netsetup"
printf '#!/bin/sh\necho "browser \$*"\n' >"\$2/bin/morvalo"
chmod 755 "\$2/bin/morvalo-netsetup" "\$2/bin/morvalo"
EOF
rm -rf "$tmp/-repo/demo"
# start_with WHAT BUILDS: runs ./start, which must reach the browser and
# build (yes) or not (no), saying so exactly when it does.
start_with() {
    rm -f "$tmp/cmake-calls"
    out=$(cd "$tmp" && PATH="$tmp/bin:$PATH" sh -- -repo/start 2>&1) || {
        echo "FAIL: $1: ./start failed: $out"; failures=$((failures + 1)); return; }
    case $out in
    *"browser KEY /setf go --key KEY"*) ;;
    *) echo "FAIL: $1: the browser was not started: $out"; failures=$((failures + 1)) ;;
    esac
    said=no
    case $out in *"start: building"*) said=yes ;; esac
    called=no
    [ -s "$tmp/cmake-calls" ] && called=yes
    if [ "$said" != "$2" ] || [ "$called" != "$2" ]; then
        echo "FAIL: $1: a build expected: $2, said: $said, cmake called: $called"; failures=$((failures + 1))
    fi
}
start_with "a first start" yes
start_with "nothing changed" no
sleep 1
touch "$tmp/-repo/start"
start_with "a file changed" yes
start_with "nothing changed again" no
rm "$tmp/-repo/demo/build/bin/morvalo"
start_with "the browser gone from the build" yes
[ "$failures" -eq 0 ] && echo "start finds its own folder and builds only when a file has changed"
