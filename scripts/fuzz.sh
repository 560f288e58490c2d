#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzzers with clang's libFuzzer into build-fuzz/ and runs each for a
# while (seconds as the first argument, 60 by default).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
need=(clang libclang-rt-14-dev)
missing=()
for p in "${need[@]}"; do dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=(); [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
seconds=${1:-60}
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DORVEL_FUZZ=ON \
  -DORVEL_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz --target style_place_fuzzer record_fuzzer
mkdir -p build-fuzz/corpus/style_place build-fuzz/corpus/record
build-fuzz/bin/style_place_fuzzer -max_total_time="$seconds" -max_len=512 build-fuzz/corpus/style_place
build-fuzz/bin/record_fuzzer -max_total_time="$seconds" -max_len=4096 build-fuzz/corpus/record
