#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every benchmark and prints one summary with the targets.
#
#   bench/run.sh            (as root, or with the packages below already installed)
#
# Environment: ORVEL_BUILD_DIR (default: build beside bench/), BENCH_CMAKE_ARGS (extra
# configure options, e.g. -DORVEL_BUILD_TESTS=OFF with a build folder of its own), BENCH_RUNS (opening
# runs per page, default 3), BENCH_KEEP=1 keeps the scratch folder with the pages,
# the logs and the window images.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${ORVEL_BUILD_DIR:-$ROOT/build}
RUNS=${BENCH_RUNS:-3}
PY=/usr/bin/python3   # Debian's Python, for python3-xlib

SCRATCH=$(mktemp -d /tmp/orvel-bench.XXXXXX)
cleanup() { [ "${BENCH_KEEP:-0}" = 1 ] && echo "scratch folder kept: $SCRATCH" || rm -rf "$SCRATCH"; }
trap cleanup EXIT

step() { printf '\n== %s\n' "$*"; }

step "packages"
packages=(cmake g++ xvfb xdotool x11-utils featherpad python3-xlib imagemagick libbenchmark-dev
          qt6-base-dev)
if [ -f "$BUILD/CMakeCache.txt" ] && grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja' "$BUILD/CMakeCache.txt"; then
    packages+=(ninja-build)
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
else
    echo "all present"
fi

step "build"
# Only what the benchmarks run, so that work in progress elsewhere in the tree
# does not stop them.
# shellcheck disable=SC2086  # the extra options are meant to split
cmake -S "$ROOT" -B "$BUILD" ${BENCH_CMAKE_ARGS:-} > "$SCRATCH/cmake.log" 2>&1 || { cat "$SCRATCH/cmake.log"; exit 1; }
cmake --build "$BUILD" -j"$(nproc)" --target orvel orvel_generate_page orvel_colouring_bench \
    > "$SCRATCH/build.log" 2>&1 || { tail -50 "$SCRATCH/build.log"; exit 1; }
echo "built in $BUILD"

step "pages"
for size in 1M 10M 20M 50M 200M; do
    "$BUILD/bench/orvel_generate_page" "$SCRATCH/page$size.htm" "$size"
done
# The 50 MiB page again, written in windows-1252 as a page made before UTF-8.
"$BUILD/bench/orvel_generate_page" "$SCRATCH/page50M-1252.htm" 50M windows-1252
# The 20 MiB page minified into one line.
"$PY" -c "import sys; d=open(sys.argv[1],'rb').read(); open(sys.argv[2],'wb').write(d.replace(b'\r\n', b' '))" \
    "$SCRATCH/page20M.htm" "$SCRATCH/page20Mone.htm"
ls -l "$SCRATCH"/page*.htm | awk '{print "  " $5, $NF}'

RESULTS=$SCRATCH/results.txt
: > "$RESULTS"

step "colouring (offscreen)"
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$SCRATCH timeout 600 \
    "$BUILD/bench/orvel_colouring_bench" --large "$SCRATCH/page50M.htm" --small "$SCRATCH/page1M.htm" \
    --single "$SCRATCH/page50M-1252.htm" --oneline "$SCRATCH/page20Mone.htm" --runs 5 --keys 20 \
    --results "$RESULTS" 2> "$SCRATCH/colouring.log"

step "opening and start-up (Xvfb, featherpad beside)"
mkdir -p "$SCRATCH/frames"
timeout 600 "$PY" "$ROOT/bench/open_bench.py" --orvel "$BUILD/bin/orvel" \
    --page10 "$SCRATCH/page10M.htm" --page50 "$SCRATCH/page50M.htm" --page50-single "$SCRATCH/page50M-1252.htm" \
    --runs "$RUNS" --startup-runs 7 --results "$RESULTS" --frames "$SCRATCH/frames" 2> "$SCRATCH/open.log" \
    || { cat "$SCRATCH/open.log"; exit 1; }

step "the large page: jumps, PageDown, background colouring, 200 MiB (Xvfb)"
timeout 900 "$PY" "$ROOT/bench/large_page_bench.py" --orvel "$BUILD/bin/orvel" \
    --page50 "$SCRATCH/page50M.htm" --page200 "$SCRATCH/page200M.htm" \
    --runs "$RUNS" --results "$RESULTS" --frames "$SCRATCH/frames" 2> "$SCRATCH/large.log" \
    || { cat "$SCRATCH/large.log"; exit 1; }

"$PY" "$ROOT/bench/summarise.py" "$RESULTS"
