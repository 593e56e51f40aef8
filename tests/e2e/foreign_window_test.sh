#!/usr/bin/env bash
# orbwick drawing into windows it did not make, in a real X server: --window-id into a window
# of another program (orb-test-window), its picture following that window's size, the program
# ending with code 0 when the window goes away; a bad id refused with one line and code 2;
# --root on the root window of an X server without a window manager, and --root on the window
# XSCREENSAVER_WINDOW names, as xscreensaver hands its window to the programs it runs.
# Usage: tests/e2e/foreign_window_test.sh <orbwick> <orb-test-window> <captures-dir>
set -u
orbwick=$1
test_window=$2

. "$(dirname "$0")/xsession.sh" "$3" xwininfo xdotool import convert identify
start_x 800x600 24 bare
. "$(dirname "$0")/pictures.sh"

size_of() { xwininfo -id "$1" | awk -F: '/^ *Width/ { w = $2 } /^ *Height/ { h = $2 } END { gsub(/ /, "", w); gsub(/ /, "", h); print w "x" h }'; }
run_orbwick() {
  env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY "$@" >"$tmp/orbwick.out" 2>"$tmp/orbwick.err" &
  app_pid=$!
}
# A window of another program, $1 x $2; its id in $window.
make_window() {
  rm -f "$tmp/window"
  "$test_window" "$1" "$2" >"$tmp/window" 2>"$tmp/window.err" &
  window_pid=$!
  extra_pids="$window_pid"
  wait_for 50 test -s "$tmp/window" || fail "orb-test-window made no window: $(cat "$tmp/window.err")"
  window=$(cat "$tmp/window")
}
# Ends the window's program, which destroys the window.
end_window() {
  kill "$window_pid"
  wait_for 20 eval '! kill -0 "$window_pid" 2>/dev/null' || fail "orb-test-window did not end"
  wait "$window_pid"
  extra_pids=""
}
# The picture in window $1 after a moment, checked as a client of that size.
check_drawn() {
  target=$1
  client_size() { size_of "$target"; }
  sleep 1
  kill -0 "$app_pid" 2>/dev/null || fail "orbwick ended while drawing into $target"
  timeout 20 import -window "$target" "$captures/$2.png" || fail "could not capture $target within 20 s"
  check_picture "$captures/$2.png" "$3" "$4"
}
expect_end() {
  wait_for "$1" exited || fail "orbwick still runs $(($1 / 10)) s after $2"
  wait "$app_pid"
  local rc=$?
  app_pid=""
  [ "$rc" -eq 0 ] || fail "orbwick exited with $rc after $2"
  [ -s "$tmp/orbwick.err" ] && fail "orbwick wrote on stderr after $2"
  echo "$2: orbwick ended with 0"
}

# ---- --window-id: draws into the window, follows its size, ends with it ------------------------
make_window 400 300
run_orbwick "$orbwick" --window-id "$window"
check_drawn "$window" window-id either none
xdotool windowsize "$window" 600 200 || fail "xdotool could not resize the window"
sized() { [ "$(size_of "$window")" = 600x200 ]; }
wait_for 20 sized || fail "the window is $(size_of "$window") after resizing to 600x200"
check_drawn "$window" window-id-wide bottom right
end_window
expect_end 20 "the window it drew into went away"
[ "$(xwininfo -root -children | grep -c '^ *0x')" -eq 0 ] || fail "orbwick left a window behind"

# ---- a bad id: one line, code 2, no window --------------------------------------------------------
for id in 0x7ffffff "$(xwininfo -root | awk '/Window id:/ { print $4 }')0"; do
  env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY "$orbwick" --window-id "$id" >"$tmp/out" 2>"$tmp/err"
  rc=$?
  [ "$rc" -eq 2 ] || fail "--window-id $id exited with $rc, expected 2: $(cat "$tmp/err")"
  [ "$(wc -l <"$tmp/err")" -eq 1 ] && grep -q "has no window" "$tmp/err" ||
    fail "--window-id $id: stderr '$(cat "$tmp/err")', expected one line saying there is no such window"
  echo "--window-id $id: code 2, $(cat "$tmp/err")"
done
env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY XSCREENSAVER_WINDOW=nothing "$orbwick" --root >"$tmp/out" 2>"$tmp/err"
rc=$?
[ "$rc" -eq 2 ] && [ "$(wc -l <"$tmp/err")" -eq 1 ] ||
  fail "XSCREENSAVER_WINDOW=nothing --root exited with $rc: $(cat "$tmp/err")"
echo "XSCREENSAVER_WINDOW=nothing --root: code 2, $(cat "$tmp/err")"

# ---- --root: the root window, or the one XSCREENSAVER_WINDOW names --------------------------------
root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
run_orbwick env -u XSCREENSAVER_WINDOW "$orbwick" --root
check_drawn "$root" root either none
kill -TERM "$app_pid"
expect_end 20 "SIGTERM while on the root window"

make_window 320 240
run_orbwick env XSCREENSAVER_WINDOW="$window" "$orbwick" --root
check_drawn "$window" xscreensaver-window either none
end_window
expect_end 20 "the window XSCREENSAVER_WINDOW named went away"
echo "PASS"
