# The helpers of CI, shared by .ci/run and the stage scripts beside it, which
# source this file (it is never run by itself). It moves to the source
# directory, takes standard input away (CI has none) and sets the shell's
# strict mode, so that a stage script behaves the same run by .ci/run or alone.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
exec </dev/null

JOBS=2  # the machine has two cores
SUMMARY=()
# The stages to run: all when empty (.ci/run STAGE... narrows it).
ONLY=()

selected() {  # NAME: whether the stage NAME is to run
  [ ${#ONLY[@]} -eq 0 ] || [[ " ${ONLY[*]} " == *" $1 "* ]]
}

stage() {  # stage NAME COMMAND...: run a stage and print its time
  local name=$1 start=$SECONDS
  shift
  selected "$name" || return 0
  if "$@"; then
    SUMMARY+=("== stage $name: ok ($((SECONDS - start)) s)")
    echo "${SUMMARY[-1]}"
  else
    echo "== stage $name: FAILED ($((SECONDS - start)) s)"
    exit 1
  fi
}

install_packages() {  # PACKAGE...: those of them not yet installed
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  # CI runs on our own machines and never removes a package to make room for
  # one of these (the cross compilers conflict with gcc-multilib, for one).
  # apt's errors go to standard error as they come; its account of what it
  # would do, which names the packages in the way, is shown when it fails.
  local out
  out=$(apt-get install -y -q --no-install-recommends --no-remove "${missing[@]}") ||
    { printf '%s\n' "$out"; return 1; }
}

# Every stage's build goes through here, but for the make rules that a stage
# checks as such (`make test` in the test stage, `make windows32` in windows,
# `make install` in packaging, `make python` in bindings) and for cpack, which
# builds a fresh tree itself. The stages that use the test stage's tree,
# build/, go through test_build.
configure_and_build() {  # DIR CMAKE_ARGS... [--target TARGET...] (default: all)
  local dir=$1 args=() targets=()
  shift
  while [ $# -gt 0 ] && [ "$1" != --target ]; do
    args+=("$1")
    shift
  done
  if [ $# -gt 0 ]; then targets=("$@"); fi
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DVETSI_BUILD_BENCH=OFF "${args[@]}" >/dev/null ||
    return 1
  cmake --build "$dir" -j "$JOBS" "${targets[@]}" >"$dir/build.log" 2>&1 ||
    { cat "$dir/build.log"; return 1; }
}

# The test stage's tree, build/, with TARGETs built in it (all of it without
# one), for the stages that check what it holds: after the test stage nothing
# is left to build; a stage run alone configures it as `make test` in the test
# stage does, and builds what it needs.
test_build() {  # [TARGET...]
  [ -f build/CMakeCache.txt ] ||
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVETSI_WERROR=ON >/dev/null || return 1
  local targets=()
  [ $# -eq 0 ] || targets=(--target "$@")
  cmake --build build -j "$JOBS" "${targets[@]}" >build/ci-build.log 2>&1 ||
    { cat build/ci-build.log; return 1; }
}

ctest_in() {  # DIR CTEST_ARGS...
  local dir=$1
  shift
  (cd "$dir" && ctest --output-on-failure -j "$JOBS" "$@")
}
