#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes a 100 KiB page in a scratch folder and times, from outside under Xvfb, a save to the preview showing it.
#
#   bench/site/run_live_preview_bench.sh [BUILD_DIR] [live_preview_bench.py options]
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${1:-build}
[ $# -gt 0 ] && shift
SCRATCH=$(mktemp -d /tmp/orvel-live-bench.XXXXXX)
trap 'rm -rf "$SCRATCH"' EXIT
cmake --build "$BUILD" --target orvel orvel_generate_page > "$SCRATCH/build.log" 2>&1 ||
    { tail -30 "$SCRATCH/build.log"; exit 1; }
"$BUILD/bench/orvel_generate_page" "$SCRATCH/p100k.htm" 100K
/usr/bin/python3 "$ROOT/bench/site/live_preview_bench.py" --orvel "$BUILD/bin/orvel" --page "$SCRATCH/p100k.htm" "$@"
