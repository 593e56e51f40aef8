# Shared by the tests that run orbwick in a real X server: sourced, not run. Everything of
# session.sh, and start_x, which starts a session bus and an X server (Xvfb, or XWayland in a
# headless sway) on a free display with openbox on it, and close_app.
# Usage: . xsession.sh <captures-dir> <tool>...

. "$(dirname "${BASH_SOURCE[0]}")/session.sh" "$1" Xvfb openbox dbus-daemon "${@:2}"

# An X server of screen size $1 (WxH) on a free display, and openbox with its stock configuration.
# $2 is the screen's depth in bits (24 when not given), or xwayland: XWayland with its own root
# window in sway, whose output is 1280x1024. With $3 = bare, no window manager runs. Xvfb gets a
# further 24-bit screen for each size in $x_more_screens; openbox manages screen 0.
start_x() {
  local server=${2:-24}
  [ -n "$bus_pid" ] || start_bus  # one bus serves every server a test starts
  # The server writes its display number here; an earlier server's number must not be read as it.
  rm -f "$tmp/display"
  if [ "$server" = xwayland ]; then
    . "$(dirname "${BASH_SOURCE[0]}")/sway.sh"
    start_sway 'xwayland disable'
    XDG_RUNTIME_DIR="$sway_runtime" WAYLAND_DISPLAY="$wayland_display" \
      Xwayland -displayfd 3 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
  else
    local screens="-screen 0 $1x$server" n=1 size
    for size in ${x_more_screens:-}; do screens="$screens -screen $n ${size}x24" n=$((n + 1)); done
    # shellcheck disable=SC2086
    Xvfb -displayfd 3 $screens -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
  fi
  xvfb_pid=$!
  wait_for 100 grep -qx '[0-9][0-9]*' "$tmp/display" || fail "the X server did not start: $(cat "$tmp/xvfb.log")"
  export DISPLAY=":$(cat "$tmp/display")"
  if [ "${3:-}" = bare ]; then
    echo "X server ($server) without a window manager on $DISPLAY"
    return
  fi
  # On a busy machine openbox has been seen to find the new server refusing it; it then exits at
  # once, and is started again.
  local attempt
  for attempt in 1 2 3; do
    XDG_CONFIG_HOME="$tmp/config" XDG_CACHE_HOME="$tmp/cache" openbox --sm-disable \
      >"$tmp/openbox.log" 2>&1 &
    openbox_pid=$!
    wait_for 100 openbox_settled
    wmctrl -m >/dev/null 2>&1 && break
    kill -0 "$openbox_pid" 2>/dev/null && break  # running, but not managing: give up
    sleep 0.5
  done
  wmctrl -m >/dev/null 2>&1 ||
    fail "openbox did not start ($attempt attempts): $(cat "$tmp/openbox.log"); X server: $(
      kill -0 "$xvfb_pid" 2>/dev/null && echo running || echo ended) $(cat "$tmp/xvfb.log")"
  echo "X server ($server) and openbox on $DISPLAY"
}

# True once openbox manages the screen or has ended.
openbox_settled() {
  wmctrl -m >/dev/null 2>&1 || ! kill -0 "$openbox_pid" 2>/dev/null
}

# Closes the window named "Orbwick" through the window manager and waits up to $1 tenths of a
# second for orbwick to end; fails unless it ended with code 0.
close_app() {
  wmctrl -c Orbwick || fail "wmctrl could not close the window"
  wait_for "$1" exited || fail "orbwick still runs $(($1 / 10)) s after its window was closed"
  wait "$app_pid"
  local rc=$?
  app_pid=""
  [ "$rc" -eq 0 ] || fail "orbwick exited with $rc"
}
