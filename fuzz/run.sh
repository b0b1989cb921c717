#!/usr/bin/env bash
# Builds the fuzz preset with clang++ and runs the fuzzers for a bounded time
# in all: bash fuzz/run.sh [SECONDS] (default 60), two thirds of it for the
# record codec (record_fuzzer, corpus fuzz/corpus) and one third for
# ghgreport's readers of the result files and its chart (report_fuzzer,
# corpus fuzz/report_corpus). New inputs go to a scratch copy of each corpus,
# never into the checkout. Exits non-zero when a fuzzer finds a crash, a hang
# or a failed check; the input that did it is kept in the scratch folder,
# whose path is printed.
set -euo pipefail
seconds=${1:-60}
case $seconds in
  ''|*[!0-9]*) echo "usage: $0 [SECONDS]" >&2; exit 64 ;;
esac
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
command -v clang++ >/dev/null || { echo "fuzz/run.sh: clang++ not found" >&2; exit 69; }

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >/dev/null

record_seconds=$(( seconds * 2 / 3 ))
report_seconds=$(( seconds - record_seconds ))
failed=0

# fuzz NAME CORPUS DICT SECONDS MAX_LEN
fuzz() {
  local name=$1 corpus=$2 dict=$3 time=$4 max_len=$5
  [ "$time" -gt 0 ] || return 0
  local work
  work=$(mktemp -d "${TMPDIR:-/tmp}/ghg-fuzz-$name-XXXXXX")
  mkdir -p "$work/corpus" "$work/artifacts"
  cp "$corpus"/* "$work/corpus/"
  echo "fuzz/run.sh: $name for ${time}s in $work" >&2
  local status=0
  "build/fuzz/bin/$name" "$work/corpus" \
    -dict="$dict" -max_total_time="$time" -timeout=10 -rss_limit_mb=2048 \
    -max_len="$max_len" -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
    >"$work/fuzz.log" 2>&1 || status=$?
  tail -n 8 "$work/fuzz.log"
  if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/artifacts")" ]; then
    grep -m 8 -E "^$name: |ERROR: |SUMMARY: |runtime error" "$work/fuzz.log" >&2 || true
    echo "fuzz/run.sh: $name failed (status $status); inputs in $work/artifacts, log in $work/fuzz.log" >&2
    failed=1
    return 0
  fi
  echo "fuzz/run.sh: $name: no failure in ${time}s" >&2
  rm -rf "$work"
}

fuzz record_fuzzer fuzz/corpus fuzz/record.dict "$record_seconds" 4096
fuzz report_fuzzer fuzz/report_corpus fuzz/report.dict "$report_seconds" 8192
exit "$failed"
