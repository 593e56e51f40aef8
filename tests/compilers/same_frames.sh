#!/usr/bin/env bash
# Builds orbwick-render a second time with Clang and checks that it draws the same frames as the
# GCC build: 1000 frames at three sizes, every frame's hash and every disc's state, bit for bit.
# Usage: tests/compilers/same_frames.sh <gcc-build-dir> [clang-build-dir] [jobs]
set -eu
cd "$(dirname "$0")/../.."
gcc_dir=$1
clang_dir=${2:-build-clang}
jobs=${3:-$(nproc)}
command -v clang++ >/dev/null || { echo "FAIL: clang++ is missing (scripts/setup-deps.sh test installs it)"; exit 1; }
CC=clang CXX=clang++ cmake -S . -B "$clang_dir" -DCMAKE_BUILD_TYPE=Release -DORB_SDL=OFF -DBUILD_TESTING=OFF \
  -DORB_BENCH=OFF >/dev/null
cmake --build "$clang_dir" -j "$jobs" --target orbwick-render >/dev/null
exec tests/support/same_frames_of.sh compilers "GCC=$gcc_dir/tools/orbwick-render" \
  "Clang=$clang_dir/tools/orbwick-render"
