#!/usr/bin/env bash
# Runs several builds of orbwick-render side by side and checks that every one draws the frames
# of the first: 1000 frames at three sizes, every frame's hash and every disc's state, bit for
# bit.
# Usage: tests/support/same_frames_of.sh LABEL NAME=COMMAND NAME=COMMAND...
#   COMMAND starts one build (split into words at spaces), e.g. gcc=build/tools/orbwick-render
#   or "wasm=node build-wasm/simd/tools/orbwick-render.js".
set -eu
label=$1
shift
names=()
commands=()
for build in "$@"; do
  names+=("${build%%=*}")
  commands+=("${build#*=}")
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
first=${names[0]}
failed=0
for size in 512x512 510x487 1920x1080; do
  pids=""
  for i in "${!names[@]}"; do
    # shellcheck disable=SC2086
    ${commands[$i]} --size "$size" --frames 1000 --hash --quiet \
      --state "$out/${names[$i]}-$size.state" >"$out/${names[$i]}-$size.hash" &
    pids="$pids $!"
  done
  for pid in $pids; do wait "$pid" || { echo "FAIL: orbwick-render failed at $size"; exit 1; }; done
  for name in "${names[@]}"; do
    [ "$(wc -l <"$out/$name-$size.hash")" -eq 1000 ] || { echo "FAIL: $name, $size: not 1000 frames"; exit 1; }
  done
  for other in "${names[@]:1}"; do
    for kind in hash state; do
      if cmp -s "$out/$first-$size.$kind" "$out/$other-$size.$kind"; then
        echo "$label: $size: every frame's $kind of 1000 frames is the same from $first and $other"
      else
        echo "FAIL: $size: the $first and $other builds differ in $kind, first at:"
        diff "$out/$first-$size.$kind" "$out/$other-$size.$kind" | head -2 | cut -c1-160
        failed=1
      fi
    done
  done
done
exit $failed
