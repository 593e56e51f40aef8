#!/usr/bin/env bash
# Builds the insertion fuzzer with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer,
# the invariant checks) into build-fuzz and runs it. A failing input prints in the fixture format
# (the height, then the points) above "broken:", ready to be kept in tests/geometry/fixtures/.
# Usage: tests/fuzz/run.sh [seconds] [extra libFuzzer options...]   (default 600 seconds)
set -eu
cd "$(dirname "$0")/../.."
seconds=${1:-600}
shift || true
out=build-fuzz
mkdir -p "$out/corpus"
flags="-std=c++17 -O1 -g -ffp-contract=off -fno-fast-math -fsanitize=fuzzer,address,undefined
  -fno-sanitize-recover=all -Wall -Wextra -Wshadow -Werror -DKX_CHECKS=1 -I. -Itests"
# shellcheck disable=SC2086
clang++ $flags -o "$out/insert_fuzz" tests/fuzz/insert_fuzz.cpp geometry/*.cpp core/pool.cpp \
  core/heap.cpp core/mem.cpp platform/common/sync.cpp
"$out/insert_fuzz" -max_total_time="$seconds" -timeout=10 -max_len=2048 -print_final_stats=1 \
  -artifact_prefix="$out/" "$@" "$out/corpus"
