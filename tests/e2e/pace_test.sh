#!/usr/bin/env bash
# The window's pace as a user meets it, in a real X server (Xvfb under openbox): by default one
# frame per display refresh (Xvfb tells no rate: 60 Hz), with --unpaced as many as the machine
# makes. Frames are counted from outside, through the X server's damage reports on the window
# (orb-frame-count). The bounds are wide, to hold on a loaded two-core machine; the exact rates
# are the benchmark's. Space pauses (no frame comes) and resumes; a minimised or wholly covered
# window is not drawn until it can be seen again; F11 and --fullscreen cover the screen. Also the command line's
# answers, which open no window.
# Usage: tests/e2e/pace_test.sh <orbwick> <orb-frame-count> <captures-dir>
set -u
orbwick=$1
frame_count=$2

. "$(dirname "$0")/xsession.sh" "$3" xdotool xwininfo xprop
start_x 1280x1024

# ---- the command line: answered on the right stream, with its code, before any window -----------
# Without a display a window could not open (code 1): these codes show none was tried.
check_answer() {
  local expect_rc=$1 stream=$2 first_line=$3 rc
  shift 3
  env -u DISPLAY -u WAYLAND_DISPLAY "$orbwick" "$@" >"$tmp/out" 2>"$tmp/err"
  rc=$?
  [ "$rc" -eq "$expect_rc" ] || fail "orbwick $* exited with $rc, expected $expect_rc: $(cat "$tmp/err")"
  local other=err
  [ "$stream" = err ] && other=out
  [ -s "$tmp/$other" ] && fail "orbwick $* wrote on std$other: $(cat "$tmp/$other")"
  [ "$(head -1 "$tmp/$stream")" = "$first_line" ] ||
    fail "orbwick $*: std$stream begins '$(head -1 "$tmp/$stream")', expected '$first_line'"
  if [ "$stream" = err ]; then
    [ "$(wc -l <"$tmp/err")" -eq 1 ] || fail "orbwick $*: more than one line on stderr"
  fi
  echo "orbwick $*: code $rc, '$first_line'"
}
check_answer 0 out "usage: orbwick [options]" --help
check_answer 0 out "orbwick $(sed -n 's/^project(Orbwick VERSION \([0-9.]*\).*/\1/p' \
  "$(dirname "$0")/../../CMakeLists.txt")" --version
check_answer 2 err "orbwick: unknown option '--frobnicate' (see orbwick --help)" --frobnicate
check_answer 2 err "orbwick: --window-id needs an X11 window id, decimal or 0x hexadecimal, not 'nope'" \
  --window-id nope
check_answer 2 err "orbwick: --seed needs a number from 0 to 4294967295 or 'random', not '-3'" --seed -3

# ---- frames in two seconds, paced and unpaced ----------------------------------------------------
find_window() { client=$(xdotool search --onlyvisible --name '^Orbwick$' 2>/dev/null) && [ -n "$client" ]; }
start_orbwick() {
  env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY "$orbwick" "$@" >"$tmp/orbwick.out" 2>"$tmp/orbwick.err" &
  app_pid=$!
  wait_for 50 find_window || fail "no visible window named \"Orbwick\" within 5 s ($*)"
  sleep 0.3
}
stop_orbwick() {
  kill -TERM "$app_pid"
  wait_for 20 exited || fail "orbwick still runs 2 s after SIGTERM"
  wait "$app_pid" || fail "orbwick exited with $? after SIGTERM"
  app_pid=""
}
frames_in() { "$frame_count" "$client" "$1" || fail "could not count the window's frames"; }

start_orbwick
paced=$(frames_in 2)
echo "paced: $paced frames in 2 s"
# 60 Hz makes 120; far fewer means it waits too long, far more that it does not wait.
[ "$paced" -ge 20 ] && [ "$paced" -le 150 ] || fail "paced: $paced frames in 2 s, expected about 120"
stop_orbwick

# ---- Space pauses and resumes; a minimised window is not drawn --------------------------------
start_orbwick
xdotool windowactivate --sync "$client" || fail "could not give the window the focus"
sleep 0.3
xdotool key space || fail "xdotool could not press Space"
sleep 0.5
stopped=$(frames_in 1)
echo "paused: $stopped frames in 1 s"
[ "$stopped" -eq 0 ] || fail "paused: $stopped frames in 1 s"
xdotool key space
sleep 0.2
resumed=$(frames_in 1)
echo "resumed: $resumed frames in 1 s"
[ "$resumed" -ge 10 ] || fail "resumed: only $resumed frames in 1 s"
# A window nothing of which can be seen gets no picture the server would count: what shows that
# the program draws nothing is the processor time it takes, against what it takes drawing.
ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }
ticks_in() { local before; before=$(ticks); sleep "$1"; echo $(($(ticks) - before)); }
drawing=$(ticks_in 2)
echo "drawing: $drawing ticks of processor time in 2 s"
[ "$drawing" -ge 2 ] || fail "drawing took only $drawing ticks in 2 s: too little to compare with"
xdotool windowminimize --sync "$client" || fail "could not minimise the window"
sleep 0.3
hidden=$(ticks_in 2)
echo "minimised: $hidden ticks in 2 s"
[ $((hidden * 4)) -lt "$drawing" ] || fail "minimised, it took $hidden ticks in 2 s, drawing $drawing"
xdotool windowmap --sync "$client" || fail "could not show the window again"
sleep 0.2
shown=$(frames_in 1)
echo "shown again: $shown frames in 1 s"
[ "$shown" -ge 10 ] || fail "shown again: only $shown frames in 1 s"
# Wholly covered by another window (a second orbwick, fullscreen) it is not drawn either.
env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY "$orbwick" --fullscreen >/dev/null 2>&1 &
cover_pid=$!
extra_pids="$cover_pid"
covered() { [ "$(xdotool search --onlyvisible --name '^Orbwick$' 2>/dev/null | wc -l)" -eq 2 ]; }
wait_for 50 covered || fail "the covering window did not show"
sleep 0.5
under=$(ticks_in 2)
echo "covered: $under ticks in 2 s"
[ $((under * 4)) -lt "$drawing" ] || fail "covered, it took $under ticks in 2 s, drawing $drawing"
kill "$cover_pid"
wait "$cover_pid"
extra_pids=""
sleep 0.3
uncovered=$(frames_in 1)
echo "uncovered: $uncovered frames in 1 s"
[ "$uncovered" -ge 10 ] || fail "uncovered: only $uncovered frames in 1 s"

# ---- F11 covers the screen and puts the window back --------------------------------------------
client_size() { xwininfo -id "$client" | awk -F: '/^ *Width/ { w = $2 } /^ *Height/ { h = $2 } END { gsub(/ /, "", w); gsub(/ /, "", h); print w "x" h }'; }
windowed=$(client_size)
xdotool windowactivate --sync "$client"
xdotool key F11
sized() { [ "$(client_size)" = "$1" ]; }
wait_for 30 sized 1280x1024 || fail "F11: client $(client_size), expected the screen's 1280x1024"
xdotool key F11
wait_for 30 sized "$windowed" || fail "F11 again: client $(client_size), expected $windowed again"
echo "F11: 1280x1024, then $windowed again"
stop_orbwick

start_orbwick --fullscreen
wait_for 30 sized 1280x1024 || fail "--fullscreen: client $(client_size), expected 1280x1024"
fullscreen_frames=$(frames_in 1)
[ "$fullscreen_frames" -ge 10 ] || fail "--fullscreen: only $fullscreen_frames frames in 1 s"
echo "--fullscreen: 1280x1024, $fullscreen_frames frames in 1 s"
stop_orbwick

# Unpaced, in a small window, where a frame costs little even on a loaded machine: far more
# frames than a paced window may make.
start_orbwick --unpaced
xdotool windowsize "$client" 128 128 || fail "xdotool could not resize the window"
wait_for 30 sized 128x128 || fail "client $(client_size) after resizing to 128x128"
sleep 0.3
unpaced=$(frames_in 2)
echo "unpaced at 128x128: $unpaced frames in 2 s"
[ "$unpaced" -gt 300 ] || fail "unpaced: $unpaced frames in 2 s at 128x128, not far more than 150"
stop_orbwick
echo "PASS"
