#!/usr/bin/env bash
# Times ghgreport on the largest workspace (49 sub-projects of 999 years,
# after ghgtally): median wall time of several runs (hyperfine when present),
# the sizes of the two report files and peak resident memory. The workspace
# is kept when a folder is given, to look at its page.
# usage: bench/run_ghgreport_bench.sh [RUNS] [DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-10}
# Presets are read from the checkout, wherever the script is started.
(cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target ghgtally ghgreport >/dev/null)
bin=$root/build/release/bin
if [ $# -ge 2 ]; then
  work=$2
  mkdir -p "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/ghg-bench-XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
python3 "$root/bench/generate_workspace.py" "$work"
cd "$work"
"$bin/ghgtally" >/dev/null
"$bin/ghgreport" >/dev/null  # warm up

if command -v hyperfine >/dev/null; then
  hyperfine --warmup 2 --runs "$runs" --export-json times.json "$bin/ghgreport > /dev/null" >/dev/null
  median=$(python3 -c 'import json;print(json.load(open("times.json"))["results"][0]["median"])')
else
  median=$(for _ in $(seq "$runs"); do
    s=$(date +%s%N); "$bin/ghgreport" >/dev/null; e=$(date +%s%N); echo $(( (e - s) ))
  done | sort -n | awk '{a[NR]=$1} END {printf "%.6f\n", a[int((NR+1)/2)]/1e9}')
fi
peak_kb=$(/usr/bin/time -f %M "$bin/ghgreport" 2>&1 >/dev/null | tail -n 1)
echo "median wall time   $(awk -v m="$median" 'BEGIN {printf "%.1f", m * 1000}') ms"
echo "Report/stages.csv  $(awk -v b="$(stat -c %s Report/stages.csv)" 'BEGIN {printf "%.1f", b / 1e6}') MB"
echo "Report/index.html  $(awk -v b="$(stat -c %s Report/index.html)" 'BEGIN {printf "%.1f", b / 1e6}') MB"
echo "peak resident      $(awk -v k="$peak_kb" 'BEGIN {printf "%.1f", k / 1024}') MiB"
