#!/usr/bin/env bash
# Builds everything, the SDL2 backend and the orbwick program included, with AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer, and runs every test against that build: the unit
# and tool tests, the backend's own tests, and the end-to-end and hostile-window tests, which run
# the sanitized orbwick in Xvfb. A report ends the process that makes it with a failing code and
# text on stderr, so any report fails its test and the run.
# Usage: tests/sanitize.sh [build-dir] [jobs]
set -eu
cd "$(dirname "$0")/.."
dir=${1:-build-asan}
jobs=${2:-$(nproc)}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DORB_SANITIZE=ON -DORB_SDL=ON -DORB_BENCH=OFF >/dev/null
cmake --build "$dir" -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
echo "sanitize: running every test under ASan+UBSan+LSan"
cd "$dir" && ctest --output-on-failure -j "$jobs" -LE sanitize-skip
