#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the recovery benchmark on a 50 MiB page and a 1 GB log and, when an older
# build of the program is given, sets its start-up and opening beside this
# build's under Xvfb.
# Usage: bench/recovery/run_recovery_bench.sh [build folder] [older orvel program]
#   MINUTE=60 (seconds of typing), RUNS=5, KEYS=200, GIGABYTE=1000m (the log's size; 0 leaves it out)
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${1:-build}
before=${2:-}
for b in bench/orvel_generate_page bench/orvel_generate_log bench/recovery/orvel_recovery_bench bin/orvel; do
  if [ ! -x "$build_dir/$b" ]; then
    echo "$build_dir/$b is missing: build it first (cmake --build $build_dir --target $(basename "$b"))" >&2
    exit 1
  fi
done
work=$(mktemp -d /tmp/orvel-recovery-bench.XXXXXX)
chmod 700 "$work"
trap 'rm -rf "$work"' EXIT
"$build_dir/bench/orvel_generate_page" "$work/page50M.htm" 50M
"$build_dir/bench/orvel_generate_page" "$work/page10M.htm" 10M
gigabyte=()
if [ "${GIGABYTE:-1000m}" != 0 ]; then
  # The log and the records' folder on one file system, as a home folder holds both.
  "$build_dir/bench/orvel_generate_log" "$work/log.txt" "${GIGABYTE:-1000m}"
  gigabyte=(--gigabyte "$work/log.txt")
fi
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work "$build_dir/bench/recovery/orvel_recovery_bench" \
  --page "$work/page50M.htm" --scratch "$work/scratch" --keys "${KEYS:-200}" --runs "${RUNS:-5}" \
  --minute "${MINUTE:-60}" "${gigabyte[@]}" 2> "$work/bench.log"
if [ -n "$before" ]; then
  /usr/bin/python3 bench/recovery/open_compare.py --before "$before" --after "$build_dir/bin/orvel" \
    --page10 "$work/page10M.htm" --page50 "$work/page50M.htm" --runs "${RUNS:-5}" --startup-runs 9 \
    2> "$work/open.log"
fi
