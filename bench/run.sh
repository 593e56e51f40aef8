#!/usr/bin/env bash
# Runs the benchmark suite of a build and prints one table of every comparison (bench/report.py).
# The figures go to <build>/bench.json (Google Benchmark's JSON), the benchmarks' own console
# output to <build>/bench.log. The presenting benchmark runs under an Xvfb of its own, which this
# script starts and stops; without Xvfb it uses $DISPLAY, and without either it is left out.
# Usage: bench/run.sh [build-dir] [extra Google Benchmark arguments...]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
shift || true
bench="$build/bench/orbwick-bench"
present="$build/bench/orbwick-present-bench"
out="$build/bench.json"
log="$build/bench.log"

if [ ! -x "$bench" ]; then
  echo "bench: $bench is missing (Google Benchmark not installed, or ORB_BENCH off)" >&2
  exit 1
fi

echo "bench: running orbwick-bench (a few minutes; console output in $log)" >&2
"$bench" --benchmark_out="$out" --benchmark_out_format=json "$@" >"$log" 2>&1 || {
  echo "bench: orbwick-bench failed, see $log" >&2
  exit 1
}

xvfb_pid=""
stop_xvfb() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
}
trap stop_xvfb EXIT

if [ -x "$present" ]; then
  display=""
  if command -v Xvfb >/dev/null 2>&1; then
    n=90
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      sleep 0.1
    done
    if [ -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; else stop_xvfb; fi
  fi
  if [ -z "$display" ] && [ -n "${DISPLAY:-}" ]; then
    display=$DISPLAY
    echo "bench: no Xvfb, presenting on \$DISPLAY=$display" >&2
  fi
  if [ -n "$display" ]; then
    echo "bench: running orbwick-present-bench on $display" >&2
    if DISPLAY=$display "$present" --benchmark_out="$build/bench-present.json" \
        --benchmark_out_format=json "$@" >>"$log" 2>&1; then
      python3 "$here/report.py" --merge "$out" "$out" "$build/bench-present.json"
    else
      echo "bench: orbwick-present-bench failed, see $log" >&2
    fi
  else
    echo "bench: no display and no Xvfb, presenting not measured" >&2
  fi
  stop_xvfb
else
  echo "bench: $present not built (ORB_SDL off), presenting not measured" >&2
fi

# The real program at its default pace, from outside, under an Xvfb and a sway of its own.
if [ -x "$build/orbwick" ] && [ -x "$build/orb-frame-count" ]; then
  echo "bench: running the program at its pace (bench/window_pace.sh, about 40 s)" >&2
  if "$here/window_pace.sh" "$build" "$build/bench-window.json" 2>>"$log"; then
    python3 "$here/report.py" --merge "$out" "$out" "$build/bench-window.json"
  else
    echo "bench: bench/window_pace.sh failed, see $log" >&2
  fi
fi

# The WebAssembly tick in headless Chromium, when the page was built (make bench builds it).
page=${ORB_WEB_PAGE:-}
if [ -n "$page" ] && [ -f "$page/orbwick.wasm" ]; then
  echo "bench: timing the WebAssembly tick in headless Chromium ($page)" >&2
  if node "$here/web_page.mjs" "$page" "$build/bench-web.json" 2>>"$log"; then
    python3 "$here/report.py" --merge "$out" "$out" "$build/bench-web.json"
  else
    echo "bench: the page's benchmark failed, see $log" >&2
  fi
else
  echo "bench: no WebAssembly page built, its tick not measured" >&2
fi

python3 "$here/report.py" "$out"
