#!/usr/bin/env bash
# With no display at all and no driver chosen, orbwick must not run invisibly: it prints one
# line, the "Error" text, on stderr, and exits with code 1.
# Usage: tests/e2e/no_display_test.sh <orbwick>
set -u
orbwick=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$orbwick" >"$tmp/out" 2>"$tmp/err"
rc=$?
echo "orbwick exited with $rc; stderr:"
cat "$tmp/err"
[ "$rc" -eq 124 ] && { echo "FAIL: orbwick kept running without a display"; exit 1; }
[ "$rc" -eq 1 ] || { echo "FAIL: exit code $rc, expected 1"; exit 1; }
[ "$(wc -l <"$tmp/err")" -eq 1 ] || { echo "FAIL: expected exactly one line on stderr"; exit 1; }
grep -q '^Error: .' "$tmp/err" || { echo "FAIL: the line is not the \"Error\" text"; exit 1; }
[ -s "$tmp/out" ] && { echo "FAIL: orbwick wrote to stdout"; exit 1; }
echo "PASS"
