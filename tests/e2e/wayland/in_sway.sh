#!/usr/bin/env bash
# Runs a test program on SDL's Wayland driver in a headless sway of its own (software rendering,
# tests/e2e/sway.sh), which is stopped after. The program finds in ORB_WAYLAND_CAPTURE a command
# that writes what the compositor shows of the content of the window with the app id orbwick, as
# a PPM picture, into the file it names (grim, on the compositor's screencopy).
# Installs nothing: scripts/setup-deps.sh test provides the tools.
# Usage: in_sway.sh <captures-dir> <program> [arguments]...
set -u
e2e=$(cd "$(dirname "$0")/.." && pwd)
. "$e2e/session.sh" "$1" sway swaymsg grim jq setpriv dbus-daemon
shift
. "$e2e/sway.sh"
start_bus
start_sway

capture=$tmp/capture.sh
cat >"$capture" <<EOF
#!/usr/bin/env bash
# The content of the window orbwick on the output, as "x,y widthxheight" for grim.
set -u
as_user() { if [ "\$(id -u)" -eq 0 ]; then setpriv --reuid=nobody --regid="\$(id -g nobody)" --clear-groups "\$@"; else "\$@"; fi; }
geometry=\$(as_user env SWAYSOCK="$swaysock" swaymsg -t get_tree | jq -r '.. | objects |
  select(.app_id? == "orbwick") |
  "\(.rect.x + .window_rect.x),\(.rect.y + .window_rect.y) \(.window_rect.width)x\(.window_rect.height)"' | head -1)
[ -n "\$geometry" ] || { echo "capture: no window orbwick in the compositor's tree" >&2; exit 1; }
XDG_RUNTIME_DIR="$sway_runtime" WAYLAND_DISPLAY="$wayland_display" grim -t ppm -g "\$geometry" "\$1"
EOF
chmod 755 "$capture"

# Under the sanitizers, SDL's own leaks on Wayland are suppressed (tests/sanitize-suppressions.txt).
env -u DISPLAY SDL_VIDEODRIVER=wayland XDG_RUNTIME_DIR="$sway_runtime" \
  WAYLAND_DISPLAY="$wayland_display" ORB_WAYLAND_CAPTURE="$capture" \
  LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0:suppressions=$e2e/../sanitize-suppressions.txt" \
  "$@"
rc=$?
# What the compositor said, when the program failed: a client it disconnected is told no reason.
[ "$rc" -eq 0 ] || { echo "sway's log, last lines:"; tail -20 "$tmp/sway.log"; }
exit "$rc"
