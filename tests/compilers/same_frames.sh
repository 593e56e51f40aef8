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
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0
for size in 512x512 510x487 1920x1080; do
  pids=""
  for compiler in gcc clang; do
    dir=$gcc_dir
    [ "$compiler" = clang ] && dir=$clang_dir
    "$dir/tools/orbwick-render" --size "$size" --frames 1000 --hash \
      --state "$out/$compiler-$size.state" >"$out/$compiler-$size.hash" &
    pids="$pids $!"
  done
  for pid in $pids; do wait "$pid" || { echo "FAIL: orbwick-render failed at $size"; exit 1; }; done
  [ "$(wc -l <"$out/gcc-$size.hash")" -eq 1000 ] || { echo "FAIL: $size: not 1000 frames"; exit 1; }
  for kind in hash state; do
    if cmp -s "$out/gcc-$size.$kind" "$out/clang-$size.$kind"; then
      echo "compilers: $size: every frame's $kind of 1000 frames is the same from GCC and Clang"
    else
      echo "FAIL: $size: the GCC and Clang builds differ in $kind, first at:"
      diff "$out/gcc-$size.$kind" "$out/clang-$size.$kind" | head -2 | cut -c1-160
      failed=1
    fi
  done
done
exit $failed
