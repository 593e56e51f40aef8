#!/usr/bin/env bash
# The real program's cost while it animates at its default pace, measured from outside: under an
# Xvfb of its own, orbwick in its 512x512 window (no window manager, so the client is the whole
# window) and on the root window of a 3840x2160 screen (--root); in a headless sway (software
# GL), in its window there. Over 10 s: the processor time of the program and of the display
# server (Xvfb, sway), read from /proc as top does, as cores; and, under Xvfb, the frames the
# window received (orb-frame-count, through the server's damage reports) per second, against the
# 60 Hz that Xvfb's unknown rate stands for. Writes Google Benchmark's JSON, one row per case,
# for bench/report.py.
# Usage: bench/window_pace.sh <build-dir> <out.json> [seconds]
set -u
build=$1
out=$2
seconds=${3:-10}
orbwick=$build/orbwick
frame_count=$build/orb-frame-count
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
pids=""
cleanup() {
  for pid in $pids; do kill "$pid" 2>/dev/null; done
  for pid in $pids; do wait "$pid" 2>/dev/null; done
  if type stop_sway >/dev/null 2>&1; then stop_sway; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
for tool in "$orbwick" "$frame_count"; do
  [ -x "$tool" ] || { echo "window_pace: $tool is missing" >&2; exit 1; }
done
hz=$(getconf CLK_TCK)
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
rows=""

# One JSON row: name, frames counted (empty: not counted), program ticks, server ticks, seconds.
add_row() {
  local name=$1 frames=$2 program=$3 server=$4 secs=$5
  rows="$rows${rows:+,}$(python3 - "$name" "$frames" "$program" "$server" "$secs" "$hz" <<'PY'
import json, sys
name, frames, program, server, secs, hz = sys.argv[1:]
secs = float(secs)
row = {"name": name, "run_name": name, "run_type": "iteration", "time_unit": "ns",
       "cores": int(program) / float(hz) / secs, "server_cores": int(server) / float(hz) / secs,
       "rate": 60.0}
if frames:
    row["iterations"] = int(frames)
    row["fps"] = int(frames) / secs
    row["real_time"] = secs * 1e9 / max(1, int(frames))
else:
    row["iterations"] = 1
    row["real_time"] = secs * 1e9
row["cpu_time"] = row["real_time"]
print(json.dumps(row))
PY
)"
}

# Measures the running program ($1 pid) and server ($2 pid) for $seconds; $3 the window to count
# frames of (empty: none); $4 the row's name.
measure() {
  local program=$1 server=$2 window=$3 name=$4 p0 s0 p1 s1 frames=""
  p0=$(ticks "$program")
  s0=$(ticks "$server")
  if [ -n "$window" ]; then
    frames=$("$frame_count" "$window" "$seconds")
  else
    sleep "$seconds"
  fi
  p1=$(ticks "$program")
  s1=$(ticks "$server")
  add_row "$name" "$frames" $((p1 - p0)) $((s1 - s0)) "$seconds"
  echo "window_pace: $name: ${frames:-?} frames in $seconds s, program $((p1 - p0)) ticks," \
    "server $((s1 - s0)) ticks (of $hz a second)" >&2
}

# ---- Xvfb --------------------------------------------------------------------------------------
xvfb_case() {
  local screen=$1 name=$2
  shift 2
  Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$tmp/display" 2>/dev/null &
  local xvfb=$!
  pids="$pids $xvfb"
  for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$tmp/display")"
  env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$orbwick" "$@" 2>/dev/null &
  local app=$!
  pids="$pids $app"
  local window=""
  for _ in $(seq 100); do
    if [ "${1:-}" = --root ]; then
      window=$(xwininfo -root | awk '/Window id:/ { print $4 }')
    else
      window=$(xdotool search --onlyvisible --name '^Orbwick$' 2>/dev/null | head -1)
    fi
    [ -n "$window" ] && break
    sleep 0.1
  done
  sleep 2  # past the start
  measure "$app" "$xvfb" "$window" "$name"
  kill "$app" "$xvfb" 2>/dev/null
  wait "$app" "$xvfb" 2>/dev/null
  rm -f "$tmp/display"
}
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v xwininfo >/dev/null; then
  xvfb_case 1280x1024 window/xvfb/512x512
  xvfb_case 3840x2160 window/xvfb/3840x2160 --root
else
  echo "window_pace: no Xvfb, xdotool or xwininfo: the Xvfb rows are left out" >&2
fi

# ---- sway --------------------------------------------------------------------------------------
if command -v sway >/dev/null && command -v setpriv >/dev/null; then
  fail() { echo "window_pace: $*" >&2; exit 1; }
  wait_for() {
    local tenths=$1
    shift
    for _ in $(seq "$tenths"); do "$@" && return 0; sleep 0.1; done
    return 1
  }
  . "$here/../tests/e2e/sway.sh"
  start_sway
  program=$orbwick
  if ! as_sway_user test -x "$orbwick"; then
    cp "$orbwick" "$tmp/orbwick-copy" && chmod 755 "$tmp" "$tmp/orbwick-copy"
    program=$tmp/orbwick-copy
  fi
  env -u DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$sway_runtime" WAYLAND_DISPLAY="$wayland_display" \
    "$program" 2>/dev/null &
  app=$!
  pids="$pids $app"
  sleep 3
  # sway itself, not the setpriv it was started through.
  server=$(pgrep -f "^sway --config $tmp/sway.config" | head -1)
  measure "$app" "${server:-$sway_pid}" "" window/sway/508x486
  kill "$app" 2>/dev/null
  wait "$app" 2>/dev/null
else
  echo "window_pace: no sway: the Wayland row is left out" >&2
fi

echo "{\"benchmarks\": [$rows]}" >"$out"
