#!/bin/sh
# make_wheel.sh OUT_DIR [CMAKE_ARGS...]: the wheel of `pip install .` in
# OUT_DIR/dist, built by pip through pyproject.toml (scikit-build-core driving
# the project's CMake build, in OUT_DIR/build) without writing into the
# sources. PYTHON names the interpreter (default /usr/bin/python3). Where it
# has scikit-build-core, the build uses it and needs no network; elsewhere
# pip fetches the backend that pyproject.toml names.
set -eu
out=$(realpath -m "$1")
shift
root=$(cd "$(dirname "$0")/../.." && pwd)
python=${PYTHON:-/usr/bin/python3}
isolation=
"$python" -c 'import scikit_build_core' 2>/dev/null && isolation=--no-build-isolation
rm -rf "$out/dist"
mkdir -p "$out"
CMAKE_ARGS="$*" CMAKE_BUILD_PARALLEL_LEVEL=${JOBS:-2} "$python" -m pip wheel -q --no-deps \
  --disable-pip-version-check $isolation -w "$out/dist" --config-settings "build-dir=$out/build" "$root" \
  >"$out/wheel.log" 2>&1 || { cat "$out/wheel.log"; exit 1; }
ls "$out"/dist/*.whl
