#!/usr/bin/env bash
# The window resized beyond what memory allows: orbwick runs under a limit of address space that
# holds its 512 x 512 picture but not an 8000 x 8000 one. After the resize it must say so once on
# stderr, stop spending the processor on frames it cannot draw, and draw again at once when the
# window shrinks; closing it still ends it with code 0. Without a window manager, so that the
# resizes are exactly the ones asked for. Installs nothing: scripts/setup-deps.sh test provides
# the tools.
# Usage: tests/e2e/window_memory_test.sh <orbwick> [captures-dir]
set -u
orbwick=$1

. "$(dirname "$0")/xsession.sh" "${2:-$(mktemp -d)}" xdotool xwininfo import convert
start_x 1024x768 24 bare
. "$(dirname "$0")/pictures.sh"

(
  ulimit -v 100000  # kB: the program and a small picture, not an 8000 x 8000 x 4-byte bitmap
  exec env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY "$orbwick" >"$tmp/orbwick.out" 2>"$tmp/orbwick.err"
) &
app_pid=$!
find_window() { client=$(xdotool search --onlyvisible --name '^Orbwick$' 2>/dev/null) && [ -n "$client" ]; }
wait_for 50 find_window || fail "no visible window named \"Orbwick\" within 5 s"
info() { xwininfo -id "$client" | awk -v key="$1" -F: '$1 ~ key { gsub(/ /, "", $2); print $2 }'; }
client_size() { echo "$(info '^ *Width')x$(info '^ *Height')"; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }

# ---- too big: one line, and the processor left alone -------------------------------------------
xdotool windowsize "$client" 8000 8000 || fail "xdotool could not resize"
said() { [ -s "$tmp/orbwick.err" ]; }
wait_for 50 said || fail "nothing on stderr within 5 s of the resize to 8000x8000 (client $(client_size), $(grep -E "VmSize|VmPeak" /proc/$app_pid/status | tr -s " \n" " "))"
grep -q 'no memory for a 8000x8000 picture' "$tmp/orbwick.err" || fail "the line does not say which picture lacks memory"
before=$(cpu_ticks)
sleep 2
used=$(($(cpu_ticks) - before))
ticks=$(getconf CLK_TCK)
echo "8000x8000: said \"$(cat "$tmp/orbwick.err")\"; $used ticks of $((2 * ticks)) in 2 s"
[ "$used" -lt $((ticks / 2)) ] || fail "orbwick used $used of $((2 * ticks)) ticks in 2 s without drawing"
[ "$(wc -l <"$tmp/orbwick.err")" -eq 1 ] || fail "more than one line on stderr"

# ---- shrunk again: the picture comes back at once -----------------------------------------------
xdotool windowsize "$client" 400 300 || fail "xdotool could not resize"
sized() { [ "$(client_size)" = 400x300 ]; }
wait_for 50 sized || fail "client $(client_size) after resizing to 400x300"
sleep 0.5
import -window "$client" "$captures/after-shrink.png" 2>/dev/null || fail "could not capture the window"
check_picture "$captures/after-shrink.png" either none
[ "$(wc -l <"$tmp/orbwick.err")" -eq 1 ] || fail "more than one line on stderr"
kill -TERM "$app_pid"
wait_for 20 exited || fail "orbwick still runs 2 s after SIGTERM"
wait "$app_pid"
rc=$?
app_pid=""
[ "$rc" -eq 0 ] || fail "orbwick exited with $rc after SIGTERM"
echo "PASS"
