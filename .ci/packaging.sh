#!/usr/bin/env bash
# The packaging stage of .ci/run (run alone, it needs the Debian packages of
# .ci/run's PACKAGES, and builds what it uses of the test stage's build/).
source "$(dirname "$0")/lib.sh"

# The C++ standards in which the library's consumer is built.
CONSUMER_STANDARDS=${VETSI_CONSUMER_STANDARDS:-17,20}

# The packages of the release build, static and shared: made by cpack, held to
# lintian (no error, no warning), installed by dpkg into scratch roots (a real
# installation, without touching the machine's own), and used there as an
# installed system uses them: vetsi runs a dialogue, its manual page renders
# without a warning, and the consumer builds and runs in each of
# CONSUMER_STANDARDS through pkg-config and find_package against each root,
# and through add_subdirectory and FetchContent (a clone of this commit, as
# GIT_TAG; the ref that docs/library.md names must exist) against the sources;
# the programs of examples/ build against each root and print what they
# should. Then the shared library's ABI against its baseline, `make install`
# where GoogleTest is missing, and the install and manual page tests of the
# test stage's build, which skipped them in part where groff or pkg-config
# were missing.
packaging() {
  local dir=build-ci-pkg
  rm -rf "$dir"
  package_tree "$dir/static" -DBUILD_SHARED_LIBS=OFF &&
    package_tree "$dir/shared" -DBUILD_SHARED_LIBS=ON -DVETSI_BUILD_PROGRAM=OFF || return 1
  local program=("$dir"/static/vetsi_*.deb) deb
  local static=("${program[0]}" "$dir"/static/vetsi-dev_*.deb)
  local shared=("$dir"/shared/libvetsi-realtext*.deb "$dir"/shared/vetsi-dev_*.deb)
  for deb in "${static[@]}" "${shared[@]}" "$dir"/static/vetsi-*.tar.gz; do
    echo "   $(basename "$deb")"
  done
  lint "${static[@]}" && lint "${shared[@]}" || return 1
  dpkg-deb -c "${program[0]}" >"$dir/contents" &&
    grep -q ' \./usr/share/man/man1/vetsi\.1\.gz$' "$dir/contents" ||
    { echo "no gzipped manual page in ${program[0]}"; return 1; }
  grep -q ' \./usr/bin/vetsi-realtext$' "$dir/contents" &&
    grep -q ' \./usr/share/man/man1/vetsi-realtext\.1\.gz$' "$dir/contents" ||
    { echo "no vetsi-realtext, or no manual page of it, in ${program[0]}"; return 1; }

  dpkg_root "$dir/root-static" "${static[@]}" && dpkg_root "$dir/root-shared" "${shared[@]}" ||
    return 1
  local root=$PWD/$dir/root-static out
  out=$(printf '3 5\r\n\r\n' | "$root/usr/bin/vetsi" | od -An -c | tr -s ' \n' ' ')
  [ "$out" = "$(printf 'Zadej 2 cisla: vetsi je:    5.000\r\n' | od -An -c | tr -s ' \n' ' ')" ] ||
    { echo "the installed vetsi wrote:$out"; return 1; }
  gzip -dc "$root/usr/share/man/man1/vetsi.1.gz" >"$dir/vetsi.1" &&
    out=$(groff -man -ww -z "$dir/vetsi.1" 2>&1) && [ -z "$out" ] || { echo "groff: $out"; return 1; }

  consumers "$dir/consumer-static" "$dir/root-static" &&
    consumers "$dir/consumer-shared" "$dir/root-shared" &&
    consumer_cmake "$dir/consumer-subdirectory" -DVETSI_FROM=subdirectory -DVETSI_SOURCE_DIR="$PWD" &&
    documented_ref >/dev/null &&
    consumer_cmake "$dir/consumer-fetch" -DVETSI_FROM=fetch -DVETSI_SOURCE_DIR="$PWD" \
      -DVETSI_GIT_TAG="$(git rev-parse HEAD)" || return 1
  # examples/, built against each root and run, each output as expected.
  examples/run_examples.sh "$dir/root-static/usr" "$dir/examples-static" &&
    examples/run_examples.sh "$dir/root-shared/usr" "$dir/examples-shared" || return 1
  abi/baseline check "$dir/abi" | sed 's/^/   /' &&
    install_without_gtest "$dir/no-gtest" &&
    test_build && ctest_in build -R '^(ManualPage\.|install\.)' --no-tests=error
}

# The packages of a fresh release tree, configured and nothing built: cpack
# builds what they hold.
package_tree() {  # DIR CMAKE_ARGS...
  local dir=$1
  shift
  mkdir -p "$dir"
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DVETSI_WERROR=ON \
    -DVETSI_BUILD_TESTS=OFF -DVETSI_BUILD_BENCH=OFF "$@" >"$dir/cpack.log" 2>&1 &&
    (cd "$dir" && cpack -G DEB && cpack -G TGZ) >>"$dir/cpack.log" 2>&1 || { cat "$dir/cpack.log"; return 1; }
}

# The commit of the ref in docs/library.md's FetchContent example, which must
# name one of this repository (a branch such as main, or a commit). A fresh
# clone may have the branch only as origin's.
documented_ref() {
  local ref
  ref=$(sed -n 's/.*FetchContent_Declare(vetsi GIT_REPOSITORY .* GIT_TAG \([^ )]*\).*/\1/p' \
    docs/library.md)
  git rev-parse -q --verify "$ref^{commit}" || git rev-parse -q --verify "origin/$ref^{commit}" ||
    { echo "docs/library.md names GIT_TAG '$ref', no ref of this repository" >&2; return 1; }
}

# `make install` on a machine without GoogleTest (CMake told it is missing):
# it configures with the tests off, builds no test, installs, and `make
# uninstall` then leaves nothing.
install_without_gtest() {  # DIR
  local dir=$1
  mkdir -p "$dir"
  make install BUILD_DIR="$dir/build" DESTDIR="$PWD/$dir/root" PREFIX=/usr JOBS="$JOBS" \
    CMAKE_ARGS="-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DVETSI_WERROR=ON" >"$dir/make.log" 2>&1 &&
    [ -x "$dir/root/usr/bin/vetsi" ] && [ -f "$dir/root/usr/include/vetsi/realtext.h" ] &&
    make uninstall BUILD_DIR="$dir/build" >>"$dir/make.log" 2>&1 && [ ! -e "$dir/root" ] ||
    { cat "$dir/make.log"; echo "make install without GoogleTest failed"; return 1; }
  echo "   make install without GoogleTest: installed, and uninstalled to nothing"
}

# lintian on one build's packages; its output is shown (notes are allowed),
# without its complaint that CI runs it as root.
lint() {  # DEB...
  local rc=0
  lintian --fail-on error,warning --info "$@" >build-ci-pkg/lintian.log 2>&1 || rc=$?
  grep -v 'running with root privileges' build-ci-pkg/lintian.log | sed 's/^/   lintian: /'
  if [ $rc -eq 0 ]; then
    echo "   lintian: no error, no warning: $(basename -a "$@" | tr '\n' ' ')"
  else
    echo "   lintian: errors or warnings"
  fi
  return $rc
}

# The packages installed by dpkg into a scratch root. The root holds no C
# library: the dependencies of the shared library's package on the system's
# own libraries are met outside it, by the machine's.
dpkg_root() {  # ROOT DEB...
  local root=$1
  shift
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
  touch "$root/var/lib/dpkg/status"
  dpkg --root="$root" --force-depends -i "$@" >"$root.log" 2>&1 || { cat "$root.log"; return 1; }
}

# The consumer (tests/install/consumer) against the installed library of ROOT:
# compiled with the flags of its pkg-config file, and built through its CMake
# package; each program must run.
consumers() {  # DIR ROOT
  local dir=$1 root=$PWD/$2 pc lib standard
  pc=$(dirname "$(find "$root/usr/lib" -name vetsi-realtext.pc)")
  lib=$(dirname "$pc")
  mkdir -p "$dir"
  for standard in ${CONSUMER_STANDARDS//,/ }; do
    # shellcheck disable=SC2046  # the flags are words
    c++ -std=c++$standard tests/install/consumer/main.cpp -o "$dir/consumer_pc$standard" \
      $(PKG_CONFIG_PATH=$pc pkg-config --cflags --libs vetsi-realtext) &&
      LD_LIBRARY_PATH=$lib "$dir/consumer_pc$standard" | sed "s|^|   ${dir#*/}/pkg-config: |" ||
      return 1
  done
  LD_LIBRARY_PATH=$lib consumer_cmake "$dir/cmake" -DCMAKE_PREFIX_PATH="$root/usr" \
    -DVETSI_VERSION="$(PKG_CONFIG_PATH=$pc pkg-config --modversion vetsi-realtext)"
}

consumer_cmake() {  # DIR CMAKE_ARGS...: the consumer built in CONSUMER_STANDARDS and run
  local dir=$1 standard
  shift
  cmake -S tests/install/consumer -B "$dir" -DCMAKE_BUILD_TYPE=Release \
    -DVETSI_CONSUMER_STANDARDS="$CONSUMER_STANDARDS" "$@" >"$dir.log" 2>&1 &&
    cmake --build "$dir" -j "$JOBS" >>"$dir.log" 2>&1 || { cat "$dir.log"; return 1; }
  for standard in ${CONSUMER_STANDARDS//,/ }; do
    "$dir/consumer$standard" | sed "s|^|   ${dir#*/}: |" || return 1
  done
}

# In a list, as .ci/run's stages run: a failing step fails the stage where
# the function says so, not wherever one fails.
packaging || exit
