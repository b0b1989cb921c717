#!/usr/bin/env bash
# Times ghguncertainty: draws per second on the example workspace and on the
# largest workspace the control files allow (49 sub-projects x 999 years,
# 99-row tables), at 1 thread and at every core; the parallel efficiency;
# and the peak resident memory at 10 000 draws on the largest workspace.
# usage: bench/run_ghguncertainty_bench.sh [DRAWS_ONE_THREAD] [DRAWS_ALL_CORES]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
draws_one=${1:-200}
draws_all=${2:-1000}
cores=$(nproc)
# Presets are read from the checkout, wherever the script is started.
(cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target ghguncertainty >/dev/null)
bin=$root/build/release/bin/ghguncertainty
work=$(mktemp -d "${TMPDIR:-/tmp}/ghg-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

cp -R "$root/examples/workspace" "$work/example"
python3 "$root/bench/generate_workspace.py" "$work/largest"
"$bin" --template > "$work/largest/Processing/uncertainty.txt"

# Wall seconds of one run.
seconds() {
  local s e
  s=$(date +%s%N)
  "$bin" "$@" >/dev/null
  e=$(date +%s%N)
  echo $(( e - s )) | awk '{printf "%.3f\n", $1 / 1e9}'
}

report() {  # NAME DIR DRAWS_ONE DRAWS_ALL
  local one all
  one=$(seconds "$2" --draws "$3" --threads 1)
  all=$(seconds "$2" --draws "$4" --threads "$cores")
  python3 - "$1" "$3" "$one" "$4" "$all" "$cores" <<'PY'
import sys
name, d1, t1, da, ta, cores = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5]), int(sys.argv[6])
r1, ra = d1 / t1, da / ta
print(f"{name:8s} 1 thread: {r1:9.1f} draws/s ({d1} in {t1:.2f} s)   {cores} threads: {ra:9.1f} draws/s "
      f"({da} in {ta:.2f} s)   parallel efficiency {ra / r1 / cores * 100:.0f} %")
PY
}

report example "$work/example" 20000 100000
report largest "$work/largest" "$draws_one" "$draws_all"
peak_kb=$(/usr/bin/time -f %M "$bin" "$work/largest" --draws 10000 --threads "$cores" 2>&1 >/dev/null | tail -n 1)
echo "largest  peak resident at 10000 draws, $cores threads: $(( peak_kb / 1024 )) MiB"
