#!/usr/bin/env bash
# Renders the native frames the browser tests compare the page with, then runs them
# (tests/web/browser_test.mjs) against a page folder.
# Usage: tests/web/browser_test.sh <native-build-dir> <page-folder>
set -eu
cd "$(dirname "$0")/../.."
native=$1/tools/orbwick-render
page=$2
frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT
for shot in 512x512-200 510x487-200 800x600-120; do
  size=${shot%-*}
  n=${shot#*-}
  "$native" --size "$size" --frames "$n" --quiet --png "$frames/$size-%d.png" --png-every "$n"
done
# Another layout: seed 7 at 256x256, frame 60.
"$native" --seed 7 --size 256x256 --frames 60 --quiet --png "$frames/seed7-256x256-%d.png" \
  --png-every 60
exec node tests/web/browser_test.mjs "$page" "$frames"
