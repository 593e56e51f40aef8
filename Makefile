# Orbwick: `make run` builds and starts the program, `make test` builds and runs every test.
# Each target installs the Debian packages it needs first, when they are missing. `make run`
# needs and builds only what the window needs; the tools (and FFmpeg's libraries) join at the
# first `make build`, the tests at the first `make test` (CTest's BUILD_TESTING), the benchmarks
# at the first `make bench`. `make package` builds the Debian package in $(BUILD).
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all build run test unit-test sanitize-test compilers-test debug debug-test bench install \
	uninstall package clean deps-build deps-run deps-test deps-bench deps-package deps-web web \
	web-test wasm-simd wasm-plain wasm-configure-simd wasm-configure-plain

all: build

deps-build:
	@scripts/setup-deps.sh build
deps-run:
	@scripts/setup-deps.sh run
deps-package:
	@scripts/setup-deps.sh build package
deps-test:
	@scripts/setup-deps.sh test
deps-bench:
	@scripts/setup-deps.sh bench
deps-web:
	@scripts/setup-deps.sh web

# The WebAssembly builds, with emscripten as Debian packages it (3.1.6): its driver finds its
# JavaScript modules in Debian's node folder, and the C and C++ libraries it links are built
# from its sources once, into the build's own cache. simd compiles the SSE2 code for WebAssembly
# SIMD; plain leaves both out, so the SSE2 code takes its plain path.
WASM ?= $(BUILD)-wasm
WASM_CACHE ?= $(abspath $(WASM))/emcache
EMSCRIPTEN_ENV = NODE_PATH=/usr/share/nodejs EM_CACHE=$(WASM_CACHE) EM_FROZEN_CACHE= \
	EMCC_CORES=$(JOBS)
EMSCRIPTEN_TOOLCHAIN = /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
wasm-configure-simd wasm-configure-plain: wasm-configure-%:
	env $(EMSCRIPTEN_ENV) cmake -S . -B $(WASM)/$* -DCMAKE_TOOLCHAIN_FILE=$(EMSCRIPTEN_TOOLCHAIN) \
	  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DORB_WASM_SIMD=$(if $(filter simd,$*),ON,OFF)
wasm-simd wasm-plain: wasm-%: deps-test wasm-configure-%
	env $(EMSCRIPTEN_ENV) cmake --build $(WASM)/$* -j $(JOBS)

# The page: index.html, orbwick.js and orbwick.wasm in $(WEB), static files for any web server.
# The program for WebAssembly SIMD, on the web driver; no tests and no tools.
WEB ?= build-web
web: deps-web
	env $(EMSCRIPTEN_ENV) cmake -S . -B $(WASM)/web -DCMAKE_TOOLCHAIN_FILE=$(EMSCRIPTEN_TOOLCHAIN) \
	  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DORB_TOOLS=OFF -DORB_WASM_SIMD=ON \
	  -DORB_PAGE_DIR=$(abspath $(WEB))
	env $(EMSCRIPTEN_ENV) cmake --build $(WASM)/web -j $(JOBS) --target orbwick

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF $(CMAKE_FLAGS)

build: deps-build $(BUILD)/CMakeCache.txt
	@grep -q '^ORB_TOOLS:BOOL=ON' $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DORB_TOOLS=ON
	cmake --build $(BUILD) -j $(JOBS)

# The window alone: a first `make run` configures without the tools, so FFmpeg is not needed.
run: deps-run
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DBUILD_TESTING=OFF -DORB_TOOLS=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target orbwick
	$(BUILD)/orbwick

# Unit tests, the tools' tests and the end-to-end tests in a real X server, the core and geometry
# tests in the Debug build, then the frames of a Clang build against those of the GCC build, the
# WebAssembly builds' tests and frames, then all the tests again, the SDL backend and the real
# program included, under AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer, and the
# threaded ones under ThreadSanitizer.
test: deps-test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DORB_TOOLS=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory debug-test
	@$(MAKE) --no-print-directory compilers-test
	@$(MAKE) --no-print-directory web-test
	@$(MAKE) --no-print-directory sanitize-test

compilers-test:
	tests/compilers/same_frames.sh $(BUILD) $(BUILD)-clang $(JOBS)

# Both WebAssembly builds: their unit tests under node, their frames against the native build's,
# then the page with each in headless Chromium.
web-test: wasm-simd wasm-plain
	cd $(WASM)/simd && ctest --output-on-failure -j $(JOBS)
	cd $(WASM)/plain && ctest --output-on-failure -j $(JOBS)
	tests/support/same_frames_of.sh web native=$(BUILD)/tools/orbwick-render \
	  "wasm-simd=node $(WASM)/simd/tools/orbwick-render.js" \
	  "wasm-plain=node $(WASM)/plain/tools/orbwick-render.js"
	tests/web/browser_test.sh $(BUILD) $(WASM)/simd/page
	tests/web/browser_test.sh $(BUILD) $(WASM)/plain/page

# The Debug build (CMakePresets.json, in build-debug): -Og with debug information and every
# invariant checked, the mesh after each insertion too.
debug: deps-test
	cmake --preset debug
	cmake --build --preset debug -j $(JOBS)

debug-test: deps-test
	cmake --preset debug
	cmake --build --preset debug -j $(JOBS) --target core_tests geometry_tests
	ctest --preset debug -j $(JOBS) -R '^(core|geometry)\.'

sanitize-test:
	@if [ -f tests/sanitize.sh ]; then tests/sanitize.sh $(BUILD)-asan $(JOBS); fi

bench: deps-bench $(BUILD)/CMakeCache.txt
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DORB_BENCH=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	@$(MAKE) --no-print-directory wasm-configure-simd
	env $(EMSCRIPTEN_ENV) cmake --build $(WASM)/simd -j $(JOBS) --target orbwick
	@if [ -x bench/run.sh ]; then ORB_WEB_PAGE=$(WASM)/simd/page bench/run.sh $(BUILD); \
	else echo "no benchmarks yet"; fi

install: build
	cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX),)

# Removes what the last `make install` from $(BUILD) put there (package/uninstall.cmake).
uninstall:
	@cmake -DRECORD=$(abspath $(BUILD))/install_record.txt -P package/uninstall.cmake

# The Debian package, $(BUILD)/orbwick_<version>_<arch>.deb, of what `make install` installs.
package: deps-package build
	cmake --build $(BUILD) --target package

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-tsan $(BUILD)-clang $(WASM) $(WEB) build-debug
