# Shared by the tests that run orbwick in a real X server: sourced, not run. Checks the tools,
# makes $tmp, and gives fail, wait_for and start_x, which starts an X server (Xvfb, or XWayland
# in a headless sway) on a free display with openbox on it. Everything started is stopped on
# exit: the pids in $app_pid, $extra_pids, $openbox_pid and $xvfb_pid, and sway. Installs
# nothing: scripts/setup-deps.sh test provides the tools.
# Usage: . xsession.sh <captures-dir> <tool>...

captures=$1
shift
for tool in Xvfb openbox "$@"; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup-deps.sh test installs it)"; exit 1; }
done
mkdir -p "$captures"
rm -f "$captures"/*.png
tmp=$(mktemp -d)
xvfb_pid="" openbox_pid="" app_pid="" extra_pids=""

cleanup() {
  for pid in $extra_pids $app_pid $openbox_pid $xvfb_pid; do kill "$pid" 2>/dev/null; done
  for pid in $extra_pids $app_pid $openbox_pid $xvfb_pid; do wait "$pid" 2>/dev/null; done
  if type stop_sway >/dev/null 2>&1; then stop_sway; fi
  rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  if [ -s "$tmp/orbwick.err" ]; then echo "orbwick's stderr:"; cat "$tmp/orbwick.err"; fi
  exit 1
}

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
  local tenths=$1
  shift
  for _ in $(seq "$tenths"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# An X server of screen size $1 (WxH) on a free display, and openbox with its stock configuration.
# $2 is the screen's depth in bits (24 when not given), or xwayland: XWayland with its own root
# window in sway, whose output is 1280x1024. With $3 = bare, no window manager runs.
start_x() {
  local server=${2:-24}
  if [ "$server" = xwayland ]; then
    . "$(dirname "${BASH_SOURCE[0]}")/sway.sh"
    start_sway 'xwayland disable'
    XDG_RUNTIME_DIR="$sway_runtime" WAYLAND_DISPLAY="$wayland_display" \
      Xwayland -displayfd 3 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
  else
    Xvfb -displayfd 3 -screen 0 "$1x$server" -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
  fi
  xvfb_pid=$!
  wait_for 100 test -s "$tmp/display" || fail "the X server did not start: $(cat "$tmp/xvfb.log")"
  export DISPLAY=":$(cat "$tmp/display")"
  if [ "${3:-}" = bare ]; then
    echo "X server ($server) without a window manager on $DISPLAY"
    return
  fi
  XDG_CONFIG_HOME="$tmp/config" XDG_CACHE_HOME="$tmp/cache" openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
  openbox_pid=$!
  wait_for 100 wmctrl -m >/dev/null 2>&1 || fail "openbox did not start: $(cat "$tmp/openbox.log")"
  echo "X server ($server) and openbox on $DISPLAY"
}

# Closes the window named "Orbwick" through the window manager and waits up to $1 tenths of a
# second for orbwick to end; fails unless it ended with code 0. exited: orbwick has ended.
exited() { ! kill -0 "$app_pid" 2>/dev/null; }
close_app() {
  wmctrl -c Orbwick || fail "wmctrl could not close the window"
  wait_for "$1" exited || fail "orbwick still runs $(($1 / 10)) s after its window was closed"
  wait "$app_pid"
  local rc=$?
  app_pid=""
  [ "$rc" -eq 0 ] || fail "orbwick exited with $rc"
}
