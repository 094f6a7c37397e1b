# The two commands of the README, `make run` and `make test`; the install:
# `make install [PREFIX=/usr/local] [DESTDIR=...]`, `make uninstall`; and the
# Windows cross builds with MinGW-w64: `make windows` makes
# build-windows/vetsi.exe (x86-64), `make windows32`
# build-windows-i686/vetsi.exe (32-bit x86), each with vetsi-realtext.exe
# beside it where CLI11 is installed.
#
# Settings come from the command line (`make test BUILD_DIR=...`), never from
# the environment, where a variable of the same name may mean something else
# (BUILD_DIR is a common one of CI systems). DESTDIR is the exception, as
# everywhere: `DESTDIR=... make install` stages an install.
#
# GNU make counts a MAKEFLAGS in the environment as part of its command line:
# that is how a make hands its own command line down to the makes that its
# recipes run, and no makefile can tell those settings from its own. A
# project whose make runs this one, and whose own settings have these names,
# runs it without them: `MAKEFLAGS= $(MAKE) -C vetsi test`. (clean removes
# only build trees of this source, whatever BUILD_DIR says.)
#
# Each setting reaches the recipes through the environment, as VETSI_<NAME>,
# unexpanded: its text is never make syntax (a `$(shell ...)` in it runs
# nothing) nor shell text. The settings themselves are not exported, as make
# would expand them to export them, nor handed down (MAKEOVERRIDES) to the
# makes of CMake's build, which would expand them in turn. CMAKE_ARGS alone is
# split into words, at blanks.
setting = $(if $(filter command line,$(origin $1)),,$(eval override $1 := $2)) \
  $(eval export VETSI_$1 := $$(value $1)) $(eval unexport $1)
$(call setting,BUILD_DIR,build)
$(call setting,WINDOWS_DIR,build-windows)
$(call setting,WINDOWS32_DIR,build-windows-i686)
$(call setting,JOBS,$(shell nproc 2>/dev/null || echo 2))
$(call setting,CMAKE_ARGS,)
$(call setting,PREFIX,/usr/local)
export VETSI_DESTDIR := $(value DESTDIR)
unexport DESTDIR
export VETSI_SOURCE_DIR := $(CURDIR)
MAKEOVERRIDES :=
# The build's own progress lines are kept; make's notes on the directories it
# enters are not.
MAKEFLAGS += --no-print-directory

.PHONY: run test build configure install uninstall clean windows windows32

configure:
	@cmake -S . -B "$$VETSI_BUILD_DIR" -DCMAKE_BUILD_TYPE=Release $$VETSI_CMAKE_ARGS >/dev/null

build: configure
	@cmake --build "$$VETSI_BUILD_DIR" -j "$$VETSI_JOBS"

# The program's standard output is its own: the build's lines go to standard
# error.
run: configure
	@cmake --build "$$VETSI_BUILD_DIR" -j "$$VETSI_JOBS" --target vetsi >&2
	@"$$VETSI_BUILD_DIR/vetsi"

# CTest's summary names the tests that did not run; tools/test-summary then
# says why, from each one's output, and names the tests that passed with a
# part left out, and why (from CTest 3.21 on, which writes the results it
# reads).
test: build
	@cd "$$VETSI_BUILD_DIR" || exit; rm -f ctest-results.xml; status=0; \
	  results=$$(ctest --help | grep -q -- --output-junit && echo --output-junit ctest-results.xml); \
	  ctest --output-on-failure -j "$$VETSI_JOBS" $$results || status=$$?; \
	  "$$VETSI_SOURCE_DIR/tools/test-summary" ctest-results.xml; exit $$status

# Uninstall takes the recorded destination for what its command line (or, for
# DESTDIR, the environment) does not give.
given_destination = $(if $(filter command line environment%,$(origin DESTDIR)),--destdir) \
  $(if $(filter command line,$(origin PREFIX)),--prefix)

# Builds only what is installed (no test), then installs it (stripped),
# recording each file it puts in place in the build tree's install record
# (tools/install-record), which `make uninstall` removes.
install: configure
	@tools/install-record check "$$VETSI_BUILD_DIR" --destdir --prefix
	@cmake --build "$$VETSI_BUILD_DIR" -j "$$VETSI_JOBS" --target installables
	@tools/install-record install "$$VETSI_BUILD_DIR" --destdir --prefix

uninstall:
	@tools/install-record remove "$$VETSI_BUILD_DIR" $(given_destination)

# windows_build NAME,TOOLCHAIN: the program for Windows in the tree that the
# setting NAME names, built with cmake/toolchains/TOOLCHAIN.cmake; a tree made
# with another is refused.
define windows_build
	@tools/build-trees toolchain "$$VETSI_$1" "$$VETSI_SOURCE_DIR/cmake/toolchains/$2.cmake"
	@cmake -S . -B "$$VETSI_$1" -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE="$$VETSI_SOURCE_DIR/cmake/toolchains/$2.cmake" $$VETSI_CMAKE_ARGS >/dev/null
	@cmake --build "$$VETSI_$1" -j "$$VETSI_JOBS" --target vetsi_programs
endef

windows:
	$(call windows_build,WINDOWS_DIR,mingw-x86_64)

windows32:
	$(call windows_build,WINDOWS32_DIR,mingw-i686)

# Removes every build tree that the rules here make, each named by its
# setting in build_trees (a rule that makes another adds it there, beside its
# own settings), and only trees of this source directory: those of CMake by
# their cache, the others by the mark that tools/build-trees puts in them.
build_trees := BUILD_DIR WINDOWS_DIR WINDOWS32_DIR
clean:
	@tools/build-trees clean "$$VETSI_SOURCE_DIR" $(foreach tree,$(build_trees),"$$VETSI_$(tree)")

# The bindings: `make python` builds the Python package's wheel in
# build-python/dist/, as `pip install .` builds it (pyproject.toml; the CMake
# build in build-python/build); PYTHON names the interpreter.
$(call setting,PYTHON_DIR,build-python)
$(call setting,PYTHON,/usr/bin/python3)
build_trees += PYTHON_DIR
.PHONY: python

python:
	@tools/build-trees mark "$$VETSI_PYTHON_DIR" "$$VETSI_SOURCE_DIR"
	@PYTHON="$$VETSI_PYTHON" JOBS="$$VETSI_JOBS" bindings/python/make_wheel.sh "$$VETSI_PYTHON_DIR" \
	  $$VETSI_CMAKE_ARGS

# The npm package: the conversion library compiled to WebAssembly by Debian's
# emscripten, packed as $(WASM_DIR)/vetsi-<version>.tgz. `make web [PORT=N]`
# serves the page of web/ over it at http://127.0.0.1:8000/ until stopped.
$(call setting,WASM_DIR,build-wasm)
$(call setting,PORT,8000)
build_trees += WASM_DIR
.PHONY: wasm web

# emscripten finds its own Node modules only through NODE_PATH.
emscripten_env = NODE_PATH=$${NODE_PATH:-/usr/share/nodejs}
wasm:
	@$(emscripten_env) emcmake cmake -S bindings/js -B "$$VETSI_WASM_DIR" $$VETSI_CMAKE_ARGS >/dev/null
	@$(emscripten_env) cmake --build "$$VETSI_WASM_DIR" -j "$$VETSI_JOBS"

web: wasm
	@node web/serve.mjs "$$VETSI_WASM_DIR/package" "$$VETSI_PORT"

# The Java binding: `make java` builds its JNI library in $(JAVA_DIR)/native
# (the project's CMake) and packs it with Maven into $(JAVA_DIR)/vetsi-<version>.jar,
# with -sources.jar and -javadoc.jar beside it. Maven fetches its plugins from
# its central repository on the first build. The tests: `make test`, or
# .ci/java.sh.
$(call setting,JAVA_DIR,build-java)
build_trees += JAVA_DIR
.PHONY: java

java:
	@tools/build-trees mark "$$VETSI_JAVA_DIR" "$$VETSI_SOURCE_DIR"
	@cmake -S . -B "$$VETSI_JAVA_DIR/native" -DCMAKE_BUILD_TYPE=Release -DVETSI_BUILD_TESTS=OFF \
	  -DVETSI_BUILD_PROGRAM=OFF -DVETSI_BUILD_BENCH=OFF -DVETSI_INSTALL=OFF -DVETSI_BUILD_JAVA=ON \
	  $$VETSI_CMAKE_ARGS >/dev/null
	@cmake --build "$$VETSI_JAVA_DIR/native" -j "$$VETSI_JOBS" --target vetsi_java
	@bindings/java/maven.sh "$$VETSI_JAVA_DIR" "$$VETSI_JAVA_DIR/native/bindings/java/libvetsi_java.so" \
	  "$$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$$VETSI_JAVA_DIR/native/CMakeCache.txt")" \
	  -q package -Dmaven.test.skip=true
	@ls "$$VETSI_JAVA_DIR"/vetsi-*.jar
