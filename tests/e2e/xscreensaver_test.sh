#!/usr/bin/env bash
# The real screensaver framework: Debian's xscreensaver (6.06) on an X server of the test's own,
# with orbwick as its one program (`programs: orbwick --root` in its settings file). Activated
# with xscreensaver-command -activate, it runs orbwick on the window it hands over in
# XSCREENSAVER_WINDOW, and the screen must show the discs; -deactivate must end orbwick.
# xscreensaver refuses to run as root, so it runs as nobody when the test runs as root, with
# a copy of orbwick that nobody can run.
# Usage: tests/e2e/xscreensaver_test.sh <orbwick> <captures-dir>
set -u
orbwick=$1

. "$(dirname "$0")/xsession.sh" "$2" xscreensaver xscreensaver-command setpriv xprop xwininfo import \
  convert identify
start_x 800x600 24 bare
. "$(dirname "$0")/pictures.sh"

as_user() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups "$@"
  else
    "$@"
  fi
}
home=$tmp/xscreensaver-home
mkdir -p "$home"
cp "$orbwick" "$tmp/orbwick" && chmod 755 "$tmp" "$tmp/orbwick" || fail "could not copy orbwick"
cat >"$home/.xscreensaver" <<SETTINGS
timeout: 0:30:00
lock: False
splash: False
fade: False
unfade: False
mode: one
selected: 0
programs: $tmp/orbwick --root \\n
SETTINGS
[ "$(id -u)" -eq 0 ] && chown -R nobody "$home"
command_saver() { as_user env -i HOME="$home" DISPLAY="$DISPLAY" xscreensaver-command "$@"; }
running() { pgrep -f "^$tmp/orbwick --root" >/dev/null; }

# Fails with $1, whether xscreensaver still runs (or how it ended) and its whole log.
saver_fail() {
  local state="runs"
  kill -0 "$saver_pid" 2>/dev/null || { wait "$saver_pid"; state="ended with code $?"; }
  fail "$1; xscreensaver $state, its log:
$(cat "$tmp/xscreensaver.log")"
}

# A session always has a client of its X server. Without a window manager, the only other clients
# here are the short-lived xscreensaver-command calls, and a server whose last client leaves
# resets: a connection xscreensaver makes during the reset fails, and it ends at once with code 1
# and no word. This client holds the server from before xscreensaver starts to the test's end.
xprop -root -spy _XKB_RULES_NAMES >"$tmp/holder" 2>&1 &
extra_pids=$!
wait_for 100 test -s "$tmp/holder" || fail "xprop could not connect to the X server: $(cat "$tmp/holder")"
kill -0 "$extra_pids" 2>/dev/null || fail "xprop did not stay connected: $(cat "$tmp/holder")"

as_user env -i PATH="$PATH" HOME="$home" DISPLAY="$DISPLAY" xscreensaver -no-splash -verbose \
  >"$tmp/xscreensaver.log" 2>&1 &
saver_pid=$!
extra_pids="$extra_pids $saver_pid"
answering() { command_saver -time >/dev/null 2>&1; }
wait_for 100 answering || saver_fail "xscreensaver did not start"
echo "xscreensaver $(xscreensaver-command -version 2>/dev/null | awk '{ print $NF }') on $DISPLAY"

# ---- activated, it runs orbwick, and the screen shows the discs ---------------------------------
command_saver -activate >/dev/null || fail "xscreensaver-command -activate failed"
wait_for 50 running || saver_fail "xscreensaver did not run orbwick"
grep -q "forked \"$tmp/orbwick --root\".* on window 0x" "$tmp/xscreensaver.log" ||
  saver_fail "xscreensaver did not say which window it ran orbwick on"
sleep 1.5
running || saver_fail "orbwick ended while the screen was blanked"
client_size() { echo 800x600; }
# Until orbwick's first frame comes, which on a loaded machine can be seconds after it started, the
# screen shows xscreensaver's black window: one colour.
drawn() {
  timeout 20 import -window root "$captures/xscreensaver.png" || fail "could not capture the screen within 20 s"
  [ "$(identify -format '%k' "$captures/xscreensaver.png")" -gt 1 ]
}
wait_for 50 drawn || saver_fail "the screen still shows one colour, no frame of orbwick's"
check_picture "$captures/xscreensaver.png" either none

# ---- deactivated, orbwick ends ------------------------------------------------------------------
command_saver -deactivate >/dev/null || fail "xscreensaver-command -deactivate failed"
wait_for 30 eval '! running' || fail "orbwick still runs 3 s after xscreensaver-command -deactivate"
grep -qi "orbwick.*\(crash\|abnormal\|signal 6\|signal 11\)" "$tmp/xscreensaver.log" &&
  fail "xscreensaver saw orbwick fail: $(grep -i orbwick "$tmp/xscreensaver.log" | tail -3)"
echo "deactivated: orbwick ended"
echo "PASS"
