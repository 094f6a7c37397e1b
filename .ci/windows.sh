#!/usr/bin/env bash
# The windows stage of .ci/run (run alone, it needs the Debian packages of
# .ci/run's WINDOWS_PACKAGES, which that stage installs first, and builds the
# Linux program of the test stage's build/ where it is missing).
source "$(dirname "$0")/lib.sh"

# vetsi.exe for Windows (x86-64) with its tests, then the unit tests, the
# conformance vectors, the fuzz replays and the launcher's process tests under
# Wine, the same dialogues through both programs (the Linux one of the test
# stage's build), one run at a console, and last `make windows32`, the 32-bit
# program, compiled and linked only (Wine here runs only 64-bit programs). The Wine prefix is made in the build tree in
# a step of its own, and its server runs for the whole stage.
windows() {
  test_build vetsi || return 1
  local dir=build-windows rc=0
  local prefix=$PWD/$dir/wineprefix
  configure_and_build "$dir" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/mingw-x86_64.cmake" \
    -DVETSI_WERROR=ON -DVETSI_BUILD_TESTS=ON || return 1
  rm -rf "$prefix"
  tools/wine-run "$prefix" || return 1
  # One server for the whole stage (it starts only once the one that made the
  # prefix has gone). Its session's own processes start here, with their output
  # going nowhere: started by the first test, they would hold that test's pipes
  # open after it ends.
  WINEPREFIX=$prefix wineserver -p || { echo "no persistent wineserver"; return 1; }
  tools/wine-run "$prefix" wineboot >/dev/null 2>&1 || { echo "the Wine session did not start"; return 1; }
  ctest_in "$dir" &&
    tests/windows/same_bytes.sh build/vetsi "$dir/vetsi.exe" "$prefix" &&
    tests/windows/console_check.sh "$dir/vetsi.exe" "$prefix" &&
    windows_zip "$dir" &&
    windows32 || rc=1
  WINEPREFIX=$prefix wineserver -k
  return $rc
}

# The Windows build's package: a ZIP that holds the program and vetsi-realtext.
windows_zip() {  # DIR
  (cd "$1" && cpack -G ZIP) >"$1/cpack.log" 2>&1 || { cat "$1/cpack.log"; return 1; }
  local zip=("$1"/vetsi-*.zip)
  echo "   $(basename "${zip[0]}")"
  cmake -E tar tf "${zip[0]}" >"$1/zip.list" && grep -q '/bin/vetsi\.exe$' "$1/zip.list" &&
    grep -q '/bin/vetsi-realtext\.exe$' "$1/zip.list" ||
    { echo "no vetsi.exe or no vetsi-realtext.exe in ${zip[0]}"; return 1; }
}

# The 32-bit program, built where `make windows32` puts it, must be one: a
# tree that kept another toolchain would hold an x86-64 program. The make rule
# is what this checks, so it builds through make.
windows32() {
  local dir=build-windows-i686
  mkdir -p "$dir"
  make windows32 JOBS="$JOBS" CMAKE_ARGS="-DVETSI_WERROR=ON -DVETSI_BUILD_TESTS=OFF" \
    >"$dir/make.log" 2>&1 || { cat "$dir/make.log"; return 1; }
  [[ $(i686-w64-mingw32-objdump -f "$dir/vetsi.exe") == *"file format pei-i386"* ]] ||
    { echo "$dir/vetsi.exe is no 32-bit x86 program"; return 1; }
}

# In a list, as .ci/run's stages run: a failing step fails the stage where
# the function says so, not wherever one fails.
windows || exit
