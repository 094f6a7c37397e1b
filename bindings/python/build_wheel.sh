#!/bin/sh
# The wheel: build_wheel.sh PYTHON LIBRARY_BUILD DIST_DIR WORK_DIR. Everything
# the build writes goes to WORK_DIR, none of it into the sources.
set -eu
python=$1 library=$(realpath "$2") dist=$(realpath -m "$3") work=$(realpath -m "$4")
mkdir -p "$dist" "$work"
cd "$(dirname "$0")"
VETSI_LIBRARY_BUILD=$library "$python" setup.py -q \
  egg_info --egg-base "$work" \
  build --build-base "$work/build" \
  bdist_wheel --bdist-dir "$work/bdist" --dist-dir "$dist" >"$work/wheel.log" 2>&1 ||
  { cat "$work/wheel.log"; exit 1; }
