#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the link and target benchmarks on generated 25 and 50 MiB pages, and the opening of those pages.
# Usage: bench/authoring/run_links_bench.sh [build folder [--runs N]]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${1:-build}
[ $# -gt 0 ] && shift
for b in bench/orvel_generate_page bench/authoring/orvel_links_bench bench/authoring/orvel_links_gui_bench; do
  if [ ! -x "$build_dir/$b" ]; then
    echo "$build_dir/$b is missing: build it first (cmake --build $build_dir --target $(basename "$b"))" >&2
    exit 1
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build_dir/bench/orvel_generate_page" "$work/page25M.htm" 25M
"$build_dir/bench/orvel_generate_page" "$work/page50M.htm" 50M
echo "== The scan, the target search and forgetting names =="
"$build_dir/bench/authoring/orvel_links_bench" --page25 "$work/page25M.htm" --page50 "$work/page50M.htm" \
    --save "$work" "$@"
echo
echo "== In the running editor, offscreen =="
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work "$build_dir/bench/authoring/orvel_links_gui_bench" \
    --names "$work/names10M.htm" --page50 "$work/page50M.htm" "$@" 2>/dev/null
echo
echo "== Opening the same pages, as bench/open_bench.py measures it (Xvfb) =="
if command -v Xvfb >/dev/null && /usr/bin/python3 -c "import Xlib" 2>/dev/null && [ -x "$build_dir/bin/orvel" ]; then
  /usr/bin/python3 bench/authoring/open_times.py --orvel "$build_dir/bin/orvel" \
      "$work/names10M.htm" "$work/page50M.htm" 2>/dev/null
else
  echo "skipped: needs Xvfb, Debian's python3-xlib and a built $build_dir/bin/orvel"
fi
