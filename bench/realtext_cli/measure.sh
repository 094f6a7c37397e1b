#!/usr/bin/env bash
# vetsi-realtext against a plain C program (baseline.c: fgets, strtod,
# printf) on one file of random numbers, one a line, in ROUNDS rounds that
# take turns, so that a load from elsewhere falls on both alike; the median
# of each is shown, with its ratio to the C program's:
#   write        vetsi-realtext write        against  baseline write ("%8.3f")
#   read         vetsi-realtext read         against  baseline read ("%.17g" and the bits)
#   compare      vetsi-realtext compare      against  baseline write, then cmp
#   write -j 2   two threads                 against  one
# Each run has one thread (--jobs 1) unless it says otherwise. Last, the peak
# memory of one run of each command (GNU time's maximum resident set).
#
# Usage: bench/realtext_cli/measure.sh [BUILD_DIR] [MEGABYTES]
#   (defaults: build, 100; vetsi-realtext is built there)
# Environment: ROUNDS (default 5), CC (default cc).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
megabytes=${2:-100}
rounds=${ROUNDS:-5}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --build "$build" --target vetsi-realtext >/dev/null
tool=$(cd "$build" && pwd)/vetsi-realtext
"${CC:-cc}" -O2 -o "$work/baseline" "$here/baseline.c"

# Numbers as a new system writes them: 1 to 17 significant digits, in fixed
# and scientific notation, with a seeded generator so that every run reads
# the same file.
awk -v bytes=$((megabytes * 1000000)) 'BEGIN {
  srand(35); n = 0
  while (n < bytes) {
    digits = 1 + int(rand() * 17)
    value = (rand() - 0.5) * 10 ^ int(rand() * 12 - 4)
    line = sprintf(rand() < 0.8 ? "%.*f" : "%.*e", digits % 9, value)
    print line
    n += length(line) + 1
  }
}' >"$work/new.txt"
"$work/baseline" write <"$work/new.txt" >"$work/legacy.txt"

seconds() {  # COMMAND...: its wall time in seconds, its output thrown away
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}
baseline_compare() {
  "$work/baseline" write <"$work/new.txt" >"$work/written.txt"
  cmp -s "$work/written.txt" "$work/legacy.txt"
}

declare -A times
add() { times[$1]="${times[$1]:-} $2"; }
for ((round = 0; round < rounds; ++round)); do
  add c_write "$(seconds sh -c "'$work/baseline' write <'$work/new.txt'")"
  add write "$(seconds "$tool" write --jobs 1 "$work/new.txt")"
  add c_read "$(seconds sh -c "'$work/baseline' read <'$work/new.txt'")"
  add read "$(seconds "$tool" read --jobs 1 "$work/new.txt")"
  add c_compare "$(seconds baseline_compare)"
  add compare "$(seconds sh -c "'$tool' compare --jobs 1 '$work/legacy.txt' '$work/new.txt' || true")"
  add write2 "$(seconds "$tool" write --jobs 2 "$work/new.txt")"
done
median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
row() {  # NAME KEY BASE_KEY
  local a b
  a=$(median "${times[$2]}")
  b=$(median "${times[$3]}")
  printf '%-12s %8.3f s   %8.3f s   %6.2fx\n' "$1" "$a" "$b" "$(awk -v a="$a" -v b="$b" 'BEGIN { print a / b }')"
}
echo "$(wc -c <"$work/new.txt") bytes, $(wc -l <"$work/new.txt") lines, median of $rounds rounds"
printf '%-12s %10s   %10s   %7s\n' "" "tool" "baseline" "ratio"
row write write c_write
row read read c_read
row compare compare c_compare
row "write -j 2" write2 write
if [ -x /usr/bin/time ]; then
  for command in write read; do
    /usr/bin/time -f "peak memory, $command: %M KB" "$tool" "$command" "$work/new.txt" >/dev/null
  done
fi
