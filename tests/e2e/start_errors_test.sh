#!/usr/bin/env bash
# Where orbwick cannot show its window, it says why in one line on stderr, naming the display and
# the real cause, and exits with code 1 at once: a table of the environments a user gets wrong
# (no server on the display named, a name that is no display's, a screen the server lacks, too
# few files, a Wayland display that cannot be found, a driver that shows nothing). The cases that
# need a live server use an Xvfb of the test's own. Installs nothing: scripts/setup-deps.sh test
# provides the tools.
# Usage: tests/e2e/start_errors_test.sh <orbwick>
set -u
orbwick=$1

. "$(dirname "$0")/xsession.sh" "$(mktemp -d)"
start_x 640x480 24 bare
live=$DISPLAY
# A display number with no server: no socket of that number.
free=99
while [ -e "/tmp/.X11-unix/X$free" ]; do free=$((free + 1)); done
mkdir -m 700 "$tmp/runtime"

# case | the environment (env arguments) | the shell's limit of open files | what the line says
cases=(
  "no server on the display|DISPLAY=:$free|-|X display :$free .*nothing answers"
  "not a display name|DISPLAY=garbage|-|DISPLAY=garbage names no X display"
  "a screen the server lacks|DISPLAY=$live.5|-|X display $live.5 has no screen 5"
  "too few files to open|DISPLAY=$live|4|display $live: room for [0-9]* more, [0-9]* needed"
  "a Wayland name without XDG_RUNTIME_DIR|WAYLAND_DISPLAY=nowhere|-|Wayland display nowhere .*XDG_RUNTIME_DIR is not set"
  "no compositor on the Wayland display|WAYLAND_DISPLAY=nowhere XDG_RUNTIME_DIR=$tmp/runtime|-|Wayland display nowhere .*nothing answers at $tmp/runtime/nowhere"
  "both displays named, neither there|DISPLAY=:$free WAYLAND_DISPLAY=nowhere XDG_RUNTIME_DIR=$tmp/runtime|-|X display :$free .*; and no Wayland compositor"
  "no display named at all|-|-|Neither DISPLAY nor WAYLAND_DISPLAY is set"
  "SDL's dummy driver chosen|DISPLAY=$live SDL_VIDEODRIVER=dummy|-|SDL_VIDEODRIVER=dummy shows no picture"
  "SDL's offscreen driver chosen|DISPLAY=$live SDL_VIDEODRIVER=offscreen|-|SDL_VIDEODRIVER=offscreen shows no picture"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name environment files says <<<"$row"
  [ "$environment" = - ] && environment=""
  # shellcheck disable=SC2086
  (
    exec >"$tmp/orbwick.out" 2>"$tmp/orbwick.err"
    if [ "$files" != - ]; then
      # Only the standard three open, as in a terminal, whatever the test runner passed on.
      for fd in /proc/$BASHPID/fd/*; do
        fd=${fd##*/}
        [ "$fd" -gt 2 ] && eval "exec $fd>&-"
      done
      ulimit -n "$files"
    fi
    exec env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER $environment \
      timeout 20 "$orbwick"
  )
  rc=$?
  [ "$rc" -eq 124 ] && fail "$name: orbwick kept running"
  [ "$rc" -eq 1 ] || fail "$name: exit code $rc, expected 1"
  [ "$(wc -l <"$tmp/orbwick.err")" -eq 1 ] || fail "$name: expected exactly one line on stderr"
  grep -q "^Error: .*$says" "$tmp/orbwick.err" || fail "$name: the line does not say /$says/"
  [ -s "$tmp/orbwick.out" ] && fail "$name: orbwick wrote to stdout"
  echo "$name: $(cat "$tmp/orbwick.err")"
done
echo "PASS"
