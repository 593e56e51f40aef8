#!/usr/bin/env bash
# The real program when the display misbehaves, in a two-screen Xvfb under openbox (on screen 0):
# the window opens on the screen DISPLAY names; a window destroyed by another client ends the
# program as a close does (code 0, nothing on stderr); a lost connection to the X server ends it
# at once with code 1 and one line that names the display. Then a table of what can happen to the
# server under a running program, each case on a server of its own: the connection lost while
# stderr is a pipe nobody reads (a write there must not end the program by SIGPIPE), and the
# server stopped (SIGSTOP), when one SIGTERM must still end the program within a second.
# Installs nothing: scripts/setup-deps.sh test provides the tools.
# Usage: tests/e2e/display_faults_test.sh <orbwick> [captures-dir]
set -u
orbwick=$1

. "$(dirname "$0")/xsession.sh" "${2:-$(mktemp -d)}" xdotool wmctrl xwininfo
x_more_screens=800x600 start_x 1024x768
server=${DISPLAY%.*}

find_window() { client=$(xdotool search --onlyvisible --name '^Orbwick$' 2>/dev/null) && [ -n "$client" ]; }
on_screen() { xwininfo -display "$server.$1" -root -tree | grep -q '"Orbwick"'; }

start_app() {
  env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY="$1" "$orbwick" >"$tmp/orbwick.out" 2>"$tmp/orbwick.err" &
  app_pid=$!
}

# Waits up to $1 tenths of a second for orbwick to end; its exit code in $rc.
ended() {
  wait_for "$1" exited || fail "orbwick still runs $(($1 / 10)) s after $2"
  wait "$app_pid"
  rc=$?
  app_pid=""
}

# ---- the screen that DISPLAY names -------------------------------------------------------------
for screen in 1 0; do
  start_app "$server.$screen"
  wait_for 50 on_screen "$screen" || fail "no window named \"Orbwick\" on screen $screen of $server"
  on_screen $((1 - screen)) && fail "DISPLAY=$server.$screen: a window named \"Orbwick\" on screen $((1 - screen))"
  echo "DISPLAY=$server.$screen: the window is on screen $screen"
  [ "$screen" -eq 0 ] && break
  kill -TERM "$app_pid"
  ended 50 "SIGTERM"
  [ "$rc" -eq 0 ] || fail "orbwick exited with $rc after SIGTERM"
done
# On screen 0 the window manager frames it.
export DISPLAY=$server.0
wait_for 50 find_window || fail "the window on screen 0 is not visible"
framed() { [ "$(xwininfo -id "$client" -tree | awk '/Parent window id:/ { print $4 }')" != "$(xwininfo -root | awk '/Window id:/ { print $4 }')" ]; }
wait_for 50 framed || fail "openbox does not manage the window on screen 0"

# ---- the window destroyed by another client ---------------------------------------------------
sleep 0.5
xdotool windowclose "$client" || fail "xdotool could not destroy the window"
ended 50 "its window was destroyed"
[ "$rc" -eq 0 ] || fail "orbwick exited with $rc after its window was destroyed"
[ -s "$tmp/orbwick.err" ] && fail "orbwick wrote on stderr after its window was destroyed"
echo "window destroyed from outside: orbwick exited with 0, nothing on stderr"

# ---- the X server gone ------------------------------------------------------------------------
start_app "$server.0"
wait_for 50 find_window || fail "no visible window named \"Orbwick\" within 5 s"
sleep 0.5
kill "$openbox_pid" "$xvfb_pid"
wait "$openbox_pid" "$xvfb_pid" 2>/dev/null
openbox_pid="" xvfb_pid=""
ended 50 "the X server ended"
[ "$rc" -eq 1 ] || fail "orbwick exited with $rc when the X server ended"
[ "$(wc -l <"$tmp/orbwick.err")" -eq 1 ] || fail "expected one line on stderr"
grep -q "X display $server\.0\$" "$tmp/orbwick.err" || fail "the line does not name the display $server.0"
echo "X server gone: orbwick exited with 1: $(cat "$tmp/orbwick.err")"

# ---- the server's faults, a case a row ----------------------------------------------------------
# Each case: a server of its own without a window manager, orbwick showing its window on it.
start_case() {
  start_x 640x480 24 bare
  start_app "$DISPLAY"
  wait_for 50 find_window || fail "$1: no visible window named \"Orbwick\" within 5 s"
  sleep 0.5
}
stop_server() {
  kill -CONT "$xvfb_pid" 2>/dev/null
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
}

# The connection lost while nothing reads orbwick's stderr: the line it writes there fails with
# EPIPE; it must still end with code 1, not be killed by SIGPIPE (141).
case_unread_stderr() {
  start_x 640x480 24 bare
  mkfifo "$tmp/unread"
  exec 7<>"$tmp/unread"  # a reader until orbwick runs; closed then, so the pipe has none
  (
    exec 7<&-
    exec env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY "$orbwick" >"$tmp/orbwick.out" 2>"$tmp/unread"
  ) &
  app_pid=$!
  wait_for 50 find_window || fail "unread stderr: no visible window named \"Orbwick\" within 5 s"
  exec 7<&-
  rm -f "$tmp/unread"
  sleep 0.5
  stop_server
  ended 50 "the X server ended (stderr unread)"
  [ "$rc" -eq 1 ] || fail "orbwick exited with $rc when the X server ended with stderr unread"
  echo "X server gone, stderr unread: orbwick exited with 1"
}

# The server stopped: orbwick waits on it; one SIGTERM, as a session manager sends before it
# kills, must end it within a second all the same, with one line that says so.
case_stopped_server() {
  start_case "stopped server"
  kill -STOP "$xvfb_pid"
  sleep 0.5  # orbwick is held on the stopped server by now
  kill -TERM "$app_pid"
  local asked=$EPOCHREALTIME
  ended 10 "one SIGTERM with the X server stopped"
  echo "X server stopped: orbwick ended $(echo "$EPOCHREALTIME $asked" | awk '{ printf "%.2f", $1 - $2 }') s after SIGTERM (status $rc): $(cat "$tmp/orbwick.err")"
  [ "$(wc -l <"$tmp/orbwick.err")" -eq 1 ] || fail "expected one line on stderr"
  grep -q 'does not answer' "$tmp/orbwick.err" || fail "the line does not say the display does not answer"
  stop_server
}

for case in unread_stderr stopped_server; do "case_$case"; done
echo "PASS"
