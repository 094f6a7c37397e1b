# The two commands of the README, `make run` and `make test`; the install:
# `make install [PREFIX=/usr/local] [DESTDIR=...]`, `make uninstall`; and `make
# windows`, which cross-builds build-windows/vetsi.exe with MinGW-w64.
BUILD_DIR ?= build
WINDOWS_DIR ?= build-windows
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=
PREFIX ?= /usr/local
# The build's own progress lines are kept; make's notes on the directories it
# enters are not.
MAKEFLAGS += --no-print-directory

.PHONY: run test build configure install uninstall clean windows

configure:
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target vetsi
	@./$(BUILD_DIR)/vetsi

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# Builds only what is installed (no test), then installs it; the install
# manifest lists every file put in place (without DESTDIR), for `make
# uninstall`.
install: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target installables
	@cmake --install $(BUILD_DIR) --prefix $(PREFIX) --strip

# Removes every file of the manifest (under DESTDIR, as installed), then the
# project's own directories (include/vetsi, lib/cmake/vetsi) when that leaves
# them empty; directories shared with other programs stay.
uninstall:
	@test -f $(BUILD_DIR)/install_manifest.txt || { echo "nothing installed from $(BUILD_DIR)"; exit 1; }
	@while IFS= read -r line || [ -n "$$line" ]; do \
	  file="$(DESTDIR)$$line"; \
	  if [ -e "$$file" ] || [ -L "$$file" ]; then echo "-- Removing: $$file"; rm -f "$$file"; fi; \
	  case "$${file%/*}" in */vetsi) rmdir "$${file%/*}" 2>/dev/null || true;; esac; \
	done < $(BUILD_DIR)/install_manifest.txt
	@rm -f $(BUILD_DIR)/install_manifest.txt

windows:
	@cmake -S . -B $(WINDOWS_DIR) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-x86_64.cmake $(CMAKE_ARGS) >/dev/null
	@cmake --build $(WINDOWS_DIR) -j $(JOBS) --target vetsi

clean:
	rm -rf $(BUILD_DIR) $(WINDOWS_DIR)
