#!/usr/bin/env bash
# Times ghguncertainty: draws per second on the example workspace and on the
# largest workspace the control files allow (49 sub-projects x 999 years,
# 99-row tables), at 1 thread and at every core; the machine's ceiling (one
# one-thread run per core, all at once) and the share of it that one run on
# every core reaches; the cycles one thread spends on a sub-project-year
# (from the draws' own time, the run less a run of one draw, and the clock
# measured here) and, where valgrind is installed, the instructions (two runs
# on three sub-projects, 8 draws less 4); and the peak resident memory at
# 10 000 draws on the largest workspace.
#
# usage: bench/run_ghguncertainty_bench.sh [DRAWS_ONE_THREAD] [DRAWS_ALL_CORES] [BASE_BINARY] [REPEATS]
#
# With BASE_BINARY (ghguncertainty built from another commit, say in a
# worktree outside this tree: git worktree add ../base COMMIT, then its
# `programs` preset), every figure is taken for both binaries in the same
# run, one after the other, and their ratios printed: on a shared machine a
# ratio holds where a time does not. Each time is the best of REPEATS runs
# (default 3), the binaries taking turns.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
draws_one=${1:-200}
draws_all=${2:-1000}
base=${3:-}
repeats=${4:-3}
cores=$(nproc)
# Presets are read from the checkout, wherever the script is started.
(cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target ghguncertainty >/dev/null)
bin=$root/build/release/bin/ghguncertainty
work=$(mktemp -d "${TMPDIR:-/tmp}/ghg-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

cp -R "$root/examples/workspace" "$work/example"
python3 "$root/bench/generate_workspace.py" "$work/largest"
python3 "$root/bench/generate_workspace.py" "$work/three" --subprojects 3
"$bin" --template > "$work/largest/Processing/uncertainty.txt"
cp "$work/largest/Processing/uncertainty.txt" "$work/three/Processing/"

# The clock: a chain of dependent additions runs one a cycle.
cat > "$work/clock.cpp" <<'CPP'
#include <chrono>
#include <cstdio>
int main() {
  const long n = 400000000;
  unsigned long x = 0;
  const auto s = std::chrono::steady_clock::now();
  for (long i = 0; i < n; ++i) asm volatile("add $1, %0" : "+r"(x));
  const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - s).count();
  std::printf("%.3f\n", n / t / 1e9);
}
CPP
c++ -O1 -o "$work/clock" "$work/clock.cpp"

# Wall seconds of one run of binary $1 with the rest as arguments.
seconds() {
  local b=$1 s e
  shift
  s=$(date +%s%N)
  # Its warnings (draws too few to be stable) are no figure; a failure is shown.
  "$b" "$@" >/dev/null 2>"$work/stderr" || { cat "$work/stderr" >&2; return 1; }
  e=$(date +%s%N)
  echo $(( e - s )) | awk '{printf "%.3f\n", $1 / 1e9}'
}

# Wall seconds of $cores one-thread runs of $1 started together, each in its own copy.
ceiling_seconds() {
  local b=$1 draws=$2 s e k
  for k in $(seq "$cores"); do [ -d "$work/copy$k" ] || cp -R "$work/largest" "$work/copy$k"; done
  s=$(date +%s%N)
  for k in $(seq "$cores"); do "$b" "$work/copy$k" --draws "$draws" --threads 1 >/dev/null 2>&1 & done
  wait
  e=$(date +%s%N)
  echo $(( e - s )) | awk '{printf "%.3f\n", $1 / 1e9}'
}

# Instructions of one run (callgrind), or 0 without valgrind.
instructions() {
  if ! command -v valgrind >/dev/null; then echo 0; return; fi
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    awk '/Collected/ {print $4}'
}

names=(this)
bins=("$bin")
if [ -n "$base" ]; then names+=(base); bins+=("$base"); fi
# Each figure for every binary in turn, so that both meet about the same load.
figure() {  # KEY FUNCTION ARGS... (the binary goes first)
  local key=$1 fn=$2 i
  shift 2
  for i in "${!bins[@]}"; do echo "${names[$i]} $key $("$fn" "${bins[$i]}" "$@")"; done
}
# The same, REPEATS times over.
timed_figure() {
  local r
  for r in $(seq "$repeats"); do figure "$@"; done
}
clock_of() { "$work/clock"; }
peak_kb() {
  /usr/bin/time -f %M "$1" "$work/largest" --draws 10000 --threads "$cores" 2>&1 >/dev/null | tail -n 1
}
instructions_of() { local b=$1; shift; instructions "$b" "$@"; }
{
  timed_figure ex1 seconds "$work/example" --draws 20000 --threads 1
  timed_figure exa seconds "$work/example" --draws 100000 --threads "$cores"
  timed_figure zero seconds "$work/largest" --draws 1 --threads 1
  timed_figure zero_all seconds "$work/largest" --draws 1 --threads "$cores"
  timed_figure clock clock_of
  timed_figure one seconds "$work/largest" --draws "$draws_one" --threads 1
  timed_figure all seconds "$work/largest" --draws "$draws_all" --threads "$cores"
  timed_figure ceil ceiling_seconds "$draws_one"
  figure peak_kb peak_kb
  figure i4 instructions_of "$work/three" --draws 4 --threads 1
  figure i8 instructions_of "$work/three" --draws 8 --threads 1
} > "$work/figures"

python3 - "$work/figures" "$draws_one" "$draws_all" "$cores" "$repeats" <<'PY'
import sys
path, d1, da, cores, reps = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
# The best of the repeats: the least time, the fastest clock.
runs = {}
for line in open(path):
    name, key, value = line.split()
    best = max if key == "clock" else min
    r = runs.setdefault(name, {})
    r[key] = best(r[key], float(value)) if key in r else float(value)
years = 49 * 999
def figures(r):
    f = {}
    f["example 1 thread"] = 20000 / r["ex1"]
    f[f"example {cores} threads"] = 100000 / r["exa"]
    f["largest 1 thread"] = d1 / r["one"]
    f[f"largest {cores} threads"] = da / r["all"]
    # The draws alone: less a run of one draw (reading the workspace, writing the files).
    f[f"largest {cores} threads, draws alone"] = (da - 1) / (r["all"] - r["zero_all"])
    f["largest ceiling"] = cores * d1 / r["ceil"]
    f["share of ceiling"] = f[f"largest {cores} threads"] / f["largest ceiling"]
    f["cycles per sub-project-year"] = (r["one"] - r["zero"]) * r["clock"] * 1e9 / ((d1 - 1) * years)
    if r["i8"] > 0:
        f["instructions per sub-project-year"] = (r["i8"] - r["i4"]) / (4 * 3 * 999)
    f["peak MiB at 10000 draws"] = r["peak_kb"] / 1024
    return f
this = figures(runs["this"])
base = figures(runs["base"]) if "base" in runs else None
print(f"clock measured: {runs['this']['clock']:.2f} GHz; {cores} cores; one-thread runs: {d1} draws, "
      f"all-core runs: {da} draws (largest), 20000 and 100000 (example); times the best of {reps} runs")
print(f"{'':36s}{'this':>14s}" + (f"{'base':>14s}{'this/base':>11s}" if base else ""))
for k, v in this.items():
    line = f"{k:36s}{v:14.3f}" if v < 10 else f"{k:36s}{v:14.1f}"
    if base:
        b = base.get(k, 0.0)
        line += (f"{b:14.3f}" if b < 10 else f"{b:14.1f}") + (f"{v / b:11.2f}" if b else "")
    print(line)
PY
