# Entry points: make run, make test, make build, make bench.
NATIVE_DIR := build
WASM_DIR := build-wasm
JOBS ?= 2
export NODE_PATH := /usr/share/nodejs

.PHONY: setup build build-native build-wasm test test-native test-wasm bench run clean

setup:
	@bash scripts/setup

build: build-native build-wasm

build-native: setup
	@test -f $(NATIVE_DIR)/CMakeCache.txt || cmake -S . -B $(NATIVE_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(NATIVE_DIR) -j$(JOBS)

build-wasm: setup
	@test -f $(WASM_DIR)/CMakeCache.txt || emcmake cmake -S . -B $(WASM_DIR) \
	  -DCMAKE_BUILD_TYPE=Release -DVARKEL_NATIVE_CLI=$(CURDIR)/$(NATIVE_DIR)/bin/varkel \
	  "-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node;--no-experimental-fetch"
	cmake --build $(WASM_DIR) -j$(JOBS)

test: build
	ctest --test-dir $(NATIVE_DIR) --output-on-failure -j$(JOBS)
	ctest --test-dir $(WASM_DIR) --output-on-failure

bench: build-native
	@for b in $(NATIVE_DIR)/bin/bench_*; do echo "== $$b"; $$b; done

# Opens the window; without a display the program serves the page on 127.0.0.1 instead.
run: build
	$(NATIVE_DIR)/bin/voduvararari

clean:
	rm -rf $(NATIVE_DIR) $(WASM_DIR)
