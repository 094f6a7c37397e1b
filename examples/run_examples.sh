#!/usr/bin/env bash
# Builds the examples against an installed vetsi and runs each, comparing what
# it prints with its <name>.expected. The library's directory is on
# LD_LIBRARY_PATH where it is a shared library in a scratch root.
#
# Usage: examples/run_examples.sh PREFIX BUILD_DIR
#   PREFIX     where vetsi is installed (its lib/cmake/vetsi is found there)
#   BUILD_DIR  a scratch build directory for the examples
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(cd "$1" && pwd)
build=$2
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" >"$build.log" 2>&1 &&
  cmake --build "$build" >>"$build.log" 2>&1 || { cat "$build.log"; exit 1; }
lib=$(dirname "$(find "$prefix" -name 'libvetsi_realtext*' -print -quit)")
status=0
for example in read_numbers column_report extended_faults; do
  args=()
  [ "$example" = read_numbers ] && args=("$here/numbers.txt")
  if LD_LIBRARY_PATH=$lib "$build/$example" "${args[@]}" | diff -u "$here/$example.expected" - ; then
    echo "   $(basename "$build"): $example as expected"
  else
    echo "   $(basename "$build"): $example differs from $example.expected"
    status=1
  fi
done
exit $status
