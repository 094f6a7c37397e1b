#!/bin/sh
# run.sh [JMH_ARGS...]: the JMH benchmarks of org.vetsi (ConversionBench)
# against the jar of `make java` (build-java/vetsi-<version>.jar), built into
# build-java/bench; JMH_ARGS go to JMH (default: a short run, -f 1 -wi 3 -w 1
# -i 5 -r 1). run.sh --rounds [ROUNDS]: the same rows taking turns in one
# process, each keeping its least time (Rounds.java), for a loaded machine.
# Maven fetches JMH once from its central repository.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
jar=$(ls "$root"/build-java/vetsi-*.jar | grep -v -- '-\(sources\|javadoc\)\.jar$' | head -1)
[ -f "$jar" ] || { echo "run.sh: no jar; run make java first" >&2; exit 1; }
mkdir -p "$root/build-java/bench"
mvn -B -q -ntp -f "$root/bench/java/pom.xml" -Dvetsi.jar="$jar" \
  -Dvetsi.bench.directory="$root/build-java/bench" package >"$root/build-java/bench/maven.log" 2>&1 ||
  { cat "$root/build-java/bench/maven.log"; exit 1; }
if [ "${1:-}" = --rounds ]; then
  shift
  exec java -cp "$root/build-java/bench/benchmarks.jar:$jar" org.vetsi.bench.Rounds "$@"
fi
[ $# -gt 0 ] || set -- -f 1 -wi 3 -w 1 -i 5 -r 1
exec java -cp "$root/build-java/bench/benchmarks.jar:$jar" org.openjdk.jmh.Main ConversionBench "$@"
