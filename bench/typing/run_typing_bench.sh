#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the 50 MiB page and the 20 MiB one-line page in a scratch folder and times the typing rules on them.
#
#   bench/typing/run_typing_bench.sh [BUILD_DIR] [Google Benchmark options]
set -eu
BUILD=${1:-build}
[ $# -gt 0 ] && shift
SCRATCH=$(mktemp -d /tmp/orvel-typing-bench.XXXXXX)
trap 'rm -rf "$SCRATCH"' EXIT
cmake --build "$BUILD" --target orvel_generate_page orvel_typing_bench > "$SCRATCH/build.log" 2>&1 ||
    { tail -30 "$SCRATCH/build.log"; exit 1; }
"$BUILD/bench/orvel_generate_page" "$SCRATCH/p50.htm" 50M
"$BUILD/bench/orvel_generate_page" "$SCRATCH/p20.htm" 20M
# The same 20 MiB page minified: every CR LF a blank.
/usr/bin/python3 -c "import sys; d=open(sys.argv[1],'rb').read(); open(sys.argv[2],'wb').write(d.replace(b'\r\n', b' '))" \
    "$SCRATCH/p20.htm" "$SCRATCH/p20one.htm"
"$BUILD/bench/typing/orvel_typing_bench" --page50 "$SCRATCH/p50.htm" --oneline "$SCRATCH/p20one.htm" "$@"
