#!/usr/bin/env bash
# Builds the unit tests and the headless tools with AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer, and runs them. Any report fails the run.
# Usage: tests/sanitize.sh [build-dir] [jobs]
set -eu
cd "$(dirname "$0")/.."
dir=${1:-build-asan}
jobs=${2:-$(nproc)}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DORB_SANITIZE=ON -DORB_SDL=OFF -DORB_BENCH=OFF >/dev/null
cmake --build "$dir" -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
echo "sanitize: running the unit tests under ASan+UBSan+LSan"
cd "$dir" && ctest --output-on-failure -j "$jobs" -LE sanitize-skip
