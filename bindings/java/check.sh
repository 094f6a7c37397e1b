#!/bin/sh
# check.sh OUT_DIR JNI_LIBRARY ORACLE VERSION: `mvn verify` over the binding
# (maven.sh), its tests comparing with ORACLE, as CTest runs it; then no test
# may have been skipped. Exits 77, the tests' code for skipped, saying why,
# where Maven or a JDK is missing, or where Maven could not fetch its plugins
# (it needs the network for its first build).
set -eu
out=$1 library=$2 version=$4
# The tests run in bindings/java: the helper's path must hold from there.
oracle=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
here=$(cd "$(dirname "$0")" && pwd)
for tool in mvn java javac; do
  command -v $tool >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
mkdir -p "$out"
rc=0
"$here/maven.sh" "$out" "$library" "$version" verify -Dvetsi.oracle="$oracle" \
  -Dvetsi.vectors="$here/../../tests/conformance/vectors.txt" >"$out/maven.log" 2>&1 || rc=$?
cat "$out/maven.log"
if [ $rc -ne 0 ]; then
  if grep -q 'Could not \(resolve\|transfer\)\|Unknown host\|Non-resolvable' "$out/maven.log"; then
    echo "skipped: Maven could not fetch its plugins or JUnit (no network to its repository?)"
    exit 77
  fi
  exit $rc
fi
# Surefire and Failsafe write a report of each test class; a skipped test
# there is a failure here.
if grep -l 'skipped="[1-9]' "$out"/surefire-reports/*.xml "$out"/failsafe-reports/*.xml \
    2>/dev/null; then
  echo "tests were skipped (the reports above)"
  exit 1
fi
grep -q 'testcase' "$out"/failsafe-reports/*.xml || { echo "the jar's own test did not run"; exit 1; }
