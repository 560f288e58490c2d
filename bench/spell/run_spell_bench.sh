#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the spell checker's benchmarks and sets the lookup rate, and the words a pass over the GPL stops at,
# against Debian's hunspell on the same texts.
# Usage: bench/spell/run_spell_bench.sh [build folder]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${1:-build}
bench_dir="$build_dir/bench/spell"
list=/usr/share/hunspell/en_US.dic

for b in orvel_spell_load_bench orvel_spell_bench orvel_spell_pass_bench; do
  if [ ! -x "$bench_dir/$b" ]; then
    echo "$bench_dir/$b is missing: build the benchmarks first (ninja -C $build_dir $b)" >&2
    exit 1
  fi
done

# The comparison needs Debian's hunspell program.
if ! command -v hunspell >/dev/null 2>&1; then
  echo "Installing hunspell for the comparison"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends hunspell >/dev/null || {
    "${sudo_cmd[@]}" apt-get update -q >/dev/null
    "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends hunspell >/dev/null
  }
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 1 MiB of English prose: the licence texts every Debian system carries, repeated.
text="$work/english.txt"
: > "$text"
while [ "$(stat -c %s "$text")" -lt 1048576 ]; do
  cat /usr/share/common-licenses/* >> "$text"
done
head -c 1048576 "$text" > "$work/t" && mv "$work/t" "$text"

echo "== Loading the word lists =="
QT_QPA_PLATFORM=offscreen "$bench_dir/orvel_spell_load_bench" "$list"
echo
echo "== Hostile dictionaries (each load in a process of its own) =="
QT_QPA_PLATFORM=offscreen "$bench_dir/orvel_spell_load_bench" --hostile
echo "hunspell -l on one word with the same dictionaries:"
mkdir "$work/hostile"
QT_QPA_PLATFORM=offscreen "$bench_dir/orvel_spell_load_bench" --write-hostile="$work/hostile" >"$work/hostile.txt"
/usr/bin/python3 - "$work/hostile" "$work/hostile.txt" <<'PY'
import os, resource, subprocess, sys, time

folder, listing = sys.argv[1], sys.argv[2]
for line in open(listing):
    name, label = line.rstrip("\n").split(": ", 1)
    # Each run in a child of its own, so that its peak memory is its own.
    child = ("import resource, subprocess, sys, time\n"
             "t = time.perf_counter()\n"
             "subprocess.run(['hunspell', '-d', sys.argv[1], '-l'], input=b'walk\\n', stdout=subprocess.DEVNULL)\n"
             "print(time.perf_counter() - t, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n")
    out = subprocess.run([sys.executable, "-c", child, os.path.join(folder, name)], capture_output=True, text=True)
    seconds, kb = out.stdout.split()
    print(f"  {label:46} {float(seconds):6.2f} s, {int(kb) / 1024:6.1f} MB resident at most")
PY
rm -rf "$work/hostile"
echo
echo "== Lookups and suggestions (Google Benchmark) =="
QT_QPA_PLATFORM=offscreen "$bench_dir/orvel_spell_bench" --text="$text" --list="$list" \
  --benchmark_out="$work/spell.json" --benchmark_out_format=json --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true
echo
echo "== Against hunspell -l on the same text =="
/usr/bin/python3 - "$work/spell.json" "$text" <<'PY'
import json, statistics, subprocess, sys, time

results, text = sys.argv[1], sys.argv[2]
data = json.load(open(results))
def median(name, key):
    for b in data["benchmarks"]:
        if b["name"] == name + "_median":
            return b[key]
    raise SystemExit("no result for " + name)
words = median("BM_ScanAndContainsWord", "words_in_text")
ours = median("BM_ScanAndContainsWord", "words_per_s")
lookup_only = median("BM_ContainsWordOnly", "words_per_s")

def run(path, times=7):
    spent = []
    for _ in range(times):
        with open(path, "rb") as f:
            t0 = time.perf_counter()
            subprocess.run(["hunspell", "-d", "en_US", "-l"], stdin=f, stdout=subprocess.DEVNULL, check=True)
            spent.append(time.perf_counter() - t0)
    return statistics.median(spent)

with_text = run(text)
empty = run("/dev/null")
theirs = words / (with_text - empty)
print(f"  {'words in the text (findWordEdge)':36} {words:14.0f}")
print(f"  {'hunspell -l on the text':36} {with_text * 1000:11.1f} ms")
print(f"  {'hunspell -l on empty input':36} {empty * 1000:11.1f} ms")
print(f"  {'hunspell rate':36} {theirs:14.0f} words/s")
print(f"  {'Orvel scan + containsWord':36} {ours:14.0f} words/s")
print(f"  {'Orvel containsWord alone':36} {lookup_only:14.0f} words/s")
print(f"  {'ratio (scan + lookup / hunspell)':36} {ours / theirs:14.1f} x   (target: at least 5 x)")
PY

echo
echo "== Words a spell pass over the GPL stops at, against hunspell -l =="
gpl=/usr/share/common-licenses/GPL-3
# The same list without its affix file, to show what the affix rules add.
cp "$list" "$work/stems-only.dic"
"$bench_dir/orvel_spell_pass_bench" "$gpl" "$list" "$work/stems-only.dic" /usr/share/dict/american-english
theirs=$(hunspell -d "${list%.dic}" -l < "$gpl" | sort -u)
echo "hunspell -l with ${list%.dic}: $(printf '%s\n' "$theirs" | grep -c .) distinct words:"
printf '%s\n' "$theirs" | tr '\n' ' ' | fold -s -w 100 | sed 's/^/  /'
echo
