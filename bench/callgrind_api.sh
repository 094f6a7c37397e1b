#!/bin/bash
# Instructions per item of bench_api's benchmarks under callgrind: a count that
# a busy machine does not disturb, for comparing the two forms of each
# conversion. For each benchmark, its own instructions (the loop, and what it
# inlines) and those of the conversion it calls, over the
# number of calls (from_chars for a double is inline over detail::ReadDouble).
# Usage: bench/callgrind_api.sh [build/bench]
set -euo pipefail
cd "${1:-build/bench}"
measure() {  # benchmark-name/args callee
  local out
  out=$(mktemp)
  valgrind --tool=callgrind --callgrind-out-file="$out" ./bench_api \
    --benchmark_filter="^$1\$" --benchmark_min_time=0.05 >/dev/null 2>&1
  callgrind_annotate --tree=calling "$out" 2>/dev/null |
    grep -F -A12 "*  ???:(anonymous namespace)::${1%%/*}(benchmark::State&)" |
    awk -v callee="$2" -v name="$1" '
      NR == 1 { self = $1; gsub(",", "", self) }
      index($0, callee) && !done {
        ir = $1; gsub(",", "", ir)
        n = $0; sub(/.*\(/, "", n); sub(/x\).*/, "", n); gsub(",", "", n); done = 1
      }
      END { printf "%-32s %6.1f instructions per item\n", name, (self + ir) / n }'
  rm -f "$out"
}
for set in 0 1 2 3; do
  measure "BM_ParseRealTextToDouble/$set" "vetsi::ParseRealTextToDouble("
  measure "BM_FromChars/$set" "vetsi::detail::ReadDouble("
done
measure "BM_FromChars/4" "vetsi::detail::ReadDouble("
for set in 0 1 2; do
  for decimals in 3 -1; do
    measure "BM_FormatRealIntoBuffer/$set/$decimals" "vetsi::FormatReal("
    measure "BM_ToChars/$set/$decimals" "vetsi::detail::FormatSupported("
  done
done
