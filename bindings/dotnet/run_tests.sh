#!/bin/sh
# run_tests.sh WORK_DIR SHARED_LIBRARY VECTORS_FILE [VERSION]: Vetsi.dll and
# its test program compiled with Mono's mcs (warnings as errors, and the
# documentation file written, so that a public name without its /// comment
# fails) into WORK_DIR, and the program run with Mono over the vectors
# against SHARED_LIBRARY, which the P/Invoke finds by the library's own name;
# VERSION, where given, is the one RealText.Version must report. Exits 77,
# the tests' code for skipped, where mcs or mono is missing.
set -eu
for tool in mcs mono; do
  command -v $tool >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
work=$1 library=$(realpath "$2") vectors=$3 version=${4-}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work/lib"
ln -s "$library" "$work/lib/libvetsi_realtext.so"
mcs -warnaserror -target:library -doc:"$work/Vetsi.xml" -out:"$work/Vetsi.dll" "$here/Vetsi.cs"
mcs -warnaserror -r:"$work/Vetsi.dll" -out:"$work/VectorsTest.exe" "$here/tests/VectorsTest.cs"
LD_LIBRARY_PATH=$work/lib mono "$work/VectorsTest.exe" "$vectors" $version
