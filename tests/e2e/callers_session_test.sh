#!/usr/bin/env bash
# The SDL2 backend's own tests (sdl.*) run as make test runs them, from a caller whose DISPLAY
# names a live X server and who has no session bus (an Xvfb session, ssh -X): they must pass, for
# they use no display or bus of the caller's. The X server is the test's own, and nothing is
# left of it.
# Usage: tests/e2e/callers_session_test.sh <ctest> <build-dir>
set -u
ctest=$1
build=$2

. "$(dirname "$0")/session.sh" "$(mktemp -d)" Xvfb
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
wait_for 100 test -s "$tmp/display" || fail "the X server did not start: $(cat "$tmp/xvfb.log")"
echo "the caller's DISPLAY: :$(cat "$tmp/display"), live; no session bus"
env -u DBUS_SESSION_BUS_ADDRESS -u WAYLAND_DISPLAY DISPLAY=":$(cat "$tmp/display")" \
  "$ctest" --test-dir "$build" -R '^sdl\.' -j 2 --output-on-failure >"$tmp/ctest.log" 2>&1
rc=$?
tail -n 4 "$tmp/ctest.log"
[ "$rc" -eq 0 ] || { cat "$tmp/ctest.log"; fail "the backend's tests failed in the caller's session"; }
grep -q 'tests passed' "$tmp/ctest.log" || fail "no backend test ran"
echo "PASS"
