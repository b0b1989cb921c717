#!/usr/bin/env bash
# Builds the programs (no tests, so no GoogleTest needed) and runs ghgcheck,
# ghgtally, ghguncertainty and ghgreport on a scratch copy of the example
# workspace, so that the example's own files stay as they are (the build goes
# to build/programs, which git ignores). Works from any directory. The
# programs' consoles go to DIR.log beside the copy; what each step found is
# printed in a line. The copy's folder is printed at the end; pass a folder
# to use instead of a new temporary one.
# usage: scripts/run_example.sh [DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
echo "Building the programs in $root/build/programs ($jobs jobs) ..." >&2
(
  cd "$root"
  cmake --preset programs >/dev/null
  # Only the progress lines of the build, so that it shows it is working.
  cmake --build --preset programs --parallel "$jobs" | grep --line-buffered -E '^\[ *[0-9]+%\] (Built target|Linking)' >&2
)
bin=$root/build/programs/bin
# The Python package is built along when pybind11 and pandas are there.
if [ -f "$root/build/programs/python/ghgmodel/__init__.py" ]; then
  echo "Python package ghgmodel: PYTHONPATH=$root/build/programs/python /usr/bin/python3 -c 'import ghgmodel'" >&2
else
  echo "Python package ghgmodel not built: apt-get install pybind11-dev python3-pybind11 python3-pandas, then run this again" >&2
fi
work=${1:-$(mktemp -d "${TMPDIR:-/tmp}/ghg-example-XXXXXX")}
mkdir -p "$work"
cp -R "$root/examples/workspace/." "$work/"
cd "$work"
# Each program's console goes to one log beside the copy; this script prints
# what each step found in a line or two, and the log's end when a step fails.
log=$work.log
: >"$log"
step() {
  local what=$1
  shift
  echo "== $what: $*" >>"$log"
  if ! "$@" >>"$log" 2>&1; then
    echo "$what failed; the end of its console ($log):" >&2
    tail -n 15 "$log" >&2
    exit 1
  fi
}
echo "Working on a copy of the example in $work (consoles in $log)" >&2
# Check the copy first, then account, then the Monte Carlo, then the report.
step "ghgcheck" "$bin/ghgcheck" --program ghgtally
echo "  ghgcheck: $(grep -E '^ghgcheck: [0-9]+ errors' "$log" | tail -n 1 | sed 's/^ghgcheck: //')" >&2
step "ghgtally" "$bin/ghgtally"
subprojects=$(grep -m 1 'Sub-project(s) detected:' "$log" | tr -dc '0-9')
stage_files=$(find Production -name '[tumd][opdn][tsd][lt]_*.txt' | wc -l)
echo "  ghgtally: $subprojects sub-projects accounted, $stage_files stage files in Production/" >&2
step "ghguncertainty" "$bin/ghguncertainty"
echo "  ghguncertainty: $(($(grep -c '' Report/uncertainty.csv) - 1)) rows of ranges in Report/uncertainty.csv" >&2
step "ghgreport" "$bin/ghgreport"
echo "  ghgreport: Report/index.html, $(($(grep -c '' Report/findings.csv) - 1)) findings in Report/findings.csv" >&2
echo "Done. Stage files: $work/Production; report: $work/Report/index.html" >&2
