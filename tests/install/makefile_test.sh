#!/usr/bin/env bash
# makefile_test.sh SOURCE_DIR CASE: one case of the Makefile's own rules
# (install and uninstall, clean, where its settings come from, the Windows
# trees), run on a scratch copy of the Makefile and its tools around the
# fixture project of makefile_fixture/. Every path the cases give the Makefile
# is inside the scratch directory.
set -euo pipefail
source_dir=$1
work=$(cd "$(mktemp -d)" && pwd -P)
trap 'rm -rf "$work"' EXIT
src=$work/src
mkdir "$src"
cp -r "$source_dir/Makefile" "$source_dir/tools" "$src/"
cp "$(dirname "$0")/makefile_fixture/CMakeLists.txt" "$src/"
# The make that runs the tests hands its own command line down through the
# environment; the Makefile under test gets only what a case gives it.
unset MAKEFLAGS MFLAGS MAKEOVERRIDES MAKELEVEL DESTDIR PREFIX BUILD_DIR WINDOWS_DIR \
  WINDOWS32_DIR JOBS CMAKE_ARGS
prefix=$work/prefix
stage=$work/stage

fail() {
  echo "FAILED: $*" >&2
  [ ! -f "$work/out" ] || sed 's/^/  make: /' "$work/out" >&2
  exit 1
}

# mk [VAR=VALUE...] TARGET [ARGS...]: make in the copy, with those variables in
# its environment; its output in $work/out, its exit status in $status.
mk() {
  local environment=()
  while [[ $1 == *=* ]]; do environment+=("$1") && shift; done
  status=0
  env "${environment[@]}" make -C "$src" "$@" >"$work/out" 2>&1 || status=$?
}

expect_refused() {  # WHAT TEXT...: a failure whose output holds each TEXT
  [ "$status" -ne 0 ] || fail "$1: not refused"
  shift
  local text
  for text in "$@"; do grep -qF -- "$text" "$work/out" || fail "the refusal does not name $text"; done
}

expect_done() {  # WHAT
  [ "$status" -eq 0 ] || fail "$1: exit status $status"
}

expect_content() {  # FILE TEXT
  [ "$(cat "$1" 2>/dev/null)" = "$2" ] || fail "$1 does not hold '$2'"
}

installed_under() {  # DIR: the files and links below DIR, one a line
  [ ! -d "$1" ] || find "$1" -type f -o -type l
}

expect_installed() {  # DESTDIR: the fixture's two files are in place
  local file
  for file in "$1$prefix/bin/vetsi" "$1$prefix/include/vetsi/realtext.h"; do
    expect_content "$file" installed
  done
}

expect_nothing_under() {  # DIR
  [ -z "$(installed_under "$1")" ] || fail "left under $1: $(installed_under "$1")"
}

# An install into a stage (DESTDIR) over a prefix that holds another
# program's files of the same names: a plain uninstall removes the staged
# files and leaves the other program's alone.
uninstall_staged() {
  mkdir -p "$prefix/bin" "$prefix/include/vetsi"
  echo other >"$prefix/bin/vetsi"
  echo other >"$prefix/include/vetsi/realtext.h"
  mk install PREFIX="$prefix" DESTDIR="$stage"
  expect_done install
  expect_installed "$stage"
  mk uninstall
  expect_done uninstall
  expect_nothing_under "$stage"
  expect_content "$prefix/bin/vetsi" other
  expect_content "$prefix/include/vetsi/realtext.h" other
}

# DESTDIR from the environment (`DESTDIR=... make install`), which
# `cmake --install` reads there too: the install goes into it, and uninstall
# removes it whether it is told the same DESTDIR either way or nothing.
uninstall_destdir_from_environment() {
  local how
  for how in "DESTDIR=$stage uninstall" "uninstall DESTDIR=$stage" "uninstall"; do
    mk DESTDIR="$stage" install PREFIX="$prefix"
    expect_done "install with DESTDIR in the environment"
    expect_installed "$stage"
    # shellcheck disable=SC2086  # the words of the case
    mk $how
    expect_done "$how"
    expect_nothing_under "$stage"
  done
}

# After an install to one place, an uninstall told of another place refuses,
# names both, and removes nothing; so does a second install to another place,
# whose record would take the first one's. Given the recorded place itself,
# uninstall goes ahead.
uninstall_elsewhere_refused() {
  local elsewhere=$work/elsewhere row variable value recorded
  mk install PREFIX="$prefix" DESTDIR="$stage"
  expect_done install
  for row in "DESTDIR $elsewhere $stage" "DESTDIR '' $stage" "PREFIX $elsewhere $prefix"; do
    read -r variable value recorded <<<"$row"
    [ "$value" != "''" ] || value=
    mk uninstall "$variable=$value"
    expect_refused "uninstall $variable=$value" "$recorded" "$value"
    expect_installed "$stage"
  done
  mk DESTDIR="$elsewhere" uninstall
  expect_refused "uninstall with another DESTDIR in the environment" "$stage" "$elsewhere"
  mk install PREFIX="$prefix" DESTDIR="$elsewhere"
  expect_refused "a second install to another place" "$stage" "$elsewhere"
  expect_nothing_under "$elsewhere"
  mk uninstall DESTDIR="$stage" PREFIX="$prefix"
  expect_done "uninstall given the recorded place"
  expect_nothing_under "$stage"
}

# clean removes a directory only when its CMake cache names this source
# directory (as the project's own, or as a subproject's); for any other it
# says why and removes nothing at all.
clean_only_own_trees() {
  cmake -S "$src" -B "$work/own" >/dev/null
  cache() {  # DIR ENTRY...: a directory whose CMakeCache.txt holds those entries
    mkdir -p "$1"
    printf '%s\n' "${@:2}" >"$1/CMakeCache.txt"
  }
  cache "$work/subproject" "CMAKE_HOME_DIRECTORY:INTERNAL=$work/parent" "vetsi_SOURCE_DIR:STATIC=$src"
  cache "$work/foreign" "CMAKE_HOME_DIRECTORY:INTERNAL=$work/other" "vetsi_SOURCE_DIR:STATIC=$work/other"
  cache "$work/similar" "CMAKE_HOME_DIRECTORY:INTERNAL=$src-old"
  mkdir "$work/plain" && echo mine >"$work/plain/file"
  # Trees that hold this source: an in-source build, and one around the source.
  cache "$src" "CMAKE_HOME_DIRECTORY:INTERNAL=$src"
  cache "$work" "CMAKE_HOME_DIRECTORY:INTERNAL=$src"
  local kept
  for kept in "$work/foreign" "$work/similar" "$work/plain" . ..; do
    mk clean BUILD_DIR="$kept" WINDOWS_DIR="$work/own"
    expect_refused "clean of $kept" "$kept"
    [ -f "$work/own/CMakeCache.txt" ] || fail "clean of $kept removed $work/own"
    [ -f "$src/Makefile" ] && [ -f "$work/plain/file" ] && [ -f "$work/foreign/CMakeCache.txt" ] &&
      [ -f "$work/similar/CMakeCache.txt" ] || fail "clean of $kept removed something"
  done
  mk clean BUILD_DIR="$work/own" WINDOWS_DIR="$work/subproject" WINDOWS32_DIR="$work/missing"
  expect_done "clean of this source's trees"
  [ ! -e "$work/own" ] && [ ! -e "$work/subproject" ] || fail "clean left a tree of this source"
}

# The Makefile's settings come from its command line, never from the
# environment (BUILD_DIR is a common variable of CI systems): a value there
# appears in no command of a dry run, the same value on the command line does.
settings_from_command_line() {
  local row name target value
  for row in "BUILD_DIR clean" "WINDOWS_DIR clean" "WINDOWS32_DIR clean" "JOBS build" \
    "CMAKE_ARGS configure" "PREFIX install"; do
    read -r name target <<<"$row"
    value=/from-outside/$name
    mk "$name=$value" -n "$target"
    ! grep -qF "$value" "$work/out" || fail "$name from the environment is used by make $target"
    mk -n "$target" "$name=$value"
    grep -qF "$value" "$work/out" || fail "$name from the command line is not used by make $target"
  done
}

# A Windows tree keeps the toolchain it was configured with (CMake would
# ignore another and build for the first one's processor): the other target
# on it refuses, names both toolchain files, and leaves the tree as it was.
windows_toolchain_kept() {
  local row target variable configured wanted tree toolchains=$src/cmake/toolchains
  for row in "windows32 WINDOWS32_DIR mingw-x86_64 mingw-i686" \
    "windows WINDOWS_DIR mingw-i686 mingw-x86_64" "windows32 WINDOWS32_DIR - mingw-i686"; do
    read -r target variable configured wanted <<<"$row"
    tree=$work/$target-$configured
    mkdir -p "$tree"
    echo "CMAKE_HOME_DIRECTORY:INTERNAL=$src" >"$tree/CMakeCache.txt"
    [ "$configured" = - ] ||
      echo "CMAKE_TOOLCHAIN_FILE:FILEPATH=$toolchains/$configured.cmake" >>"$tree/CMakeCache.txt"
    cp "$tree/CMakeCache.txt" "$work/cache.before"
    mk "$target" "$variable=$tree"
    expect_refused "make $target on a tree for $configured" "$tree" "$toolchains/$wanted.cmake"
    [ "$configured" = - ] || expect_refused "make $target" "$toolchains/$configured.cmake"
    cmp -s "$tree/CMakeCache.txt" "$work/cache.before" || fail "make $target changed $tree"
  done
}

"$2"
