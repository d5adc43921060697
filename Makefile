# Entry points: make run, make test, make build, make bench.
NATIVE_DIR := build
WASM_DIR := build-wasm
SANITIZED_DIR := build-sanitized
FUZZ_DIR := build-fuzz
JOBS ?= 2
# Seconds each fuzz target runs under `make fuzz`.
FUZZ_SECONDS ?= 60
export NODE_PATH := /usr/share/nodejs

.PHONY: setup build build-native build-wasm build-ui test test-native test-wasm test-sanitized \
  fuzz bench run clean

UI_DIR := ui
# The page's inputs: its sources and packages, and the core's module from the WebAssembly build.
UI_INPUTS = $(shell find $(UI_DIR)/src -type f -not -name '*.test.ts*') \
  $(addprefix $(UI_DIR)/,index.html vite.config.ts tsconfig.json package.json package-lock.json) \
  $(wildcard $(WASM_DIR)/bin/varkel_core.mjs $(WASM_DIR)/bin/varkel_core.wasm)

setup:
	@bash scripts/setup

# The page embeds the core's module and the host embeds the page: WebAssembly, page, native.
build: build-native

build-native: setup build-ui
	@test -f $(NATIVE_DIR)/CMakeCache.txt || cmake -S . -B $(NATIVE_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(NATIVE_DIR) -j$(JOBS)

build-wasm: setup
	@test -f $(WASM_DIR)/CMakeCache.txt || emcmake cmake -S . -B $(WASM_DIR) \
	  -DCMAKE_BUILD_TYPE=Release -DVARKEL_NATIVE_CLI=$(CURDIR)/$(NATIVE_DIR)/bin/varkel \
	  "-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node;--no-experimental-fetch"
	cmake --build $(WASM_DIR) -j$(JOBS)

# A second make sees the module the WebAssembly build just wrote; an unchanged page is not rebuilt.
build-ui: build-wasm
	@$(MAKE) --no-print-directory $(UI_DIR)/dist/index.html

$(UI_DIR)/dist/index.html: $(UI_INPUTS)
	cd $(UI_DIR) && npm run build

test: build
	ctest --test-dir $(NATIVE_DIR) --output-on-failure -j$(JOBS)
	ctest --test-dir $(WASM_DIR) --output-on-failure
	cd $(UI_DIR) && npx vitest run
	cd $(UI_DIR) && VARKEL_HOST_EXE=$(CURDIR)/$(NATIVE_DIR)/bin/voduvararari \
	  npx vitest run -c vitest.e2e.config.ts

# The core's tests, the CLI's (hostile files included) and the fuzz targets over their seeds and
# kept corpus, built a second time with AddressSanitizer and UndefinedBehaviorSanitizer.
SANITIZED_TARGETS = support_tests kernel_tests part_tests model_tests joinery_tests \
  generators_tests evaluate_tests fabrication_tests session_tests varkel fuzz_targets
test-sanitized: setup
	@test -f $(SANITIZED_DIR)/CMakeCache.txt || cmake -S . -B $(SANITIZED_DIR) \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARKEL_SANITIZE=ON -DVARKEL_HOST=OFF
	cmake --build $(SANITIZED_DIR) -j$(JOBS) --target $(SANITIZED_TARGETS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(SANITIZED_DIR) --output-on-failure -j$(JOBS)

# Every fuzz target under libFuzzer (clang 14) for FUZZ_SECONDS, one after the other; new inputs
# and crashes are kept in fuzz/corpus and fuzz/crashes (ignored by git).
fuzz:
	@bash scripts/setup fuzz
	@test -f $(FUZZ_DIR)/CMakeCache.txt || cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DVARKEL_FUZZ=ON -DVARKEL_HOST=OFF
	cmake --build $(FUZZ_DIR) -j$(JOBS) --target fuzz_targets varkel
	bash scripts/fuzz $(FUZZ_SECONDS) $(FUZZ_DIR)

# Google Benchmark programs, then the same model files natively and in WebAssembly side by side.
bench: build-native
	@for b in $(NATIVE_DIR)/bin/bench_*; do echo "== $$b"; $$b; done
	@echo "== model files, native and WebAssembly"
	python3 bench/compare_models.py --native $(NATIVE_DIR)/bin/model_timings \
	  --wasm $(WASM_DIR)/bin/varkel_core_node.cjs
	@echo "== hostile files, processor seconds per command"
	python3 cli/tests/hostile_test.py $(NATIVE_DIR)/bin/varkel --times

# Opens the window; without a display the program serves the page on 127.0.0.1 instead.
run: build
	$(NATIVE_DIR)/bin/voduvararari

clean:
	rm -rf $(NATIVE_DIR) $(WASM_DIR) $(SANITIZED_DIR) $(FUZZ_DIR) $(UI_DIR)/dist
