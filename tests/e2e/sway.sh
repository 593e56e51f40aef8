# Shared by the tests that need a Wayland compositor: sourced, not run. start_sway starts sway
# headless with software rendering on a runtime directory of its own (as nobody when the tests
# run as root, since sway refuses root) and sets $wayland_display, $sway_runtime and $swaysock;
# sway_msg talks to it; stop_sway stops it (session.sh's cleanup calls it).
# Installs nothing: scripts/setup-deps.sh test provides sway.
# Needs $tmp, fail and wait_for of session.sh.

sway_pid=""

# Runs a command as the compositor's user.
as_sway_user() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups "$@"
  else
    "$@"
  fi
}

# start_sway <extra config line>...: sway with one 1280x1024 output, floating windows of Orbwick
# and the given lines.
start_sway() {
  command -v sway >/dev/null || fail "sway is missing (scripts/setup-deps.sh test installs it)"
  sway_runtime="$tmp/sway-runtime"
  mkdir -m 700 "$sway_runtime"
  [ "$(id -u)" -eq 0 ] && chown nobody "$sway_runtime"
  {
    echo 'output HEADLESS-1 resolution 1280x1024'
    echo 'for_window [app_id="orbwick"] floating enable'
    for line in "$@"; do echo "$line"; done
  } >"$tmp/sway.config"
  chmod 644 "$tmp/sway.config"
  chmod 755 "$tmp"
  as_sway_user env -i PATH="$PATH" HOME="$sway_runtime" XDG_RUNTIME_DIR="$sway_runtime" \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    sway --config "$tmp/sway.config" >"$tmp/sway.log" 2>&1 &
  sway_pid=$!
  sway_ready() {
    swaysock=$(ls "$sway_runtime"/sway-ipc.*.sock 2>/dev/null | head -1)
    wayland_display=$(cd "$sway_runtime" && ls wayland-* 2>/dev/null | grep -v '\.lock$' | head -1)
    [ -n "$swaysock" ] && [ -n "$wayland_display" ] && sway_msg -t get_outputs >/dev/null 2>&1
  }
  wait_for 100 sway_ready || fail "sway did not start: $(tail -5 "$tmp/sway.log")"
  echo "sway on $wayland_display"
}

sway_msg() { as_sway_user env SWAYSOCK="$swaysock" swaymsg "$@"; }

stop_sway() {
  [ -n "$sway_pid" ] || return 0
  sway_msg exit >/dev/null 2>&1 || kill "$sway_pid" 2>/dev/null
  wait_for 50 eval '! kill -0 "$sway_pid" 2>/dev/null' || kill -9 "$sway_pid" 2>/dev/null
  wait "$sway_pid" 2>/dev/null
  sway_pid=""
}
