#!/usr/bin/env bash
# Times ghgtally on the largest workspace: median wall time of several runs
# (hyperfine when present), bytes written per second and peak resident memory.
# usage: bench/run_ghgtally_bench.sh [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-10}
# Presets are read from the checkout, wherever the script is started.
(cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target ghgtally >/dev/null)
bin=$root/build/release/bin/ghgtally
work=$(mktemp -d "${TMPDIR:-/tmp}/ghg-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
python3 "$root/bench/generate_workspace.py" "$work"
cd "$work"
"$bin" > console.txt  # warm up, and the sizes of what a run writes
console_bytes=$(stat -c %s console.txt)
stage_bytes=$(cat Production/totl_* Production/upst_* Production/mdst_* Production/dnst_* | wc -c)

if command -v hyperfine >/dev/null; then
  hyperfine --warmup 2 --runs "$runs" --export-json times.json "$bin > console.txt" >/dev/null
  median=$(python3 -c 'import json;print(json.load(open("times.json"))["results"][0]["median"])')
else
  median=$(for _ in $(seq "$runs"); do
    s=$(date +%s%N); "$bin" > console.txt; e=$(date +%s%N); echo $(( (e - s) ))
  done | sort -n | awk '{a[NR]=$1} END {printf "%.6f\n", a[int((NR+1)/2)]/1e9}')
fi
peak_kb=$(/usr/bin/time -f %M "$bin" 2>&1 >/dev/null | tail -n 1)
python3 - "$median" "$console_bytes" "$stage_bytes" "$peak_kb" <<'PY'
import sys
median, console, stage, peak = float(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
total = console + stage
print(f"median wall time   {median * 1000:.1f} ms")
print(f"console output     {console / 1e6:.1f} MB")
print(f"stage records      {stage / 1e6:.1f} MB")
print(f"written per second {total / median / 1e6:.0f} MB/s")
print(f"peak resident      {peak / 1024:.1f} MiB")
PY
