# SPDX-License-Identifier: MIT
# Sourced by the shell checks of tests/: a temporary folder $tmp that goes
# at exit, check, which compares and counts a failure in $failures, and
# stop_if_failed, which ends the script with status 1 after any failure.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

check() { # what, expected, actual
    if [ "$2" != "$3" ]; then
        printf 'FAIL: %s\n--- expected\n%s\n--- got\n%s\n' "$1" "$2" "$3"
        failures=$((failures + 1))
    fi
}

stop_if_failed() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed"
        exit 1
    fi
}
