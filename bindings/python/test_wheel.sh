#!/bin/sh
# test_wheel.sh WHEEL_DIR WORK_DIR [C_LIBRARY]: the wheel installed offline
# into a fresh venv (with the system's site packages, for pytest and mypy),
# then mypy --strict over the tests and the tests themselves; C_LIBRARY is the
# shared library whose C interface the random rounds compare with. Exits 77,
# the tests' code for skipped, where a tool is missing. PYTHON names the
# interpreter (default /usr/bin/python3).
set -eu
wheels=$(realpath "$1") work=$(realpath -m "$2")
here=$(cd "$(dirname "$0")" && pwd)
python=${PYTHON:-/usr/bin/python3}
for module in venv ensurepip pytest mypy; do
  "$python" -c "import $module" 2>/dev/null ||
    { echo "skipped: $python has no module $module"; exit 77; }
done
rm -rf "$work"
"$python" -m venv --system-site-packages "$work/venv"
"$work/venv/bin/python" -m pip install -q --no-index --disable-pip-version-check \
  "$wheels"/vetsi-*.whl
cd "$here/tests"
"$work/venv/bin/python" -m mypy --strict --cache-dir "$work/mypy" .
VETSI_C_LIBRARY=${3:-} PYTHONDONTWRITEBYTECODE=1 \
  "$work/venv/bin/python" -m pytest -q -p no:cacheprovider .
