#!/usr/bin/env bash
# Builds the fuzz preset with clang++ and runs the record fuzzer for a bounded
# time: bash fuzz/run.sh [SECONDS] (default 60). New inputs go to a scratch
# copy of fuzz/corpus, never into the checkout. Exits non-zero when the
# fuzzer finds a crash, a hang or a failed check; the input that did it is
# kept in the scratch folder, whose path is printed.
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

work=$(mktemp -d "${TMPDIR:-/tmp}/ghg-fuzz-XXXXXX")
mkdir -p "$work/corpus" "$work/artifacts"
cp fuzz/corpus/* "$work/corpus/"
echo "fuzz/run.sh: fuzzing for ${seconds}s in $work" >&2

status=0
build/fuzz/bin/record_fuzzer "$work/corpus" \
  -dict=fuzz/record.dict -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=4096 -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
  >"$work/fuzz.log" 2>&1 || status=$?
tail -n 8 "$work/fuzz.log"
if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/artifacts")" ]; then
  grep -m 8 -E '^record_fuzzer: |ERROR: |SUMMARY: |runtime error' "$work/fuzz.log" >&2 || true
  echo "fuzz/run.sh: the fuzzer failed (status $status); inputs in $work/artifacts, log in $work/fuzz.log" >&2
  exit 1
fi
echo "fuzz/run.sh: no failure in ${seconds}s" >&2
rm -rf "$work"
