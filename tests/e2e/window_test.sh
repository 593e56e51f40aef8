#!/usr/bin/env bash
# Runs orbwick in a real X server (Xvfb) under a real window manager (openbox) and checks what a
# user sees: the window's place and size, the picture filling the client, resizing, closing
# through the window manager, and ending on a signal. Installs nothing: scripts/setup-deps.sh
# test provides the tools.
# The X server is Xvfb with a screen of 24 bits, or of the depth given (8: the palette path; 30),
# or XWayland in a Wayland compositor. Openbox 3.6 crashes as it frames a window on an 8-bit
# screen, so there the window has no manager: no frame to check and no close request, only the
# picture, resizing and the signal.
# Usage: tests/e2e/window_test.sh <orbwick> <captures-dir> [8|24|30|xwayland]
set -u
orbwick=$1

. "$(dirname "$0")/xsession.sh" "$2" xdotool wmctrl xwininfo xprop import convert identify
server=${3:-24}
managed=true
if [ "$server" = 8 ]; then
  managed=false
  min_colours=16  # a palette screen shows the discs in the few colours of its colour map
fi
start_x 1280x1024 "$server" "$($managed || echo bare)"
. "$(dirname "$0")/pictures.sh"

# ---- geometry helpers ---------------------------------------------------------------------------
info() { xwininfo -id "$1" | awk -v key="$2" -F: '$1 ~ key { gsub(/ /, "", $2); print $2 }'; }
parent() { xwininfo -id "$1" -tree | awk '/Parent window id:/ { print $4 }'; }
root() { xwininfo -root | awk '/Window id:/ { print $4 }'; }

# The frame is openbox's window around the client, the one whose parent is the root.
frame_of() {
  local w=$1 up
  while up=$(parent "$w") && [ "$up" != "$(root)" ]; do w=$up; done
  echo "$w"
}

# x y width height of a window's outside, its X border included.
outside() {
  local bw
  bw=$(info "$1" 'Border width')
  echo "$(($(info "$1" 'Absolute upper-left X') - bw)) $(($(info "$1" 'Absolute upper-left Y') - bw))" \
    "$(($(info "$1" '^ *Width') + 2 * bw)) $(($(info "$1" '^ *Height') + 2 * bw))"
}
client_size() { echo "$(info "$client" '^ *Width')x$(info "$client" '^ *Height')"; }

# ---- 1. the window: found by its exact name, its frame at (0, 0) with an outer 512 × 512 -------
env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY "$orbwick" >"$tmp/orbwick.out" 2>"$tmp/orbwick.err" &
app_pid=$!
find_window() { client=$(xdotool search --onlyvisible --name '^Orbwick$' 2>/dev/null) && [ -n "$client" ]; }
wait_for 50 find_window || fail "no visible window named \"Orbwick\" within 5 s"
[ "$(wc -w <<<"$client")" -eq 1 ] || fail "more than one window named \"Orbwick\": $client"
if $managed; then
  frame=$(frame_of "$client")
  [ "$frame" != "$client" ] || fail "the window has no frame: is openbox managing it?"
  at_origin() { [ "$(outside "$frame")" = "0 0 512 512" ]; }
  wait_for 20 at_origin || fail "frame at (x y w h) $(outside "$frame"), expected 0 0 512 512"
  read -r left right top bottom <<<"$(xprop -id "$client" _NET_FRAME_EXTENTS | tr -dc '0-9 ,' | tr ',' ' ')"
  [ $((left + right + top + bottom)) -gt 0 ] || fail "openbox reports no frame borders"
  expected="$((512 - left - right))x$((512 - top - bottom))"
  [ "$(client_size)" = "$expected" ] || fail "client $(client_size), expected $expected (borders $left $right $top $bottom)"
  echo "frame 0 0 512 512, borders $left $right $top $bottom, client $(client_size)"
else
  # Without a frame the client is the whole outer rectangle.
  at_origin() { [ "$(outside "$client")" = "0 0 512 512" ]; }
  wait_for 20 at_origin || fail "window at (x y w h) $(outside "$client"), expected 0 0 512 512"
  echo "window 0 0 512 512 without a frame"
fi

# ---- 2. the picture after about one second ------------------------------------------------------
sleep 1
import -window "$client" "$captures/start.png" || fail "could not capture the window"
check_picture "$captures/start.png" either none

# ---- 3. resizing: the picture follows, spare room only at the right or the bottom ---------------
resize() {
  xdotool windowsize "$client" "$1" "$2"
  sized() { [ "$(client_size)" = "$1x$2" ]; }
  wait_for 20 sized "$1" "$2" || fail "client $(client_size) after resizing to $1x$2"
  sleep 1
  import -window "$client" "$captures/$3.png" || fail "could not capture the window"
}
resize 800 300 wide
check_picture "$captures/wide.png" bottom right
resize 300 800 tall
check_picture "$captures/tall.png" right bottom

# ---- 4. closing through the window manager ends the program with code 0 -------------------------
if $managed; then
  close_app 20
  [ -z "$(xdotool search --name '^Orbwick$' 2>/dev/null)" ] || fail "a window named \"Orbwick\" is left"
  echo "closed: orbwick exited with 0; captures in $captures"
else
  kill -TERM "$app_pid"
  wait_for 20 exited || fail "orbwick still runs 2 s after SIGTERM"
  wait "$app_pid" || fail "orbwick exited with $? after SIGTERM"
  app_pid=""
  echo "no window manager to close the window: ended by a signal; captures in $captures"
fi

# ---- a termination signal (Ctrl-C in a terminal) also ends it cleanly ---------------------------
# SIGTERM stands in for SIGINT, which a script's background jobs ignore from the start.
env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY "$orbwick" >"$tmp/orbwick.out" 2>"$tmp/orbwick.err" &
app_pid=$!
wait_for 50 find_window || fail "no visible window named \"Orbwick\" within 5 s (second run)"
kill -TERM "$app_pid"
wait_for 20 exited || fail "orbwick still runs 2 s after SIGTERM"
wait "$app_pid"
rc=$?
app_pid=""
[ "$rc" -eq 0 ] || fail "orbwick exited with $rc after SIGTERM"
echo "signalled: orbwick exited with 0"
echo "PASS"
