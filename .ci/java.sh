#!/usr/bin/env bash
# The Java binding in CI's bindings stage: .ci/java.sh BUILD_DIR JOBS, BUILD_DIR
# a tree of this project configured with its tests (the bindings stage's).
# Builds the JNI library and the test helper there, runs `mvn verify` through
# bindings/java/check.sh (the same run as the `java` test of `make test`),
# which fails here on a skipped test as it does on a failed one, then
# `make java` and its three jars. Needs a JDK and Maven (the stage installs
# them), and Maven's central repository for the plugins on a first build.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1 jobs=${2:-2}
cmake --build "$dir" -j "$jobs" --target vetsi_java vetsi_java_oracle >"$dir/java-build.log" 2>&1 ||
  { cat "$dir/java-build.log"; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
rc=0
bindings/java/check.sh "$dir/java" "$dir/bindings/java/libvetsi_java.so" \
  "$dir/bindings/java/vetsi_java_oracle" "$version" >"$dir/java.log" 2>&1 || rc=$?
grep -E 'Tests run:|BUILD|skipped' "$dir/java.log" | sed 's/^/   /'
if [ $rc -ne 0 ]; then
  cat "$dir/java.log"
  [ $rc -eq 77 ] && echo "the Java tests were skipped, which fails here"
  exit 1
fi
make java JAVA_DIR="$dir/java-jar" JOBS="$jobs" CMAKE_ARGS=-DVETSI_WERROR=ON \
  >"$dir/java-jar.log" 2>&1 || { cat "$dir/java-jar.log"; exit 1; }
for jar in "" -sources -javadoc; do
  [ -s "$dir/java-jar/vetsi-$version$jar.jar" ] ||
    { echo "make java made no vetsi-$version$jar.jar"; exit 1; }
done
jar tf "$dir/java-jar/vetsi-$version.jar" | grep -q '^org/vetsi/native/linux-x86_64/libvetsi_java\.so$' ||
  { echo "the jar carries no native library"; exit 1; }
echo "   make java: vetsi-$version.jar, -sources.jar, -javadoc.jar"
