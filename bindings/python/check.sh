#!/bin/sh
# check.sh OUT_DIR SHARED_LIBRARY: the wheel built into OUT_DIR and tested, as
# CTest runs it. Exits 77, the tests' code for skipped, saying why, where the
# interpreter (PYTHON, default /usr/bin/python3) cannot build the wheel;
# test_wheel.sh does the same for what the tests need.
set -eu
python=${PYTHON:-/usr/bin/python3}
here=$(cd "$(dirname "$0")" && pwd)
[ -x "$python" ] || { echo "skipped: no $python"; exit 77; }
"$python" -c '
import os, sys, sysconfig
import setuptools, wheel
sys.exit(not os.path.exists(os.path.join(sysconfig.get_paths()["include"], "Python.h")))' \
  2>/dev/null || { echo "skipped: $python lacks setuptools, wheel or its C headers"; exit 77; }
PYTHON=$python "$here/make_wheel.sh" "$1"
PYTHON=$python "$here/test_wheel.sh" "$1/dist" "$1/test" "$2"
