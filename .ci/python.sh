#!/bin/bash
# .ci/python.sh WORK_DIR SHARED_LIBRARY: the Python package as its users get
# it, each step in a fresh venv of /usr/bin/python3 (PYTHON names another):
#   1. `pip install .` from a clean clone of this repository, which must leave
#      the clone as it was;
#   2. `python -m build`: the sdist and the wheel;
#   3. the sdist built and installed offline (--no-index, --no-build-isolation,
#      with the backend from a wheelhouse fetched beforehand);
#   4. the wheel repaired by auditwheel to the manylinux tag of this glibc, with
#      LICENSE inside, and `twine check` of it and the sdist;
#   5. the repaired wheel installed with the pinned test dependencies
#      (bindings/python/ci-requirements.txt), then mypy --strict over the tests
#      and the tests, the array calls and the Dask cluster among them,
#      SHARED_LIBRARY's C interface being the random rounds' reference.
set -euo pipefail
work=$(realpath -m "$1")
library=$(realpath "$2")
root=$(cd "$(dirname "$0")/.." && pwd)
python=${PYTHON:-/usr/bin/python3}
pip_quiet=(-q --disable-pip-version-check)
rm -rf "$work"
mkdir -p "$work"
step() { echo "python: $*"; }

venv() {  # DIR: a fresh venv
  "$python" -m venv "$1"
}

step "pip install . from a clean clone"
git clone -q --no-local "$root" "$work/clone"
venv "$work/install"
"$work/install/bin/pip" install "${pip_quiet[@]}" "$work/clone"
(cd "$work" && "$work/install/bin/python" -c \
  'import vetsi; assert vetsi.format(vetsi.parse("2e126")) == " 2.0E+0126"')
left=$(git -C "$work/clone" status --porcelain --ignored)
[ -z "$left" ] || { echo "pip install . wrote into the source tree:"; echo "$left"; exit 1; }

step "python -m build"
venv "$work/tools"
"$work/tools/bin/pip" install "${pip_quiet[@]}" -r "$root/bindings/python/ci-requirements.txt"
"$work/tools/bin/python" -m build -o "$work/dist" "$work/clone" >"$work/build.log" 2>&1 ||
  { cat "$work/build.log"; exit 1; }
sdist=$(echo "$work"/dist/vetsi-*.tar.gz)
wheel=$(echo "$work"/dist/vetsi-*.whl)

step "the sdist, offline"
"$work/tools/bin/pip" download "${pip_quiet[@]}" --no-deps -d "$work/wheelhouse" \
  -r "$root/bindings/python/backend-requirements.txt"
venv "$work/offline"
"$work/offline/bin/pip" install "${pip_quiet[@]}" --no-index --find-links "$work/wheelhouse" \
  -r "$root/bindings/python/backend-requirements.txt"
"$work/offline/bin/pip" install "${pip_quiet[@]}" --no-index --no-build-isolation "$sdist"
(cd "$work" && "$work/offline/bin/python" -c \
  'import vetsi; assert vetsi.format(1.5, 8, 3) == "   1.500"')

step "auditwheel, twine check"
glibc=$("$python" -c 'import platform; print(platform.libc_ver()[1].replace(".", "_"))')
"$work/tools/bin/auditwheel" repair --plat "manylinux_${glibc}_$(uname -m)" \
  -w "$work/repaired" "$wheel" >"$work/auditwheel.log" 2>&1 ||
  { cat "$work/auditwheel.log"; exit 1; }
repaired=$(echo "$work"/repaired/vetsi-*manylinux_*.whl)
"$work/tools/bin/python" - "$repaired" <<'PYTHON'
import sys, zipfile
names = zipfile.ZipFile(sys.argv[1]).namelist()
assert any(n.endswith(".dist-info/licenses/LICENSE") for n in names), names
assert any(n.endswith("py.typed") for n in names) and any(n.endswith(".pyi") for n in names)
PYTHON
"$work/tools/bin/twine" check --strict "$repaired" "$sdist"

step "the tests, from the repaired wheel"
"$work/tools/bin/pip" install "${pip_quiet[@]}" --no-deps "$repaired"
cd "$root/bindings/python/tests"
"$work/tools/bin/python" -m mypy --strict --cache-dir "$work/mypy" .
VETSI_C_LIBRARY=$library PYTHONDONTWRITEBYTECODE=1 \
  "$work/tools/bin/python" -m pytest -q -p no:cacheprovider -W error::pytest.PytestUnraisableExceptionWarning .
