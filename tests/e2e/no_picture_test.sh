#!/usr/bin/env bash
# When no way of showing a picture works, orbwick must not run on invisibly: on a 30-bit X screen,
# where SDL has no software window surface, and with neither GL nor EGL to be loaded, it says so
# in one line on stderr at once, shows the "Error" box, makes no window of its own, and exits
# with code 1 as soon as the box is dismissed. Installs nothing: scripts/setup-deps.sh test
# provides the tools.
# Usage: tests/e2e/no_picture_test.sh <orbwick> <captures-dir>
set -u
orbwick=$1

. "$(dirname "$0")/xsession.sh" "$2" xdotool wmctrl
start_x 1280x1024 30

env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY SDL_OPENGL_LIBRARY=/nonexistent/libGL.so.1 \
  SDL_VIDEO_EGL_DRIVER=/nonexistent/libEGL.so.1 "$orbwick" >"$tmp/orbwick.out" 2>"$tmp/orbwick.err" &
app_pid=$!
said() { [ -s "$tmp/orbwick.err" ]; }
wait_for 50 said || fail "nothing on stderr within 5 s"
# SDL names the box in UTF-8 only, which xdotool's search does not read; the window manager does.
find_box() { box=$(wmctrl -l | awk '$NF == "Error" { print $1 }') && [ -n "$box" ]; }
wait_for 50 find_box || fail "no \"Error\" box within 5 s"
[ "$(wc -l <"$tmp/orbwick.err")" -eq 1 ] || fail "expected exactly one line on stderr"
grep -q '^Error: .*no picture' "$tmp/orbwick.err" || fail "the line does not say that no picture can be shown"
[ -z "$(wmctrl -l | awk '$NF == "Orbwick"')" ] || fail "a window named \"Orbwick\" was made"
echo "said: $(cat "$tmp/orbwick.err")"

wmctrl -i -a "$box" || fail "could not raise the box"
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$((box))" ]; }
wait_for 20 is_active || fail "the box did not take the focus"
xdotool key Return || fail "could not press Return in the box"
wait_for 20 exited || fail "orbwick still runs 2 s after the box was dismissed"
wait "$app_pid"
rc=$?
app_pid=""
[ "$rc" -eq 1 ] || fail "orbwick exited with $rc, expected 1"
[ -s "$tmp/orbwick.out" ] && fail "orbwick wrote to stdout"
echo "PASS"
