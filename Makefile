# Orbwick: `make run` builds and starts the program, `make test` builds and runs every test.
# Each target installs the Debian packages it needs first, when they are missing. `make run` and
# `make build` need only what the program and its tools need; the tests join the build at the
# first `make test` (CTest's BUILD_TESTING), the benchmarks at the first `make bench`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all build run test unit-test sanitize-test compilers-test debug debug-test bench install \
	clean deps-build deps-test deps-bench

all: build

deps-build:
	@scripts/setup-deps.sh build
deps-test:
	@scripts/setup-deps.sh test
deps-bench:
	@scripts/setup-deps.sh bench

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF $(CMAKE_FLAGS)

build: deps-build $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/orbwick

# Unit tests, the tools' tests and the end-to-end tests in a real X server, the core and geometry
# tests in the Debug build, then the frames of a Clang build against those of the GCC build, then
# all the tests again, the SDL backend and the real program included, under AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer, and the threaded ones under ThreadSanitizer.
test: deps-test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory debug-test
	@$(MAKE) --no-print-directory compilers-test
	@$(MAKE) --no-print-directory sanitize-test

compilers-test:
	tests/compilers/same_frames.sh $(BUILD) $(BUILD)-clang $(JOBS)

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
	@if [ -x bench/run.sh ]; then bench/run.sh $(BUILD); else echo "no benchmarks yet"; fi

install: build
	cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX),)

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-tsan $(BUILD)-clang build-debug
