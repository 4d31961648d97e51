#!/bin/bash
# SPDX-License-Identifier: MIT
# Runs every fuzz target for longer, by hand: fuzz/run_long.sh [seconds per
# target, default 1800] [parallel jobs per target, default 1]. The grown
# corpus stays in build-fuzz/corpus/ and is the start of the next run.
set -euo pipefail
cd "$(dirname "$0")/.."
exec bash fuzz/run.sh "${1:-1800}" "${2:-1}"
