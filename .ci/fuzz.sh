#!/usr/bin/env bash
# The fuzz stage of .ci/run (run alone, it needs clang and libclang-rt-14-dev,
# of .ci/run's PACKAGES).
source "$(dirname "$0")/lib.sh"

FUZZ_SECONDS=${VETSI_FUZZ_SECONDS:-120}

# Every fuzz target, built with clang, libFuzzer, ASan and UBSan, for
# FUZZ_SECONDS each, two at a time. New inputs go to a scratch corpus; the
# repository's seeds are read only. A finding leaves its input under
# build-ci-fuzz/artifacts and fails the stage.
fuzz() {
  local dir=build-ci-fuzz
  configure_and_build "$dir" -DCMAKE_CXX_COMPILER=clang++ -DVETSI_SANITIZE=ON -DVETSI_FUZZ=ON \
    -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -DVETSI_BUILD_TESTS=OFF
  mkdir -p "$dir/artifacts"
  local targets=() t
  for t in "$dir"/fuzz/fuzz_*; do [ -x "$t" ] && targets+=("$(basename "$t")"); done
  [ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets built"; return 1; }
  local failed=0 pids=() i
  for ((i = 0; i < ${#targets[@]}; i += JOBS)); do
    pids=()
    for t in "${targets[@]:i:JOBS}"; do
      run_fuzzer "$dir" "$t" &
      pids+=($!)
    done
    for p in "${pids[@]}"; do wait "$p" || failed=1; done
  done
  for t in "${targets[@]}"; do cat "$dir/$t.summary"; done
  return $failed
}

run_fuzzer() {  # DIR TARGET
  local dir=$1 t=$2 name=${2#fuzz_}
  local work="$dir/corpus/$name"
  rm -rf "$work" && mkdir -p "$work"
  local rc=0
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$dir/fuzz/$t" -max_total_time="$FUZZ_SECONDS" -print_final_stats=1 -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix="$dir/artifacts/$name-" \
    "$work" "fuzz/corpus/$name" >"$dir/$t.log" 2>&1 || rc=$?
  local execs corpus
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/$t.log" | tail -1)
  corpus=$(find "$work" "fuzz/corpus/$name" -type f | wc -l)
  echo "   fuzz $name: ${execs:-?} executions, corpus $corpus inputs, exit $rc" >"$dir/$t.summary"
  if [ $rc -ne 0 ]; then
    tail -60 "$dir/$t.log"
    return 1
  fi
}

# In a list, as .ci/run's stages run: a failing step fails the stage where
# the function says so, not wherever one fails.
fuzz || exit
