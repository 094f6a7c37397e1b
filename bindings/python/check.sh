#!/bin/sh
# check.sh OUT_DIR SHARED_LIBRARY: the extension built by CMake as the wheel
# builds it (bindings/python/extension.cmake, in OUT_DIR/build), put beside the
# package's Python files in OUT_DIR/site, and tested there: mypy --strict over
# the tests, then pytest, as CTest runs it. The packaging itself (pip install
# ., the sdist, the manylinux wheel) is CI's, in .ci/python.sh. Exits 77, the
# tests' code for skipped, saying why, where the interpreter (PYTHON, default
# /usr/bin/python3) lacks its headers, pytest or mypy.
set -eu
python=${PYTHON:-/usr/bin/python3}
here=$(cd "$(dirname "$0")" && pwd)
out=$(realpath -m "$1")
[ -x "$python" ] || { echo "skipped: no $python"; exit 77; }
"$python" -c '
import os, sys, sysconfig
sys.exit(not os.path.exists(os.path.join(sysconfig.get_paths()["include"], "Python.h")))' \
  2>/dev/null || { echo "skipped: $python lacks its C headers (python3-dev)"; exit 77; }
for module in pytest mypy; do
  "$python" -c "import $module" 2>/dev/null ||
    { echo "skipped: $python has no module $module"; exit 77; }
done
cmake -S "$here/../.." -B "$out/build" -DCMAKE_BUILD_TYPE=Release -DVETSI_PYTHON_EXTENSION=ON \
  -DPython_EXECUTABLE="$python" -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DVETSI_BUILD_TESTS=OFF \
  -DVETSI_BUILD_BENCH=OFF -DVETSI_BUILD_PROGRAM=OFF -DVETSI_INSTALL=OFF >"$out.log" 2>&1 &&
  cmake --build "$out/build" -j "${JOBS:-2}" --target vetsi_python >>"$out.log" 2>&1 ||
  { cat "$out.log"; exit 1; }
rm -rf "$out/site"
mkdir -p "$out/site"
cp -R "$here/vetsi" "$out/site/"
cp "$out/build/bindings/_vetsi.abi3.so" "$out/site/vetsi/"
cd "$here/tests"
PYTHONPATH=$out/site "$python" -m mypy --strict --cache-dir "$out/mypy" .
PYTHONPATH=$out/site VETSI_C_LIBRARY=$2 PYTHONDONTWRITEBYTECODE=1 \
  "$python" -m pytest -q -p no:cacheprovider .
