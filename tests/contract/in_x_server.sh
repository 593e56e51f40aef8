#!/usr/bin/env bash
# Runs a test program on SDL's X11 driver in an Xvfb server of its own, which is stopped after.
# Usage: in_x_server.sh <program> [arguments]...
set -u
command -v Xvfb >/dev/null || { echo "FAIL: Xvfb is missing (scripts/setup-deps.sh test installs it)"; exit 1; }
tmp=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$tmp"' EXIT
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || { echo "FAIL: Xvfb did not start: $(cat "$tmp/xvfb.log")"; exit 1; }
DISPLAY=":$(cat "$tmp/display")" SDL_VIDEODRIVER=x11 "$@"
