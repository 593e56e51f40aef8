#!/usr/bin/env bash
# The real program behind a flood of key presses, maximised on an 8000 x 8000 screen (Xvfb under
# openbox), where a frame takes tens of milliseconds: a resize, a close through the window
# manager and the termination signals must each take effect promptly while thousands of key
# messages wait, and the program must end with code 0; a hangup it was started ignoring must not
# end it. The bound is generous: without the backlog handled, the same runs take minutes.
# Usage: tests/reliability/input_flood_test.sh <orbwick> [captures-dir] [bound-seconds] [keys]
set -u
orbwick=$1
bound=${3:-5}
keys=${4:-2000}
ground='#EEEEEE'

. "$(dirname "$0")/../e2e/xsession.sh" "${2:-$(mktemp -d)}" xdotool wmctrl xwininfo import convert
start_x 8000x8000

info() { xwininfo -id "$client" | awk -v key="$1" -F: '$1 ~ key { gsub(/ /, "", $2); print $2 }'; }
client_size() { echo "$(info '^ *Width')x$(info '^ *Height')"; }
find_window() { client=$(xdotool search --onlyvisible --name '^Orbwick$' 2>/dev/null) && [ -n "$client" ]; }

# The time since $1 (date +%s%N), in seconds with two decimals.
since() { echo "$((($(date +%s%N) - $1) / 1000000))" | awk '{ printf "%.2f", $1 / 1000 }'; }

# Starts orbwick (with the signal dispositions that `env` is given), maximises it and sends it
# $keys key presses, as fast as the server takes them.
start_flooded() {
  env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY "$@" "$orbwick" >"$tmp/orbwick.out" 2>"$tmp/orbwick.err" &
  app_pid=$!
  wait_for 100 find_window || fail "no visible window named \"Orbwick\" within 10 s"
  wmctrl -i -r "$client" -b add,maximized_vert,maximized_horz || fail "could not maximise"
  big() { local s; s=$(client_size); [ "${s%x*}" -ge 7900 ] && [ "${s#*x}" -ge 7800 ]; }
  wait_for 100 big || fail "client $(client_size) after maximising"
  sleep 1
  xdotool windowactivate --sync "$client" || fail "could not give the window the focus"
  local alphabet=abcdefghijklmnopqrstuvwxyz letters="" i
  for i in $(seq "$keys"); do letters="$letters ${alphabet:i%26:1}"; done
  # shellcheck disable=SC2086
  xdotool key --delay 0 $letters || fail "xdotool could not send the keys"
  kill -0 "$app_pid" 2>/dev/null || fail "orbwick is gone after the key flood"
}

# Waits up to the bound for orbwick to end after the request made at $1; fails unless it ended
# with code 0 and wrote nothing on stderr.
expect_end() {
  local start=$1 what=$2 rc
  wait_for $((bound * 10)) exited || fail "orbwick still runs $bound s after $what behind $keys keys"
  echo "$what behind $keys keys: ended after $(since "$start") s"
  wait "$app_pid"
  rc=$?
  app_pid=""
  [ "$rc" -eq 0 ] || fail "orbwick exited with $rc after $what"
  [ -s "$tmp/orbwick.err" ] && fail "orbwick wrote on stderr after $what"
  return 0
}

# ---- a resize behind the flood is followed, then a close through the window manager ends it ----
start_flooded
wmctrl -i -r "$client" -b remove,maximized_vert,maximized_horz
xdotool windowsize "$client" 640 480 || fail "xdotool could not resize"
# The layout fits the height of a wide client: once the program has followed the resize, the
# right quarter of the picture is ground.
followed() {
  [ "$(client_size)" = "640x480" ] && import -window "$client" "$captures/resized.png" 2>/dev/null &&
    [ "$(convert "$captures/resized.png" -crop 160x480+480+0 +repage -fill white +opaque "$ground" \
      -fill black -opaque "$ground" -format '%[fx:round(mean*w*h)]' info:)" -eq 0 ]
}
start=$(date +%s%N)
wait_for $((bound * 10)) followed || fail "the picture did not follow a resize to 640x480 in $bound s"
echo "a resize behind $keys keys: followed after $(since "$start") s"
wmctrl -i -r "$client" -b add,maximized_vert,maximized_horz
sleep 0.5
start=$(date +%s%N)
wmctrl -c Orbwick || fail "wmctrl could not close the window"
expect_end "$start" "the close request"

# ---- each termination signal ends it the same way ------------------------------------------------
# A script's background jobs start with SIGINT ignored, which the program respects: `env`
# gives it back its default disposition.
for signal in TERM INT HUP; do
  start_flooded --default-signal="$signal"
  start=$(date +%s%N)
  kill -"$signal" "$app_pid"
  expect_end "$start" "SIG$signal"
done

# ---- a hangup ignored from the start (nohup) stays ignored ----------------------------------------
start_flooded --ignore-signal=HUP
kill -HUP "$app_pid"
sleep 1
kill -0 "$app_pid" 2>/dev/null || fail "orbwick ended on SIGHUP, which it was started ignoring"
start=$(date +%s%N)
wmctrl -c Orbwick || fail "wmctrl could not close the window"
expect_end "$start" "the close request after an ignored SIGHUP"
echo "PASS"
