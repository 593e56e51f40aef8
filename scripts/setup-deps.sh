#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Orbwick need, when any is missing.
# Usage: scripts/setup-deps.sh [build|test|run|bench|package|web]...   (no argument: everything)
set -eu

window_pkgs="build-essential cmake pkg-config
  libsdl2-dev libx11-dev libxext-dev libxcb1-dev libwayland-dev libfreetype-dev libfontconfig-dev fonts-liberation2"
build_pkgs="$window_pkgs libpng-dev libavformat-dev libavcodec-dev libswscale-dev libavutil-dev"
test_pkgs="libgtest-dev libgmock-dev xvfb dbus-daemon openbox xdotool wmctrl x11-utils imagemagick
  clang libclang-rt-14-dev sway grim xwayland jq util-linux libegl1 libgl1-mesa-dri libxdamage-dev
  libgmp-dev xscreensaver dpkg-dev file lintian appstream desktop-file-utils man-db git emscripten
  chromium iproute2"
run_pkgs="libegl1 libgl1-mesa-dri"
package_pkgs="dpkg-dev file"
web_pkgs="cmake make emscripten"
bench_pkgs="libbenchmark-dev libcgal-dev libqhull-dev libcairo2-dev libgmp-dev libmpfr-dev xvfb
  python3 libxdamage-dev xdotool x11-utils emscripten chromium libgtest-dev"

want=""
[ $# -eq 0 ] && set -- build test run bench package web
for group in "$@"; do
  case "$group" in
    build) want="$want $build_pkgs" ;;
    test) want="$want $build_pkgs $test_pkgs" ;;
    run) want="$want $window_pkgs $run_pkgs" ;;
    bench) want="$want $build_pkgs $bench_pkgs" ;;
    package) want="$want $build_pkgs $package_pkgs" ;;
    web) want="$want $web_pkgs" ;;
    *) echo "setup-deps: unknown group '$group'" >&2; exit 2 ;;
  esac
done

missing=""
for p in $want; do
  case " $missing " in *" $p "*) continue ;; esac
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
  echo "setup-deps: these packages are missing and there is no apt-get to install them:$missing" >&2
  exit 1
fi
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
    echo "setup-deps: not root and no sudo; please install:$missing" >&2; exit 1
  fi
fi
echo "setup-deps: installing:$missing"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
# shellcheck disable=SC2086
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
