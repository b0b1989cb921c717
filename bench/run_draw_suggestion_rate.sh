#!/usr/bin/env bash
# How often a run at the draw count ghguncertainty suggests is stable: for
# SEEDS seeds, a run of FIRST draws on the example workspace; where it warns
# that a range is not yet stable, a second run at the largest count its
# warnings suggest, with another seed; prints how many of those second runs
# warn again. Not a test: it takes a few seconds on the example. BINARY
# defaults to this tree's release build (built first).
#
# usage: bench/run_draw_suggestion_rate.sh [SEEDS] [FIRST] [BINARY] [JOBS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seeds=${1:-200}
first=${2:-1000}
bin=${3:-}
jobs=${4:-4}
if [ -z "$bin" ]; then
  (cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target ghguncertainty >/dev/null)
  bin=$root/build/release/bin/ghguncertainty
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/ghg-suggestion-XXXXXX")
trap 'rm -rf "$work"' EXIT

one_seed() {
  local seed=$1 ws=$work/ws-$1
  cp -R "$root/examples/workspace" "$ws"
  local err needed
  err=$("$bin" "$ws" --draws "$first" --seed "$seed" --threads 2 2>&1 >/dev/null || true)
  needed=$(printf '%s\n' "$err" | sed -n 's/.*; about \([0-9]*\) draws would do.*/\1/p' | sort -n | tail -1)
  if [ -z "$needed" ]; then
    echo "stable"
  elif "$bin" "$ws" --draws "$needed" --seed $((seed + 1000000)) --threads 2 2>&1 >/dev/null | grep -q 'not yet stable'; then
    echo "again $needed"
  else
    echo "held $needed"
  fi
  rm -rf "$ws"
}
export -f one_seed
export work root first bin
seq 1 "$seeds" | xargs -P "$jobs" -I{} bash -c 'one_seed {}' > "$work/results"
held=$(grep -c '^held' "$work/results" || true)
again=$(grep -c '^again' "$work/results" || true)
stable=$(grep -c '^stable' "$work/results" || true)
echo "first runs of $first draws: $seeds; stable at once: $stable"
echo "second runs at the suggestion: $((held + again)); warned again: $again"
awk '/^(held|again)/ {s += $2; n++} END {if (n) printf "mean suggestion: %.0f draws\n", s / n}' "$work/results"
