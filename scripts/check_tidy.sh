#!/usr/bin/env bash
# Runs clang-tidy (the checks .clang-tidy names) over every translation unit
# of the project, tests included, and exits 1 on any finding. It configures
# its own build folder, build/tidy (clang++, compile_commands.json), and
# builds nothing. Needs clang-tidy 14 and run-clang-tidy beside it.
# usage: scripts/check_tidy.sh [-j JOBS] [FILE-REGEX]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
if [[ ${1:-} == -j ]]; then
  jobs=$2
  shift 2
fi
cd "$root"
cmake -S . -B build/tidy -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DGHG_BUILD_TESTS=ON >/dev/null
run-clang-tidy -p build/tidy -j "$jobs" -quiet "${1:-$root/}" >build/tidy/findings.txt 2>&1 || {
  grep -E '(warning|error): ' build/tidy/findings.txt | sort -u >&2 || cat build/tidy/findings.txt >&2
  echo "check_tidy.sh: clang-tidy found the above (all output in build/tidy/findings.txt)" >&2
  exit 1
}
