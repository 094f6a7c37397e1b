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

# The fixture's files, below the prefix.
fixture_files=(bin/vetsi include/vetsi/realtext.h lib/cmake/vetsi/vetsiConfig.cmake
               share/doc/vetsi-dev/copyright lib/libvetsi.so.1 lib/libvetsi.so)

expect_installed() {  # ROOT (DESTDIR and PREFIX): the fixture's files are in place
  local file
  for file in "${fixture_files[@]}"; do expect_content "$1/$file" installed; done
  [ "$(readlink "$1/lib/libvetsi.so")" = libvetsi.so.1 ] || fail "$1/lib/libvetsi.so is no link"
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
  expect_installed "$stage$prefix"
  mk uninstall
  expect_done uninstall
  [ ! -e "$stage" ] || fail "uninstall left $(find "$stage")"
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
    expect_installed "$stage$prefix"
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
    expect_installed "$stage$prefix"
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

# Uninstall removes a recorded file only as the install left it, reached as
# the install reached it, and inside the recorded destination: an edited file,
# a directory replaced by a link to the user's own files, and a line added to
# the record that names a file elsewhere are kept, each named with the reason.
# The directories the install made go when they are empty, the others stay.
uninstall_only_unchanged() {
  local root=$stage$prefix user=$work/user line
  mkdir "$user"
  echo mine >"$user/vetsiConfig.cmake"
  echo precious | tee "$work/precious" >"$work/precious too"
  mk install PREFIX="$prefix" DESTDIR="$stage"
  expect_done install
  echo installed >"$root/../beside"
  rm -r "$root/lib/cmake/vetsi"
  ln -s "$user" "$root/lib/cmake/vetsi"
  echo edited >"$root/include/vetsi/realtext.h"
  rm "$root/lib/libvetsi.so.1" && echo installed >"$root/lib/libvetsi.so.1.new" &&
    ln -s libvetsi.so.1.new "$root/lib/libvetsi.so.1"
  for line in "$work/precious too" "file $(sha256sum <"$work/precious" | cut -d' ' -f1) $work/precious" \
    "file $(sha256sum <"$root/bin/vetsi" | cut -d' ' -f1) $root/../beside"; do
    echo "$line" >>"$src/build/install_record.txt"
  done
  mk uninstall
  expect_done uninstall
  for line in "$root/lib/cmake/vetsi/vetsiConfig.cmake: $root/lib/cmake/vetsi on the way" \
    "$root/include/vetsi/realtext.h: changed" "$root/lib/libvetsi.so.1: no longer a regular file" \
    "$work/precious too: not a line the install wrote" "$work/precious: not under" \
    "$root/../beside: not under" "$root/lib/cmake/: not empty"; do
    grep -qF -- "-- Kept: $line" "$work/out" || fail "uninstall does not say: Kept: $line"
  done
  expect_content "$user/vetsiConfig.cmake" mine
  expect_content "$work/precious" precious
  expect_content "$work/precious too" precious
  expect_content "$root/../beside" installed
  expect_content "$root/include/vetsi/realtext.h" edited
  expect_content "$root/lib/libvetsi.so.1" installed
  [ -L "$root/lib/cmake/vetsi" ] || fail "uninstall removed the link to the user's directory"
  local left
  left=$(cd "$root" && find . | sort | tr '\n' ' ')
  [ "$left" = ". ./include ./include/vetsi ./include/vetsi/realtext.h ./lib ./lib/cmake ./lib/cmake/vetsi ./lib/libvetsi.so.1 ./lib/libvetsi.so.1.new " ] ||
    fail "after uninstall, the prefix holds: $left"
}

# An install that fails partway records the files it put in place: a second
# install elsewhere is refused, and uninstall removes them.
install_interrupted_recorded() {
  local root=$stage$prefix
  mkdir -p "$root/lib"
  echo mine >"$root/lib/cmake"
  mk install PREFIX="$prefix" DESTDIR="$stage"
  [ "$status" -ne 0 ] || fail "install over a file in the way of a directory succeeded"
  expect_content "$root/bin/vetsi" installed
  mk install PREFIX="$prefix" DESTDIR="$work/elsewhere"
  expect_refused "an install elsewhere after an interrupted one" "$stage" "$work/elsewhere"
  mk uninstall
  expect_done uninstall
  [ "$(cd "$stage" && find . -type f -o -type l)" = ".$prefix/lib/cmake" ] ||
    fail "uninstall after an interrupted install left: $(find "$stage" -type f -o -type l)"
  expect_content "$root/lib/cmake" mine
}

# DESTDIR and PREFIX with blanks, quotes, $, backslashes, non-ASCII bytes and
# shell syntax are paths: the install goes exactly there, runs nothing of
# them, and uninstall removes it. A newline in either, and a relative PREFIX,
# are refused before anything is built or installed.
install_paths_quoted() {
  local row destdir path
  local weird=(" sp ace" "o'b" 'x";touch '"$work"'/pwned;#' "x';touch $work/pwned;#" 'd$HOME' 'b\s\\l'
               "ž ř" '$(touch pwned)' '`touch pwned`')
  for row in "${weird[@]}"; do
    destdir=$work/d$row path="/opt/v $row"
    mk install DESTDIR="$destdir" PREFIX="$path"
    expect_done "install to DESTDIR='$destdir' PREFIX='$path'"
    expect_installed "$destdir$path"
    mk DESTDIR="$destdir" uninstall
    expect_done "uninstall of DESTDIR='$destdir' PREFIX='$path'"
    [ ! -e "$destdir" ] || fail "uninstall left $(find "$destdir")"
  done
  [ -z "$(find "$work" "$src" -name pwned)" ] || fail "a path ran as shell text"
  local refused=("DESTDIR=$work/new"$'\n'line "PREFIX=/opt/new"$'\n'line PREFIX=opt/vp PREFIX=.)
  for row in "${refused[@]}"; do
    mk install DESTDIR="$stage" PREFIX="$prefix" "$row"
    expect_refused "install $row" "${row%%=*}"
    [ ! -e "$stage" ] && [ ! -e "$src/build/install_record.txt" ] || fail "install $row did something"
  done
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
# environment (BUILD_DIR is a common variable of CI systems). A MAKEFLAGS in
# the environment is part of make's command line: it is how a parent make
# hands its command line down, and the Makefile takes it as such; a parent
# that runs it with an empty MAKEFLAGS, as the Makefile advises, hands down
# nothing, not even through the variables that it exports. Each setting is
# given to a target that uses it in each of these ways. cmake is run through
# a stand-in that notes its arguments.
settings_from_command_line() {
  mkdir "$work/bin"
  printf '#!/bin/sh\necho "$*" >>"%s"\nexec %s "$@"\n' "$work/cmake.log" "$(command -v cmake)" \
    >"$work/bin/cmake"
  chmod +x "$work/bin/cmake"
  export PATH=$work/bin:$PATH
  local row name target value how
  for row in "BUILD_DIR clean $work/tree" "WINDOWS_DIR clean $work/tree" \
    "WINDOWS32_DIR clean $work/tree" "JOBS build 17" "CMAKE_ARGS configure -DFROM_OUTSIDE=1" \
    "PREFIX install $work/outside"; do
    read -r name target value <<<"$row"
    for how in environment MAKEFLAGS command parent; do
      mkdir -p "$work/tree" && echo "CMAKE_HOME_DIRECTORY:INTERNAL=$src" >"$work/tree/CMakeCache.txt"
      : >"$work/cmake.log"
      case $how in
        environment) mk "$name=$value" "$target" DESTDIR="$stage" ;;
        MAKEFLAGS) mk "MAKEFLAGS=$name=$value" "$target" DESTDIR="$stage" ;;
        command) mk "$target" DESTDIR="$stage" "$name=$value" ;;
        parent)
          printf 'all:\n\tMAKEFLAGS= $(MAKE) -C "$(SRC)" %s DESTDIR="$(STAGE)"\n' "$target" \
            >"$work/parent.mk"
          status=0
          make -f "$work/parent.mk" SRC="$src" STAGE="$stage" "$name=$value" >"$work/out" 2>&1 ||
            status=$?
          ;;
      esac
      expect_done "make $target with $name from the $how"
      if used "$name" "$value"; then
        [ $how = command ] || [ $how = MAKEFLAGS ] || fail "$name from the $how is used by make $target"
      else
        [ $how != command ] && [ $how != MAKEFLAGS ] ||
          fail "$name from the $how is not used by make $target"
      fi
      [ "$target" != install ] || { mk uninstall && expect_done uninstall; }
    done
  done
}

used() {  # NAME VALUE: whether the last make used that value of the setting
  case $1 in
    *_DIR) [ ! -e "$2" ] ;;
    JOBS) grep -q -- "-j $2\$" "$work/cmake.log" ;;
    CMAKE_ARGS) grep -q -- " $2\$" "$work/cmake.log" ;;
    PREFIX) [ -e "$stage$2/bin/vetsi" ] ;;
  esac
}

# make syntax in a setting is text: a `$(shell ...)` in DESTDIR or PREFIX on
# the command line runs nothing, neither in an install, which goes to the path
# as written, nor in an uninstall that refuses, nor in one that removes it.
make_syntax_not_run() {
  local text='$(shell touch '"$work"'/ran)' destdir path
  destdir=$work/d$text path=/opt/p$text
  mk install DESTDIR="$destdir" PREFIX="$path"
  expect_done "install to DESTDIR='$destdir' PREFIX='$path'"
  expect_installed "$destdir$path"
  mk uninstall DESTDIR="$work/elsewhere$text"
  expect_refused "uninstall elsewhere" "$work/elsewhere$text"
  mk uninstall PREFIX="$path" DESTDIR="$destdir"
  expect_done "uninstall of DESTDIR='$destdir' PREFIX='$path'"
  [ ! -e "$destdir" ] || fail "uninstall left $(find "$destdir")"
  mk clean BUILD_DIR="$text"
  expect_done "clean of BUILD_DIR='$text'"
  [ ! -e "$work/ran" ] || fail "make ran the \$(shell ...) of a setting"
}

# The directories that the install made above DESTDIR go with uninstall, and
# only those: a parent that was there before stays, empty as it is.
uninstall_destdir_parents() {
  local destdir
  mkdir "$work/existing"
  for destdir in "$work/made/by/install" "$work/existing/made/stage"; do
    mk install DESTDIR="$destdir" PREFIX="$prefix"
    expect_done "install to DESTDIR=$destdir"
    expect_installed "$destdir$prefix"
    mk uninstall
    expect_done "uninstall of DESTDIR=$destdir"
  done
  [ ! -e "$work/made" ] || fail "uninstall left what the install made: $(find "$work/made")"
  [ -d "$work/existing" ] || fail "uninstall removed $work/existing, which was there before"
  [ -z "$(ls -A "$work/existing")" ] || fail "uninstall left $(find "$work/existing")"
}

# An install interrupted at any moment, as Ctrl-C interrupts it (SIGINT to
# make and everything it runs), leaves a record of all it may have placed and
# no temporary, so that uninstall leaves nothing of it. Twenty moments at
# random: every other one within the placing of the files, which begins once
# the record is there.
install_interrupted_anywhere() {
  local record=$src/build/install_record.txt tmp=$work/tmp round pid start placing_at end
  local whole placing delay
  mkdir "$tmp"
  # The install in a process group of its own, as job control starts it: a
  # shell without it would start it with SIGINT ignored.
  set -m
  interruptible() {
    TMPDIR=$tmp make -C "$src" install DESTDIR="$stage" PREFIX="$prefix" >"$work/out" 2>&1 &
    pid=$!
  }
  # How long an install takes, and its placing of the files.
  mk configure
  start=${EPOCHREALTIME/./} placing_at=
  interruptible
  while kill -0 "$pid" 2>/dev/null; do
    [ -n "$placing_at" ] || [ ! -f "$record" ] || placing_at=${EPOCHREALTIME/./}
    sleep 0.002
  done
  wait "$pid" || fail "the uninterrupted install failed"
  end=${EPOCHREALTIME/./}
  whole=$((end - start)) placing=$((end - ${placing_at:-$start}))
  ((placing > 0)) || placing=1
  mk uninstall
  expect_done "uninstall of the uninterrupted install"
  for round in $(seq 20); do
    interruptible
    if ((round % 2 == 0)); then
      while [ ! -f "$record" ] && kill -0 "$pid" 2>/dev/null; do sleep 0.001; done
      delay=$(((RANDOM << 15 | RANDOM) % placing))
    else
      delay=$(((RANDOM << 15 | RANDOM) % whole))
    fi
    sleep "$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))"
    kill -INT -- "-$pid" 2>/dev/null || true
    wait "$pid" || true
    if [ -f "$record" ]; then
      mk uninstall
      expect_done "uninstall after the install interrupted at ${delay} us (round $round)"
    fi
    [ ! -e "$stage" ] ||
      fail "round $round, interrupted at ${delay} us: uninstall left $(find "$stage")"
    [ -z "$(ls -A "$tmp")" ] || fail "round $round: the install left $(ls -A "$tmp") in TMPDIR"
    [ -z "$(find "$work" -name '*.vetsi-new')" ] || fail "round $round: a temporary is left"
  done
}

# clean removes every build tree that a rule of the Makefile makes, at its
# default place: each tree setting (*_DIR) of the Makefile, as its rule leaves
# it (`make python`'s through a stand-in for the wheel's script, the
# JavaScript package's configured from bindings/js).
clean_every_tree() {
  local name default trees=()
  mkdir -p "$src/bindings/python"
  printf '#!/bin/sh\nmkdir -p "$1/dist" && echo wheel >"$1/dist/vetsi.whl"\n' \
    >"$src/bindings/python/make_wheel.sh"
  chmod +x "$src/bindings/python/make_wheel.sh"
  while read -r name default; do
    case $name in
      PYTHON_DIR) mk python ;;
      WASM_DIR) mkdir -p "$src/$default" &&
        echo "CMAKE_HOME_DIRECTORY:INTERNAL=$src/bindings/js" >"$src/$default/CMakeCache.txt" ;;
      *) cmake -S "$src" -B "$src/$default" >/dev/null ;;
    esac
    [ -d "$src/$default" ] || fail "no tree $default made for $name"
    trees+=("$default")
  done < <(sed -n 's/^\$(call setting,\([A-Z0-9_]*_DIR\),\([^)]*\))$/\1 \2/p' "$src/Makefile")
  [[ " ${trees[*]} " == *" build "* ]] || fail "no tree setting found in the Makefile"
  mk clean
  expect_done clean
  for default in "${trees[@]}"; do
    [ ! -e "$src/$default" ] || fail "make clean left $default"
  done
  # A directory that `make python` is given and that is no tree of this
  # source is refused, and so is cleaning it later.
  mkdir "$work/mine" && echo mine >"$work/mine/file"
  mk python PYTHON_DIR="$work/mine"
  expect_refused "make python into $work/mine" "$work/mine"
  expect_content "$work/mine/file" mine
}

# `make run` writes the program's bytes to standard output and nothing else:
# the build's lines go to standard error.
run_output_only_program() {
  status=0
  (cd "$src" && make run) >"$work/stdout" 2>"$work/out" || status=$?
  expect_done "make run"
  [ "$(od -An -c "$work/stdout")" = "$(printf 'the program alone\r\n' | od -An -c)" ] ||
    fail "make run wrote to standard output: $(od -An -c "$work/stdout")"
  grep -qF "building the program" "$work/out" || fail "the build's lines are lost"
}

# make test's summary says why each skipped test was skipped, and names the
# tests that passed with a part left out, with the reason each one gave.
test_summary_reasons() {
  mk test
  expect_done "make test"
  local line
  for line in "Skipped, and why:" $'\tskipped_whole: no frobnicator' \
    $'\tskipped_gtest: no x87 unit here' "Passed with a part left out, and why:" \
    $'\tskipped_part: no wobbler (its part)'; do
    grep -qxF -- "$line" "$work/out" || fail "make test does not say: $line"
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
