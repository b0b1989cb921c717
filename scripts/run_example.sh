#!/usr/bin/env bash
# Builds the programs and runs ghgcheck, ghgtally and ghgreport on a scratch
# copy of the example workspace, so the checkout stays clean. The copy's folder is printed at the
# end; pass a folder to use instead of a new temporary one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake --preset release -S "$root" >/dev/null
cmake --build --preset release >/dev/null
work=${1:-$(mktemp -d "${TMPDIR:-/tmp}/ghg-example-XXXXXX")}
mkdir -p "$work"
cp -R "$root/examples/workspace/." "$work/"
cd "$work"
# Check the copy first, then account, then make the report pages.
"$root/build/release/bin/ghgcheck"
"$root/build/release/bin/ghgtally"
"$root/build/release/bin/ghgreport"
echo "Done. Stage files: $work/Production; report: $work/Report/index.html" >&2
