#!/usr/bin/env bash
# Instructions per value of the conversions, by callgrind: one pass of each
# benchmark row over its data set, counted only inside the pass (ConvertPass
# in bench_realtext.cpp), so that making the set and the benchmark's own
# machinery stay out. Repeatable to the instruction, unlike a timing.
#
# Usage: bench/instructions.sh [BUILD_DIR] [ROW_REGEX]
#   BUILD_DIR  default build, where bench_realtext is built
#   ROW_REGEX  default: ours and the standard library's on the published sets
# Needs valgrind.
set -euo pipefail
build=${1:-build}
rows=${2:-'^BM_(Read_(ParseRealText|vetsi_from_chars|from_chars)|(Fixed|Scientific)_(FormatReal|to_chars))/[3456]$'}
bench=$build/bench/bench_realtext
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%-32s %12s\n' row instructions/value
"$bench" --benchmark_list_tests --benchmark_filter="$rows" | while read -r row; do
  # A minimum time of 0 runs one iteration: one pass over the set.
  valgrind --tool=callgrind --callgrind-out-file="$work/out" --toggle-collect='*ConvertPass*' \
    "$bench" --benchmark_filter="^$row\$" --benchmark_min_time=0 --benchmark_format=csv \
    >"$work/csv" 2>/dev/null
  passes=$(awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "\"values\"") v = i }
                    /^"BM_/ { print $2 * $v }' "$work/csv")
  awk -v row="$row" -v values="$passes" \
    '/^summary:/ { printf "%-32s %12.1f\n", row, $2 / values }' "$work/out"
done
