# The two commands of the README, `make run` and `make test`; the install:
# `make install [PREFIX=/usr/local] [DESTDIR=...]`, `make uninstall`; and the
# Windows cross builds with MinGW-w64: `make windows` makes
# build-windows/vetsi.exe (x86-64), `make windows32`
# build-windows-i686/vetsi.exe (32-bit x86).
#
# Settings come from this command line alone (`make test BUILD_DIR=...`), never
# from the environment, where a variable of the same name may mean something
# else (BUILD_DIR is a common one of CI systems, and clean removes it). DESTDIR
# is the exception, as everywhere: `DESTDIR=... make install` stages an install.
setting = $(if $(filter command line,$(origin $1)),,$(eval override $1 := $2))
$(call setting,BUILD_DIR,build)
$(call setting,WINDOWS_DIR,build-windows)
$(call setting,WINDOWS32_DIR,build-windows-i686)
$(call setting,JOBS,$(shell nproc 2>/dev/null || echo 2))
$(call setting,CMAKE_ARGS,)
$(call setting,PREFIX,/usr/local)
# The build's own progress lines are kept; make's notes on the directories it
# enters are not.
MAKEFLAGS += --no-print-directory

.PHONY: run test build configure install uninstall clean windows windows32

configure:
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target vetsi
	@./$(BUILD_DIR)/vetsi

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The destination, as absolute paths, so that the install record names the
# same place whichever directory a later make runs in. Uninstall takes the
# recorded one for what its command line (or, for DESTDIR, the environment)
# does not give.
install_destdir = $(if $(DESTDIR),$(abspath $(DESTDIR)))
install_prefix = $(abspath $(PREFIX))
given_destination = \
  $(if $(filter command line environment%,$(origin DESTDIR)),'--destdir=$(install_destdir)') \
  $(if $(filter command line,$(origin PREFIX)),'--prefix=$(install_prefix)')

# Builds only what is installed (no test), then installs it (stripped) and adds what it put
# in place to the build tree's install record (tools/install-record), which
# `make uninstall` removes.
install: configure
	@tools/install-record check $(BUILD_DIR) '--destdir=$(install_destdir)' '--prefix=$(install_prefix)'
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target installables
	@DESTDIR='$(install_destdir)' cmake --install $(BUILD_DIR) --prefix '$(install_prefix)' --strip
	@tools/install-record add $(BUILD_DIR) '--destdir=$(install_destdir)' '--prefix=$(install_prefix)'

uninstall:
	@tools/install-record remove $(BUILD_DIR) $(given_destination)

# windows_build DIR,TOOLCHAIN: the program for Windows in DIR, built with
# cmake/toolchains/TOOLCHAIN.cmake; a tree made with another is refused.
define windows_build
	@tools/build-trees toolchain $1 $(CURDIR)/cmake/toolchains/$2.cmake
	@cmake -S . -B $1 -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchains/$2.cmake $(CMAKE_ARGS) >/dev/null
	@cmake --build $1 -j $(JOBS) --target vetsi
endef

windows:
	$(call windows_build,$(WINDOWS_DIR),mingw-x86_64)

windows32:
	$(call windows_build,$(WINDOWS32_DIR),mingw-i686)

# Removes the build trees, and only those of this source directory.
clean:
	@tools/build-trees clean $(CURDIR) $(BUILD_DIR) $(WINDOWS_DIR) $(WINDOWS32_DIR)

# The bindings: `make python` builds the Python package's wheel in
# build-python/dist/ (with its own build of the library beside it, in
# build-python/library); PYTHON names the interpreter.
$(call setting,PYTHON_DIR,build-python)
$(call setting,PYTHON,/usr/bin/python3)
.PHONY: python

python:
	@PYTHON='$(PYTHON)' JOBS='$(JOBS)' bindings/python/make_wheel.sh $(PYTHON_DIR) $(CMAKE_ARGS)

# The npm package: the conversion library compiled to WebAssembly by Debian's
# emscripten, packed as $(WASM_DIR)/vetsi-<version>.tgz. `make web [PORT=N]`
# serves the page of web/ over it at http://127.0.0.1:8000/ until stopped.
$(call setting,WASM_DIR,build-wasm)
$(call setting,PORT,8000)
.PHONY: wasm web

# emscripten finds its own Node modules only through NODE_PATH.
emscripten_env = NODE_PATH=$${NODE_PATH:-/usr/share/nodejs}
wasm:
	@$(emscripten_env) emcmake cmake -S bindings/js -B $(WASM_DIR) $(CMAKE_ARGS) >/dev/null
	@$(emscripten_env) cmake --build $(WASM_DIR) -j $(JOBS)

web: wasm
	@node web/serve.mjs $(WASM_DIR)/package $(PORT)
