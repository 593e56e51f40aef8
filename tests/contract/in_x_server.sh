#!/usr/bin/env bash
# Runs a test program on SDL's X11 driver in an Xvfb server of its own, which is stopped after.
# The screen has 24 bits unless XVFB_DEPTH gives another depth.
# Usage: in_x_server.sh <program> [arguments]...
set -u
for tool in Xvfb dbus-daemon; do
  command -v $tool >/dev/null || { echo "FAIL: $tool is missing (scripts/setup-deps.sh test installs it)"; exit 1; }
done
tmp=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 "1280x1024x${XVFB_DEPTH:-24}" -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
# A session bus, as a desktop has (without one libdbus launches one for SDL, and keeps memory).
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$tmp/bus" 2>"$tmp/bus.log" &
bus=$!
trap 'kill $xvfb $bus 2>/dev/null; wait $xvfb $bus 2>/dev/null; rm -rf "$tmp"' EXIT
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || { echo "FAIL: Xvfb did not start: $(cat "$tmp/xvfb.log")"; exit 1; }
for _ in $(seq 100); do [ -s "$tmp/bus" ] && break; sleep 0.1; done
DISPLAY=":$(cat "$tmp/display")" DBUS_SESSION_BUS_ADDRESS="$(cat "$tmp/bus")" SDL_VIDEODRIVER=x11 "$@"
