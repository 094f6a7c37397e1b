#!/usr/bin/env bash
# What one whole run of vetsi costs, next to the same dialogue written in C with
# scanf and printf (reference.c, built here with the system's C compiler at -O2
# and linked dynamically, as such a program normally is). Both get the normal
# run's input "3 5" CR LF CR LF and write into a pipe or file.
#
#   instructions  callgrind's count for one run: repeatable, start-up included
#                 (the loader, the C library's set-up, static initialisers)
#   wall time     hyperfine, median of RUNS runs, in ROUNDS rounds that take
#                 turns, so that a load from elsewhere falls on both alike; the
#                 CPU time (user + system) beside it
#
# Usage: bench/process/measure.sh [BUILD_DIR]   (default: build; vetsi is built)
# Environment: RUNS (default 300), ROUNDS (default 7), CC (default cc).
# Needs valgrind and hyperfine (Debian packages of the same names).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
runs=${RUNS:-300}
rounds=${ROUNDS:-7}

for tool in valgrind hyperfine "${CC:-cc}"; do
  command -v "$tool" >/dev/null || { echo "measure.sh needs $tool" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --build "$build" --target vetsi >/dev/null
vetsi=$(cd "$build" && pwd)/vetsi
reference=$work/reference
"${CC:-cc}" -O2 -o "$reference" "$here/reference.c"
input=$work/input
printf '3 5\r\n\r\n' >"$input"

# Both must write the same bytes, or the comparison means nothing.
printf 'Zadej 2 cisla: vetsi je:    5.000\r\n' >"$work/expected"
for program in "$vetsi" "$reference"; do
  "$program" <"$input" >"$work/output"
  cmp -s "$work/output" "$work/expected" || { echo "$program: unexpected output" >&2; exit 1; }
done

instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" <"$input" 2>&1 >/dev/null |
    sed -n 's/^==[0-9]*== Collected : //p'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

ours=$(instructions "$vetsi")
theirs=$(instructions "$reference")
echo "environment: $(env | wc -l) variables (the C library's start-up reads each of them)"
printf 'instructions, one run:   vetsi %9d   C reference %9d   ratio %s\n' \
  "$ours" "$theirs" "$(ratio "$ours" "$theirs")"

# hyperfine 1.15 gives its commands no standard input, so each run goes
# through feed (feed.c, static), which opens the input and execs the program.
# Its own cost, measured alone, is shown and taken off for the net ratio.
feed=$work/feed
"${CC:-cc}" -O2 -static -o "$feed" "$here/feed.c"
# A column of the CSV for one command, in microseconds: the median of the wall
# times, or the mean CPU time (user + system), which a load from elsewhere
# disturbs far less than the wall time.
wall() { awk -F, -v name="$2" '$1 == name { printf "%.1f", $4 * 1e6 }' "$1"; }
cpu() { awk -F, -v name="$2" '$1 == name { printf "%.1f", ($5 + $6) * 1e6 }' "$1"; }
net() { awk -v a="$1" -v b="$2" -v f="$3" 'BEGIN { printf "%.2f", (a - f) / (b - f) }'; }
middle() { sort -n | awk '{ r[NR] = $1 } END { print r[int((NR + 1) / 2)] }'; }
wall_ratios=() wall_nets=() cpu_ratios=() cpu_nets=()
for ((round = 1; round <= rounds; round++)); do
  commands=(-n vetsi "$feed $input $vetsi" -n reference "$feed $input $reference" -n feed "$feed")
  # Every other round the reference goes first.
  if ((round % 2 == 0)); then commands=("${commands[@]:3:3}" "${commands[@]:0:3}" "${commands[@]:6}"); fi
  hyperfine -N --style none --warmup 20 --runs "$runs" \
    --export-csv "$work/round.csv" "${commands[@]}" >/dev/null 2>"$work/warnings"
  for measure in wall cpu; do
    ours=$($measure "$work/round.csv" vetsi)
    theirs=$($measure "$work/round.csv" reference)
    alone=$($measure "$work/round.csv" feed)
    declare -n ratios=${measure}_ratios nets=${measure}_nets
    ratios+=("$(ratio "$ours" "$theirs")")
    nets+=("$(net "$ours" "$theirs" "$alone")")
    printf '%-4s round %d:   vetsi %8s us   C reference %8s us   feed alone %8s us   ratio %s, net of feed %s\n' \
      "$measure" "$round" "$ours" "$theirs" "$alone" "${ratios[-1]}" "${nets[-1]}"
    unset -n ratios nets
  done
done
for measure in wall cpu; do
  declare -n ratios=${measure}_ratios nets=${measure}_nets
  printf '%-4s time, median of %d rounds of %d runs: ratio %s, net of feed %s\n' "$measure" \
    "$rounds" "$runs" "$(printf '%s\n' "${ratios[@]}" | middle)" "$(printf '%s\n' "${nets[@]}" | middle)"
  unset -n ratios nets
done
