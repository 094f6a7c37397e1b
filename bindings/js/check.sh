#!/usr/bin/env bash
# The JavaScript package's checks. Builds the package with emscripten into
# BUILD_DIR (the library, the program, the modules, the npm tarball), then
# runs its Node tests (the conformance vectors, every error, the arithmetic, a
# randomized round against the native library, runProgram against the native
# program, the buffers when memory runs out, the page's server, an offline
# install of the tarball), holds its TypeScript declarations to `tsc
# --strict`, and drives the web page in Debian's headless Chromium with
# playwright-core (tests/page_check.mjs).
#   bindings/js/check.sh [--optional] ORACLE BUILD_DIR [PROGRAM]
# ORACLE is the native build's tests/js/vetsi_js_oracle, PROGRAM its vetsi
# (by default the one of ORACLE's build), which runProgram must match. It installs nothing:
# TypeScript and playwright-core come from `npm ci` in bindings/js (pinned by its
# package-lock.json), the rest from Debian (CI's bindings stage installs
# both). With --optional, as `make test` runs it, a missing emscripten or Node
# skips the whole (exit 77) and a missing TypeScript, Chromium or playwright-core skips its
# part, each with a message; without, anything missing fails.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
optional=false
if [ "${1:-}" = --optional ]; then
  optional=true
  shift
fi
[ $# -eq 2 ] || [ $# -eq 3 ] || { echo "usage: $0 [--optional] ORACLE BUILD_DIR [PROGRAM]" >&2; exit 2; }
oracle=$1 build=$2
program=${3:-$(dirname "$oracle")/../../vetsi}
[ -x "$program" ] || { echo "no native program at $program" >&2; exit 1; }
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")

missing() {  # WHAT: a tool is missing; a failure, or with --optional a skip
  if $optional; then
    echo "skipped: $1"
  else
    echo "missing: $1"
    exit 1
  fi
}
for tool in em++ node npm; do
  command -v "$tool" >/dev/null || { missing "$tool (the JavaScript package's tests)"; exit 77; }
done

# Debian's emscripten finds its own Node modules only through NODE_PATH.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
mkdir -p "$build"
emcmake cmake -S "$here" -B "$build" -DVETSI_WERROR=ON >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j "${JOBS:-2}" >"$build/build.log" 2>&1 || { cat "$build/build.log"; exit 1; }

VETSI_JS_BUILD=$build VETSI_ORACLE=$oracle VETSI_PROGRAM=$program node --test "$here"/tests/*.test.mjs

if [ -x "$here/node_modules/.bin/tsc" ]; then
  # The declarations as a user's project sees them: the package under its name.
  mkdir -p "$build/types/node_modules"
  ln -sfn ../../package "$build/types/node_modules/vetsi"
  cp "$here/tests/types/usage.ts" "$build/types/"
  "$here/node_modules/.bin/tsc" --strict --noEmit --module nodenext --moduleResolution nodenext \
    --target es2022 --lib es2022,dom "$build/types/usage.ts"
  echo "tsc --strict: the declarations pass"
else
  missing "TypeScript (npm ci in bindings/js)"
fi

if [ ! -x /usr/bin/chromium ]; then
  missing "chromium (the web page's test)"
elif [ ! -d "$here/node_modules/playwright-core" ]; then
  missing "playwright-core (npm ci in bindings/js; the web page's test)"
else
  node "$here/tests/page_check.mjs" "$oracle" "$build" "$program"
fi
