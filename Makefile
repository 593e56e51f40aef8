# Orbwick: `make run` builds and starts the program, `make test` builds and runs every test.
# Each target installs the Debian packages it needs first, when they are missing.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all build run test unit-test sanitize-test compilers-test bench install clean deps-build deps-test deps-bench

all: build

deps-build:
	@scripts/setup-deps.sh build
deps-test:
	@scripts/setup-deps.sh test
deps-bench:
	@scripts/setup-deps.sh bench

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

build: deps-build $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/orbwick

# Unit tests, the tools' tests and the end-to-end test in a real X server, then the frames of a
# Clang build against those of the GCC build, then the unit tests again under AddressSanitizer
# and UndefinedBehaviorSanitizer.
test: deps-test
	@$(MAKE) --no-print-directory build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory compilers-test
	@$(MAKE) --no-print-directory sanitize-test

compilers-test:
	tests/compilers/same_frames.sh $(BUILD) $(BUILD)-clang $(JOBS)

sanitize-test:
	@if [ -f tests/sanitize.sh ]; then tests/sanitize.sh $(BUILD)-asan $(JOBS); fi

bench: deps-bench
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	@if [ -x bench/run.sh ]; then bench/run.sh $(BUILD); else echo "no benchmarks yet"; fi

install: build
	cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX),)

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-clang
