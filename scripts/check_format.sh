#!/usr/bin/env bash
# Lists the C++ files that clang-format would change under .clang-format,
# one per line, and exits 1 when there is any; with --fix, formats them in
# place instead (and exits 0). Only files git tracks are looked at; give
# folders or files to look at those only. Needs clang-format 14, the version
# the configuration is written for: another version lays some lines out
# differently. Set CLANG_FORMAT to use a clang-format by another name.
# usage: scripts/check_format.sh [--fix] [PATH...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
clang_format=${CLANG_FORMAT:-clang-format}
fix=false
if [[ ${1:-} == --fix ]]; then
  fix=true
  shift
fi
if ! version=$("$clang_format" --version 2>/dev/null); then
  echo "check_format.sh: $clang_format not found (set CLANG_FORMAT)" >&2
  exit 2
fi
if [[ $version != *"version 14."* ]]; then
  echo "check_format.sh: warning: $version; .clang-format is written for clang-format 14" >&2
fi
# Paths are taken as given from the caller's directory, then looked up in git
# from the top of the tree, so that the script works from any directory.
paths=()
for p in "$@"; do
  paths+=("$(realpath --relative-to="$root" "$p")")
done
cd "$root"
mapfile -t files < <(git ls-files -- "${paths[@]}" | grep -E '\.(cpp|hpp|cc|h|inc)$' || true)
changed=0
for f in "${files[@]}"; do
  if ! "$clang_format" --style=file --dry-run --Werror "$f" >/dev/null 2>&1; then
    if $fix; then
      "$clang_format" --style=file -i "$f"
      echo "formatted $f"
    else
      echo "$f"
      changed=1
    fi
  fi
done
exit "$changed"
