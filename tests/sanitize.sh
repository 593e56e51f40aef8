#!/usr/bin/env bash
# Builds everything, the SDL2 backend and the orbwick program included, with AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer, and runs every test against that build: the unit
# and tool tests, the backend's own tests, and the end-to-end and hostile-window tests, which run
# the sanitized orbwick in Xvfb. A report ends the process that makes it with a failing code and
# text on stderr, so any report fails its test and the run. Then the tests whose work is shared
# between threads, and 200 frames of orbwick-render drawn on six threads into a video, under
# ThreadSanitizer. The only leak suppressions are in tests/sanitize-suppressions.txt, for the
# tests on Wayland.
# Usage: tests/sanitize.sh [build-dir] [jobs] [thread-build-dir]
set -eu
cd "$(dirname "$0")/.."
dir=${1:-build-asan}
jobs=${2:-$(nproc)}
tsan_dir=${3:-${dir%-asan}-tsan}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DORB_SANITIZE=ON -DORB_SDL=ON -DORB_BENCH=OFF \
  -DBUILD_TESTING=ON >/dev/null
cmake --build "$dir" -j "$jobs"
# Libraries stay loaded until exit (tests/support/keep_modules.c), so the leak check sees what
# they keep for the process as reachable; the shim comes before the ASan runtime in the list.
keep="$(cd "$dir" && pwd)/tests/libkeep_modules.so"
[ -f "$keep" ] || { echo "sanitize: $keep was not built"; exit 1; }
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:verify_asan_link_order=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# Mesa's software GL (SDL's renderer on 30-bit X and where else it draws) renders on the calling
# thread: the worker threads it keeps otherwise are still running at exit, and LeakSanitizer's
# stop of every thread for its check then crashes in its tracer ("Tracer caught signal 11", a
# third of e2e.window.30's runs on a loaded machine).
export LP_NUM_THREADS=0
echo "sanitize: running every test under ASan+UBSan+LSan"
(cd "$dir" && LD_PRELOAD="$keep" ctest --output-on-failure -j "$jobs" -LE sanitize-skip)
unset ASAN_OPTIONS LP_NUM_THREADS

cmake -S . -B "$tsan_dir" -DCMAKE_BUILD_TYPE=Release -DORB_SDL=OFF -DORB_BENCH=OFF -DBUILD_TESTING=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=thread" \
  >/dev/null
cmake --build "$tsan_dir" -j "$jobs" --target platform_tests app_tests render_tests orbwick-render
export TSAN_OPTIONS=halt_on_error=1
echo "sanitize: running the threaded tests and 200 frames on six threads under TSan"
(cd "$tsan_dir" && ctest --output-on-failure -j "$jobs" -R '^(platform\.|app\.|render\.FrameQueue)')
# The frames drawn on six threads and handed to the video encoder's thread. A GIF: its encoder
# has no threads of its own, whereas the slice threads of libavcodec's other encoders order their
# work with atomics that TSan does not see (uninstrumented), and would be reported as races.
ORBWICK_THREADS=6 "$tsan_dir/tools/orbwick-render" --frames 200 --hash \
  --video "$tsan_dir/render-200.gif" >"$tsan_dir/render-200.txt"
echo "sanitize: 200 frames on six threads: $(tail -n 1 "$tsan_dir/render-200.txt")"
