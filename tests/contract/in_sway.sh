#!/usr/bin/env bash
# Runs a test program on SDL's Wayland driver, in a sway compositor of its own (headless, software
# rendering; tests/e2e/sway.sh), which is stopped after, with no X display. Under the sanitizers,
# SDL's own leaks on Wayland are suppressed (tests/sanitize-suppressions.txt).
# Usage: in_sway.sh <work-dir> <program> [arguments]...
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/session.sh" "$1" sway swaymsg setpriv dbus-daemon
shift
. "$here/../e2e/sway.sh"
start_bus
start_sway
suppressions="print_suppressions=0:suppressions=$here/../sanitize-suppressions.txt"
env -u DISPLAY SDL_VIDEODRIVER=wayland XDG_RUNTIME_DIR="$sway_runtime" \
  WAYLAND_DISPLAY="$wayland_display" LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}$suppressions" \
  "$@"
exit $?
