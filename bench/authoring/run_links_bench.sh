#!/usr/bin/env bash
# Runs the link and target benchmarks on generated 25 and 50 MiB pages.
# Usage: bench/authoring/run_links_bench.sh [build folder [--runs N]]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${1:-build}
[ $# -gt 0 ] && shift
for b in bench/orvel_generate_page bench/authoring/orvel_links_bench; do
  if [ ! -x "$build_dir/$b" ]; then
    echo "$build_dir/$b is missing: build it first (cmake --build $build_dir --target $(basename "$b"))" >&2
    exit 1
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build_dir/bench/orvel_generate_page" "$work/page25M.htm" 25M
"$build_dir/bench/orvel_generate_page" "$work/page50M.htm" 50M
"$build_dir/bench/authoring/orvel_links_bench" --page25 "$work/page25M.htm" --page50 "$work/page50M.htm" "$@"
