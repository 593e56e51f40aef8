# Shared by the end-to-end tests: sourced, not run. Checks the tools, makes $tmp, and gives fail,
# wait_for, start_bus (a session bus of the test's own) and exited (orbwick, $app_pid, has ended).
# Everything started is stopped on exit: the pids in $app_pid, $extra_pids, $openbox_pid,
# $xvfb_pid and $bus_pid, and sway when sway.sh started it.
# Installs nothing: scripts/setup-deps.sh test provides the tools.
# Usage: . session.sh <captures-dir> <tool>...

captures=$1
shift
for tool in "$@"; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup-deps.sh test installs it)"; exit 1; }
done
mkdir -p "$captures"
rm -f "$captures"/*.png
tmp=$(mktemp -d)
xvfb_pid="" openbox_pid="" app_pid="" extra_pids="" bus_pid=""

cleanup() {
  for pid in $extra_pids $app_pid $openbox_pid $xvfb_pid $bus_pid; do kill "$pid" 2>/dev/null; done
  for pid in $extra_pids $app_pid $openbox_pid $xvfb_pid $bus_pid; do wait "$pid" 2>/dev/null; done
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

exited() { ! kill -0 "$app_pid" 2>/dev/null; }

# A session bus of the test's own, as a desktop has one (without it, libdbus would launch a bus
# for the display on SDL's behalf and keep it past the program's end).
start_bus() {
  dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$tmp/bus" 2>"$tmp/bus.log" &
  bus_pid=$!
  wait_for 100 test -s "$tmp/bus" || fail "the session bus did not start: $(cat "$tmp/bus.log")"
  DBUS_SESSION_BUS_ADDRESS=$(cat "$tmp/bus")
  export DBUS_SESSION_BUS_ADDRESS
}
