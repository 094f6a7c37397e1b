#!/bin/sh
# make_wheel.sh OUT_DIR [CMAKE_ARGS...]: the wheel in OUT_DIR/dist. The library
# is built for it in OUT_DIR/library, position-independent so that the
# extension can hold it, and the wheel is built from the sources without
# writing into them. PYTHON names the interpreter (default /usr/bin/python3).
set -eu
out=$(realpath -m "$1")
shift
here=$(cd "$(dirname "$0")" && pwd)
python=${PYTHON:-/usr/bin/python3}
mkdir -p "$out"
cmake -S "$here/../.." -B "$out/library" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DVETSI_BUILD_TESTS=OFF -DVETSI_BUILD_BENCH=OFF \
  -DVETSI_INSTALL=OFF "$@" >/dev/null
cmake --build "$out/library" -j "${JOBS:-2}" --target vetsi_realtext >"$out/library.log" 2>&1 ||
  { cat "$out/library.log"; exit 1; }
rm -rf "$out/dist" "$out/work"
mkdir -p "$out/work"
cd "$here"
VETSI_LIBRARY_BUILD=$out/library "$python" setup.py -q \
  egg_info --egg-base "$out/work" \
  build --build-base "$out/work/build" \
  bdist_wheel --bdist-dir "$out/work/bdist" --dist-dir "$out/dist" >"$out/wheel.log" 2>&1 ||
  { cat "$out/wheel.log"; exit 1; }
ls "$out"/dist/*.whl
