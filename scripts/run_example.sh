#!/usr/bin/env bash
# Builds the programs (no tests, so no GoogleTest needed) and runs ghgcheck,
# ghgtally, ghguncertainty and ghgreport on a scratch copy of the example
# workspace, so that the example's own files stay as they are (the build goes
# to build/programs, which git ignores). Works from any directory. The copy's
# folder is printed at the end; pass a folder to use instead of a new
# temporary one.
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
# Check the copy first, then account, then make the report pages.
echo "Checking $work ..." >&2
"$bin/ghgcheck" --program ghgtally
echo "Accounting (ghgtally) ..." >&2
"$bin/ghgtally"
echo "Uncertainty (ghguncertainty) ..." >&2
"$bin/ghguncertainty"
echo "Reporting (ghgreport) ..." >&2
"$bin/ghgreport"
echo "Done. Stage files: $work/Production; report: $work/Report/index.html" >&2
