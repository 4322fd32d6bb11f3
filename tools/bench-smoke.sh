#!/usr/bin/env bash
# Runs every benchmark of quelvi_bench once, at its smallest size, so that a change that breaks
# one shows in CI. Nothing is measured: the figures come from running quelvi_bench by hand.
#   tools/bench-smoke.sh PATH/TO/quelvi_bench
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: tools/bench-smoke.sh QUELVI_BENCH" >&2; exit 2; }
bench=$1
# The benchmarks trim their fixed loads and iteration counts for it (bench/BenchSmoke.h).
export QUELVI_BENCH_SMOKE=1

# Names read "BM_Name/arg1/arg2/...": the first of each name after sorting its arguments
# numerically is its smallest size.
mapfile -t chosen < <("$bench" --benchmark_list_tests=true |
  sort -t/ -k1,1 -k2,2n -k3,3n -k4,4n | awk -F/ '!seen[$1]++')
[ ${#chosen[@]} -gt 0 ] || { echo "no benchmark listed" >&2; exit 1; }

# One filter naming each chosen run exactly.
filter=$(printf '%s\n' "${chosen[@]}" | sed 's/[][\\.^$*+?(){}|]/\\&/g' | paste -sd'|')
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$bench" --benchmark_filter="^($filter)\$" --benchmark_min_time=0 \
  --benchmark_format=console --benchmark_color=false | tee "$out"

status=0
if grep -q 'ERROR OCCURRED' "$out"; then
  echo "a benchmark reported an error" >&2
  status=1
fi
for name in "${chosen[@]}"; do
  # A run's result line starts with its name (a suffix such as /real_time or /manual_time may
  # follow).
  if ! grep -qF -- "$name" "$out"; then
    echo "no result for $name" >&2
    status=1
  fi
done
echo "benchmark smoke run: ${#chosen[@]} benchmarks"
exit $status
