#!/usr/bin/env bash
# Runs orbwick natively on Wayland, in a real compositor (sway, headless, software rendering),
# with no X display and no driver chosen, and checks what a user sees: the window within 5 s with
# the discs on the grey ground (captured from the compositor with grim), the picture following a
# resize, the compositor's close request ending it with code 0 within 2 s. Then the same picture
# when the user turned SDL's GPU window surface off (the picture goes through wl_shm buffers of the
# program's own, which need none of it), and, without EGL (SDL 2.26 makes no Wayland window
# without it), one line on stderr and exit code 1 at once; --root and --window-id refused with one
# line and code 2. Last, orbwick as an X11 client of the compositor's own
# XWayland, with sway as its window manager. And the compositor gone under a running orbwick: one
# line naming the display and code 1, not a quiet code 0.
# Installs nothing: scripts/setup-deps.sh test provides the tools.
# Usage: tests/e2e/wayland_test.sh <orbwick> <captures-dir>
set -u
orbwick=$1
. "$(dirname "$0")/session.sh" "$2" sway swaymsg grim setpriv jq convert identify dbus-daemon
. "$(dirname "$0")/sway.sh"
. "$(dirname "$0")/pictures.sh"
start_bus
start_sway 'xwayland force' 'for_window [class="orbwick"] floating enable' \
  "exec sh -c \"echo \\\$DISPLAY >$tmp/sway-runtime/x-display\""

# Orbwick as a Wayland client of this sway only: no X display, no driver chosen.
# Under the sanitizers, SDL's own leaks on Wayland are suppressed (tests/sanitize-suppressions.txt).
run_orbwick() {
  env -u DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$sway_runtime" WAYLAND_DISPLAY="$wayland_display" \
    LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0:suppressions=$(cd "$(dirname "$0")/.." && pwd)/sanitize-suppressions.txt" \
    "$@" "$orbwick" >"$tmp/orbwick.out" 2>"$tmp/orbwick.err" &
  app_pid=$!
}

# The window's content on the output as "x y width height", from the compositor's tree; empty
# while there is no window with the app id (Wayland) or the class (X11) orbwick.
content() {
  sway_msg -t get_tree | jq -r '.. | objects |
    select(.app_id? == "orbwick" or .window_properties?.class? == "orbwick") |
    "\(.rect.x + .window_rect.x) \(.rect.y + .window_rect.y) \(.window_rect.width) \(.window_rect.height)"'
}
client_size() { read -r _ _ w h <<<"$(content)"; echo "${w}x${h}"; }
capture() {
  local x y w h
  read -r x y w h <<<"$(content)"
  XDG_RUNTIME_DIR="$sway_runtime" WAYLAND_DISPLAY="$wayland_display" grim -g "$x,$y ${w}x$h" "$1" ||
    fail "grim could not capture the window"
}
shown() { [ -n "$(content)" ] && [ "$(client_size)" != "0x0" ]; }

# Waits up to 5 s for the window ($1 says which), lets it run a second and checks its picture in
# $captures/$2.png.
check_shown() {
  wait_for 50 shown || fail "no $1 within 5 s"
  sleep 1
  capture "$captures/$2.png"
  check_picture "$captures/$2.png" either none
}

# Ends orbwick by $1: sway's close request for the windows matching $2, or a signal; checks
# it ends with 0 within 2 s.
end_orbwick() {
  if [ "$1" = close ]; then
    sway_msg "$2 kill" >/dev/null || fail "sway could not close the window"
  else
    kill -TERM "$app_pid"
  fi
  local asked=$EPOCHREALTIME
  wait_for 20 exited || fail "orbwick still runs 2 s after the $1 request"
  wait "$app_pid" || fail "orbwick exited with $? after the $1 request"
  app_pid=""
  echo "ended with 0, $(since "$asked") s after the $1 request"
}
since() { echo "$EPOCHREALTIME $1" | awk '{ printf "%.2f", $1 - $2 }'; }

# ---- 1. the window: within 5 s, the content the outer 512 × 512 leaves inside the estimated frame
started=$EPOCHREALTIME
run_orbwick
wait_for 50 shown || fail "no window with the app id orbwick within 5 s"
echo "window shown $(since "$started") s after the start"
[ "$(sway_msg -t get_tree | jq -r '.. | objects | select(.app_id? == "orbwick") | .name')" = Orbwick ] ||
  fail "the window's title is not Orbwick"
[ "$(client_size)" = 508x486 ] || fail "content $(client_size), expected 508x486 (512x512 less the estimated frame)"
echo "content $(client_size), title Orbwick"

# ---- 2. the picture: the compositor shows exactly the discs on the grey ground -----------------
check_shown "Wayland window" wayland-start

# ---- 2b. hidden (in sway's scratchpad) it draws nothing; shown again it goes on -----------------
# The compositor stops its frame callbacks for a window it does not show; the program then
# takes next to no processor time, against what it takes drawing.
ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }
ticks_in() { local before; before=$(ticks); sleep "$1"; echo $(($(ticks) - before)); }
drawing=$(ticks_in 2)
sway_msg '[app_id="orbwick"] move scratchpad' >/dev/null || fail "sway could not hide the window"
sleep 0.5
hidden=$(ticks_in 2)
echo "drawing: $drawing ticks in 2 s; hidden: $hidden"
[ "$drawing" -ge 2 ] || fail "drawing took only $drawing ticks in 2 s: too little to compare with"
[ $((hidden * 4)) -lt "$drawing" ] || fail "hidden, it took $hidden ticks in 2 s, drawing $drawing"
sway_msg '[app_id="orbwick"] scratchpad show' >/dev/null || fail "sway could not show the window"
sleep 0.5
again=$(ticks_in 2)
echo "shown again: $again ticks in 2 s"
[ $((again * 4)) -ge "$drawing" ] || fail "shown again, it took only $again ticks in 2 s"
kill -0 "$app_pid" 2>/dev/null || fail "orbwick ended while hidden"

# ---- 3. resizing: the picture follows -----------------------------------------------------------
# The size sway sets is its container's, borders and title bar included.
sway_msg '[app_id="orbwick"] resize set width 800 px height 300 px' >/dev/null ||
  fail "sway could not resize the window"
sized() { read -r _ _ w h <<<"$(content)"; [ "$w" -gt 700 ] && [ "$h" -lt 300 ]; }
wait_for 20 sized || fail "content $(client_size) after resizing to 800x300"
sleep 1
capture "$captures/wayland-wide.png"
check_picture "$captures/wayland-wide.png" bottom right

# ---- 4. the compositor's close request ends it with code 0 within 2 s --------------------------
end_orbwick close '[app_id="orbwick"]'

# ---- 5. SDL's GPU window surface turned off by the user: the wl_shm buffers show the picture ---
run_orbwick SDL_FRAMEBUFFER_ACCELERATION=0
check_shown "window with SDL_FRAMEBUFFER_ACCELERATION=0" wayland-texture
end_orbwick termination

# ---- 6. no EGL, without which SDL makes no Wayland window: one line on stderr, code 1, at once --
started=$EPOCHREALTIME
run_orbwick SDL_VIDEO_EGL_DRIVER=/nonexistent/libEGL.so.1 SDL_VIDEO_GL_DRIVER=/nonexistent/libGL.so.1
wait_for 50 exited || fail "orbwick still runs 5 s after it could show nothing"
wait "$app_pid"
rc=$?
app_pid=""
[ "$rc" -eq 1 ] || fail "orbwick exited with $rc, expected 1, when it could show nothing"
[ "$(wc -l <"$tmp/orbwick.err")" -eq 1 ] || fail "expected exactly one line on stderr"
grep -q '^Error: .' "$tmp/orbwick.err" || fail "the line is not the \"Error\" text"
echo "no way to present: exit 1 after $(since "$started") s, stderr: $(cat "$tmp/orbwick.err")"

# ---- 7. no windows of other programs to draw into on Wayland: one line, code 2 ----------------
for option in --root "--window-id 0x400001"; do
  # shellcheck disable=SC2086
  env -u DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$sway_runtime" WAYLAND_DISPLAY="$wayland_display" \
    LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0:suppressions=$(cd "$(dirname "$0")/.." && pwd)/sanitize-suppressions.txt" \
    "$orbwick" $option >"$tmp/orbwick.out" 2>"$tmp/orbwick.err"
  rc=$?
  [ "$rc" -eq 2 ] || fail "orbwick $option on Wayland exited with $rc, expected 2: $(cat "$tmp/orbwick.err")"
  [ "$(wc -l <"$tmp/orbwick.err")" -eq 1 ] && grep -q 'needs an X11 display' "$tmp/orbwick.err" ||
    fail "orbwick $option on Wayland: stderr '$(cat "$tmp/orbwick.err")'"
  echo "orbwick $option on Wayland: code 2, $(cat "$tmp/orbwick.err")"
done

# ---- 8. through sway's own XWayland, which admits only sway's user -------------------------------
wait_for 50 test -s "$sway_runtime/x-display" || fail "sway's XWayland did not start"
# The program runs as sway's user: from a copy in $tmp when its own folder is closed to that user.
program=$orbwick
if ! as_sway_user test -x "$orbwick"; then
  cp "$orbwick" "$tmp/orbwick-copy" && chmod 755 "$tmp/orbwick-copy" || fail "could not copy orbwick"
  program=$tmp/orbwick-copy
fi
as_sway_user env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME="$sway_runtime" \
  DISPLAY="$(cat "$sway_runtime/x-display")" "$program" >"$tmp/orbwick.out" 2>"$tmp/orbwick.err" &
app_pid=$!
check_shown "XWayland window of the class orbwick" xwayland
end_orbwick close '[class="orbwick"]'

# ---- 9. the compositor gone: SDL reports a plain quit, orbwick tells the lost connection -------
run_orbwick
wait_for 50 shown || fail "no window with the app id orbwick within 5 s (before the compositor ends)"
sleep 0.5
sway_msg exit >/dev/null 2>&1  # sway ends before it answers
wait_for 50 exited || fail "orbwick still runs 5 s after the compositor ended"
wait "$app_pid"
rc=$?
app_pid=""
[ "$rc" -eq 1 ] || fail "orbwick exited with $rc when the compositor ended, expected 1"
[ "$(wc -l <"$tmp/orbwick.err")" -eq 1 ] || fail "expected one line on stderr when the compositor ended"
grep -q "lost the connection to the Wayland display $wayland_display\$" "$tmp/orbwick.err" ||
  fail "the line does not name the Wayland display $wayland_display"
echo "compositor gone: orbwick exited with 1: $(cat "$tmp/orbwick.err")"
echo "PASS; captures in $captures"
