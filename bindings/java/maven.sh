#!/bin/sh
# maven.sh OUT_DIR JNI_LIBRARY VERSION MAVEN_ARGS...: Maven run over
# bindings/java with its output in OUT_DIR (the classes, the reports, and the
# jars vetsi-VERSION.jar, -sources.jar, -javadoc.jar), the JNI library packed
# as the jar's library for this platform.
set -eu
out=$(mkdir -p "$1" && cd "$1" && pwd) library=$2 version=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
case "$(uname -s)-$(uname -m)" in
  Linux-x86_64) platform=linux-x86_64 ;;
  *) echo "maven.sh: no jar for $(uname -s)-$(uname -m) yet (docs/bindings.md: adding a platform)" >&2
     exit 1 ;;
esac
resources=$out/native-resources
rm -rf "$resources"
mkdir -p "$resources/org/vetsi/native/$platform"
cp "$library" "$resources/org/vetsi/native/$platform/libvetsi_java.so"
exec mvn -B -ntp -Dstyle.color=never -f "$here/pom.xml" -Drevision="$version" -Dvetsi.build.directory="$out" \
  -Dvetsi.native.resources="$resources" "$@"
