# The two commands of the README, `make run` and `make test`; and `make
# windows`, which cross-builds build-windows/vetsi.exe with MinGW-w64.
BUILD_DIR ?= build
WINDOWS_DIR ?= build-windows
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=

.PHONY: run test build configure clean windows

configure:
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target vetsi
	@./$(BUILD_DIR)/vetsi

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

windows:
	@cmake -S . -B $(WINDOWS_DIR) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-x86_64.cmake $(CMAKE_ARGS) >/dev/null
	@cmake --build $(WINDOWS_DIR) -j $(JOBS) --target vetsi

clean:
	rm -rf $(BUILD_DIR) $(WINDOWS_DIR)
