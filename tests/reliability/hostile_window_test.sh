#!/usr/bin/env bash
# A hostile user against the real program, in Xvfb (3840 x 2160) under openbox: 500 random
# resizes from 1 x 1 to the screen size with a flood of mouse moves over the window, minimising
# and restoring, maximising, and closing at a random moment during a last burst of resizes. The
# program must keep running and animating (sampled captures show discs and change), and exit 0.
# Usage: tests/reliability/hostile_window_test.sh <orbwick> [captures-dir] [seed]
set -u
orbwick=$1
seed=${3:-$$}
RANDOM=$seed
echo "seed $seed (give it as the third argument to repeat this run)"
screen_w=3840 screen_h=2160
ground='#EEEEEE'

. "$(dirname "$0")/../e2e/xsession.sh" "${2:-$(mktemp -d)}" xdotool wmctrl xwininfo import convert identify
start_x "${screen_w}x${screen_h}"

alive() { kill -0 "$app_pid" 2>/dev/null || fail "orbwick is gone ($1)"; }

info() { xwininfo -id "$client" | awk -v key="$1" -F: '$1 ~ key { gsub(/ /, "", $2); print $2 }'; }
client_size() { echo "$(info '^ *Width')x$(info '^ *Height')"; }

# Non-ground pixels in a capture.
disc_pixels() {
  convert "$1" -fill white +opaque "$ground" -fill black -opaque "$ground" \
    -format '%[fx:mean*w*h]' info: | awk '{ printf "%d", $1 + 0.5 }'
}

# Captures the client and checks that it shows discs at the client's size.
samples=0
sample() {
  local image="$captures/$1.png" w h
  alive "before capture $1"
  import -window "$client" "$image" 2>/dev/null || fail "could not capture the window ($1)"
  read -r w h <<<"$(identify -format '%w %h' "$image")"
  [ "${w}x${h}" = "$(client_size)" ] || fail "$image is ${w}x${h}, the client $(client_size)"
  [ "$(disc_pixels "$image")" -gt 0 ] || fail "$image ($w x $h) shows no disc"
  samples=$((samples + 1))
}

# ---- start ------------------------------------------------------------------------------------
env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY "$orbwick" >"$tmp/orbwick.out" 2>"$tmp/orbwick.err" &
app_pid=$!
find_window() { client=$(xdotool search --onlyvisible --name '^Orbwick$' 2>/dev/null) && [ -n "$client" ]; }
wait_for 50 find_window || fail "no visible window named \"Orbwick\" within 5 s"
sleep 1
sample start

# ---- a flood of mouse moves over the window, for as long as the resizes go on ------------------
(
  moves=""
  for i in $(seq 200); do moves="$moves mousemove $((RANDOM % screen_w)) $((RANDOM % screen_h))"; done
  # shellcheck disable=SC2086
  while :; do xdotool $moves 2>/dev/null; done
) &
extra_pids=$!

# ---- 500 random resizes from 1 x 1 to the screen size; every 50th is waited for and sampled -----
resized=0
for step in $(seq 500); do
  case $((step % 5)) in
    0) w=$((1 + RANDOM % 8)) h=$((1 + RANDOM % 8)) ;;                      # tiny
    1) w=$((screen_w - RANDOM % 64)) h=$((screen_h - RANDOM % 64)) ;;      # about the screen
    *) w=$((1 + (RANDOM * 32768 + RANDOM) % screen_w)) h=$((1 + (RANDOM * 32768 + RANDOM) % screen_h)) ;;
  esac
  xdotool windowsize "$client" "$w" "$h" 2>/dev/null || fail "xdotool could not resize (step $step)"
  resized=$((resized + 1))
  if [ $((step % 50)) -eq 0 ]; then
    w=$((64 + RANDOM % 1200)) h=$((64 + RANDOM % 900))
    xdotool windowsize "$client" "$w" "$h"
    sized() { [ "$(client_size)" = "${w}x${h}" ]; }
    wait_for 50 sized || fail "client $(client_size) after resizing to ${w}x${h} (step $step)"
    sleep 0.5
    sample "resize-$step"
  else
    sleep 0.0$((RANDOM % 3))
  fi
  alive "resize $step"
done
echo "$resized resizes survived, $samples captures with discs"
# The flood ends with the resizes. Left running, it outpaces a slow build's event handling: each
# of its events can cost SDL a round trip to the server, and SDL's pump reads on while events
# wait, so a close behind an endless flood faster than those round trips is never reached.
kill "$extra_pids" 2>/dev/null
wait "$extra_pids" 2>/dev/null
extra_pids=""

# ---- minimise (a 0 x 0 client) and restore ----------------------------------------------------
xdotool windowminimize "$client" || fail "could not minimise"
minimised() { xwininfo -id "$client" | grep -q 'IsUnMapped'; }
wait_for 50 minimised || fail "the window did not minimise"
sleep 1
alive "minimised"
wmctrl -i -a "$client" || fail "could not restore"
wait_for 50 find_window || fail "the window did not come back"
sleep 1
sample restored

# ---- maximise on the 3840 x 2160 screen -------------------------------------------------------
wmctrl -i -r "$client" -b add,maximized_vert,maximized_horz || fail "could not maximise"
big() { local s; s=$(client_size); [ "${s%x*}" -ge $((screen_w - 64)) ] && [ "${s#*x}" -ge $((screen_h - 128)) ]; }
wait_for 50 big || fail "client $(client_size) after maximising"
sleep 1
sample maximised
sleep 0.5
cp "$captures/maximised.png" "$tmp/earlier.png"
sample maximised-later
[ "$(convert "$tmp/earlier.png" "$captures/maximised-later.png" -metric AE -compare -format '%[distortion]' info: 2>/dev/null)" != 0 ] ||
  fail "the picture did not change in half a second: the animation stopped"
wmctrl -i -r "$client" -b remove,maximized_vert,maximized_horz

# ---- a last burst of resizes, and the window closed at a random moment within it ---------------
(
  for _ in $(seq 100); do
    xdotool windowsize "$client" $((1 + RANDOM % screen_w)) $((1 + RANDOM % screen_h)) 2>/dev/null || exit 0
    sleep 0.01
  done
) &
burst_pid=$!
sleep "0.$((RANDOM % 10))"
close_app 50
wait "$burst_pid" 2>/dev/null
echo "closed during the last burst: orbwick exited with 0; captures in $captures"
echo "PASS"
