#!/usr/bin/env bash
# Times ghgtally::account_years alone (bench/account_years_bench.cpp): one
# batch of eight years and two at a time, in the AVX2 and the plain copy.
# Needs Google Benchmark (Debian: libbenchmark-dev). Arguments go to the
# benchmark, e.g. --benchmark_repetitions=5.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
(cd "$root" && cmake --preset release >/dev/null &&
  cmake --build --preset release --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target account_years_bench >/dev/null)
exec "$root/build/release/bin/account_years_bench" "$@"
