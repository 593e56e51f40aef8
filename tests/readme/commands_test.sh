#!/usr/bin/env bash
# Keeps the README's commands true. Every command README.md shows a user (each line of its sh
# blocks, and each `code` span that starts with a program) must be in the list below, which says
# how the test runs it and what it checks afterwards; the test fails on a command the list does
# not know, and on one the list has and the README no longer shows. The commands then run in
# that order as a user runs them: in a fresh copy of the tree, with a home of the test's own (so
# $HOME/.local is a throwaway prefix) whose .local/bin comes first on the command path, in a real
# X server under a window manager. Only make test, make bench and make package are left out: the
# suite itself, the benchmarks, and the package's build, which the apt command's step runs.
# Usage: tests/readme/commands_test.sh <source-dir> <work-dir>
set -u
src=$(cd "$1" && pwd)
work=$2

# ---- the list: one line a command -------------------------------------------------------------
# check MODE 'README command' ['what must hold after it']
#   window  started, must show a visible window named "Orbwick"; closed through the window
#           manager, must end with code 0
#   runs    run to its end, must end with code 0; its output is in "$out"
#   serves  started in a network namespace of its own, must serve the files of the folder after
#           -d on http://localhost:8000/ within 30 s, as they are on disk; then stopped
#   apt     an install runs as apt-get --simulate, which must succeed (nothing changes on this
#           machine); a package file it installs, or a package a removal names, is installed
#           into or removed from the throwaway root "$deb_root" with dpkg --root
# The check runs in the copy, as the user, and may use the helpers below the list.
# shellcheck disable=SC2016  # commands and checks expand when they run, not here
commands() {
  check window 'make run' 'built_only_the_window'
  check runs 'make build' '[ -x build/tools/orbwick-render ]'
  check runs 'build/tools/orbwick-render'
  check runs 'make install PREFIX=$HOME/.local' 'installed_in "$HOME/.local"'
  check window 'orbwick'
  check runs 'orbwick-render --frames 600 --video orbwick.mp4' 'is_a video/mp4 orbwick.mp4'
  check runs 'orbwick-render --frames 300 --png-every 100 --png frame-%03d.png' \
    'is_a image/png frame-100.png frame-200.png frame-300.png && [ ! -e frame-099.png ]'
  check runs 'man orbwick' 'grep -q "^NAME" "$out" && grep -q "orbwick -" "$out"'
  check runs 'man orbwick-render' 'grep -q "^NAME" "$out" && grep -q "orbwick-render -" "$out"'
  check runs 'make uninstall' '[ ! -e "$HOME/.local" ]'
  check apt 'sudo apt install ./build/orbwick_*.deb' \
    'installed_in "$deb_root/usr" && shows_window "$deb_root/usr/bin/orbwick"'
  check apt 'sudo apt remove orbwick' '[ ! -e "$deb_root/usr/bin/orbwick" ]'
  check apt 'sudo apt install libegl1 libgl1-mesa-dri'
  check runs 'make web' 'is_a text/html build-web/index.html &&
    is_a application/wasm build-web/orbwick.wasm && grep -q orbwick.wasm build-web/orbwick.js'
  check serves 'python3 -m http.server -d build-web'
  left_out 'make test' 'make bench' 'make package'
}

# ---- helpers for the checks -------------------------------------------------------------------
# The first make run configured without the tools (no FFmpeg looked for) and built the window
# alone, not the headless backend that the tools and tests link.
built_only_the_window() {
  [ -x build/orbwick ] && [ ! -e build/tools ] && ! grep -q avcodec build/CMakeCache.txt &&
    [ ! -e build/liborb_platform_headless.a ]
}
# The program, the tool, their pages, the desktop entry and its icon, under prefix $1.
installed_in() {
  local path
  for path in bin/orbwick bin/orbwick-render share/man/man1/orbwick.1.gz \
    share/man/man1/orbwick-render.1.gz share/applications/orbwick.desktop \
    share/icons/hicolor/scalable/apps/orbwick.svg share/metainfo/orbwick.metainfo.xml; do
    [ -e "$1/$path" ] || { echo "missing: $1/$path"; return 1; }
  done
  "$1/bin/orbwick-render" --version | grep -q '^orbwick-render '
}
# Every file named after the type is whole and of that media type.
is_a() {
  local type=$1 file
  shift
  for file in "$@"; do
    [ "$(file -b --mime-type "$file" 2>/dev/null)" = "$type" ] ||
      { echo "$file is not $type"; return 1; }
  done
}

# Runs command $1 (a static file server of the folder after -d on port 8000) in a network
# namespace of its own, so that no other server on this machine is in the way, and fetches the
# page and its files from it: each must be the file on disk, the module as application/wasm.
serves_folder() {
  local folder
  folder=$(echo "$1" | sed -n 's/.* -d \([^ ]*\).*/\1/p')
  [ -n "$folder" ] || { echo "no folder after -d in '$1'"; return 1; }
  # shellcheck disable=SC2016  # expanded in the namespace's shell
  unshare --map-root-user --net bash -c '
    ip link set lo up || exit 1
    setsid bash -c "$1" >"$3" 2>&1 &
    server=$!
    python3 -c "$4" "$2"
    rc=$?
    kill -- -"$server" 2>/dev/null
    wait "$server" 2>/dev/null
    exit "$rc"' serves "$1" "$folder" "$out" '
import sys, time, urllib.request
folder = sys.argv[1]
deadline = time.time() + 30
while True:
    try:
        urllib.request.urlopen("http://localhost:8000/", timeout=2).read()
        break
    except OSError:
        if time.time() > deadline:
            sys.exit("nothing answered on http://localhost:8000/ in 30 s")
        time.sleep(0.2)
for name, file in (("", "index.html"), ("orbwick.js", "orbwick.js"), ("orbwick.wasm", "orbwick.wasm")):
    reply = urllib.request.urlopen("http://localhost:8000/" + name, timeout=10)
    if reply.read() != open(folder + "/" + file, "rb").read():
        sys.exit("http://localhost:8000/" + name + " is not " + folder + "/" + file)
    if file.endswith(".wasm") and reply.headers["Content-Type"] != "application/wasm":
        sys.exit(file + " came as " + str(reply.headers["Content-Type"]))
'
}

# ---- running ---------------------------------------------------------------------------------
. "$src/tests/e2e/xsession.sh" "$work/captures" xdotool wmctrl git file dpkg apt-get man
failures=0
mismatch() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The commands README.md shows: sh-block lines (comments dropped) and `code` spans whose first
# word, after any NAME=value settings, is a program.
readme_commands() {
  awk '
    /^```sh$/ { block = 1; next }
    /^```/ { block = 0; next }
    block { sub(/[ \t]+#.*$/, ""); sub(/^[ \t]+/, ""); if ($0 != "") print; next }
    {
      line = $0
      while (match(line, /`[^`]+`/)) {
        span = substr(line, RSTART + 1, RLENGTH - 2)
        line = substr(line, RSTART + RLENGTH)
        rest = span
        while (rest ~ /^[A-Za-z_][A-Za-z0-9_]*=[^ ]* /) sub(/^[^ ]+ /, "", rest)
        split(rest, word, " ")
        if (word[1] ~ /^(make|sudo|apt|apt-get|dpkg|man|orbwick|orbwick-[a-z]+|git|cmake|ctest)$/ ||
            word[1] ~ /^(build|scripts|tests|bench|\.)\//)
          print span
      }
    }' "$src/README.md" | sort -u
}

listed=()
declare -A mode_of check_of
check() { listed+=("$2"); mode_of[$2]=$1; check_of[$2]=${3:-true}; }
left_out() { for command in "$@"; do mode_of[$command]=left-out; done; }
commands

while IFS= read -r command; do
  [ -n "${mode_of[$command]+set}" ] ||
    mismatch "the README shows a command this test does not know: '$command' (add it to the list)"
done < <(readme_commands)
for command in "${listed[@]}"; do
  grep -qxF -- "$command" <(readme_commands) ||
    mismatch "the list has a command the README no longer shows: '$command'"
done
[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }

copy=$work/tree
home=$work/home
deb_root=$work/deb-root
rm -rf "$copy" "$home" "$deb_root"
mkdir -p "$copy" "$home" "$deb_root/var/lib/dpkg/info" "$deb_root/var/lib/dpkg/updates"
touch "$deb_root/var/lib/dpkg/status"
# The tree as a clone has it, without its builds: the tracked files and new ones not ignored
# (outside a git work tree: everything but the build folders).
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$src" ls-files -z --cached --others --exclude-standard |
    (cd "$src" && tar --null --ignore-failed-read -T - -cf -) | tar -C "$copy" -xf -
else
  tar -C "$src" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$copy" -xf -
fi || fail "could not copy the tree"
cd "$copy" || fail "no copy of the tree"
# The user's environment: this test's home and X server, no Wayland, no make of the suite's own.
export HOME=$home PATH="$home/.local/bin:$PATH" MANPAGER=cat MANWIDTH=100 JOBS=${JOBS:-2}
# emscripten's C and C++ libraries, built once from its sources, are the same for the copy's
# make web as for the tree's WebAssembly builds: the copy uses the tree's cache of them.
export WASM_CACHE=$src/build-wasm/emcache
unset WAYLAND_DISPLAY SDL_VIDEODRIVER MAKEFLAGS MFLAGS MAKELEVEL
out=$work/out
start_x 1280x1024
# A window's command runs in a session of its own: its whole group goes when the test ends.
trap 'if [ -n "$app_pid" ]; then kill -- -"$app_pid" 2>/dev/null; fi; cleanup' EXIT

# Runs command $1 (a shell line) and waits for its window; closes it and wants code 0.
shows_window() {
  setsid bash -c "$1" >"$out" 2>"$tmp/orbwick.err" &
  app_pid=$!
  find_window() { xdotool search --onlyvisible --name '^Orbwick$' >/dev/null 2>&1; }
  shown_or_ended() { find_window || exited; }
  # A first make run builds first: minutes on a slow machine.
  wait_for 6000 shown_or_ended || fail "'$1' showed no window within 10 minutes"
  if ! find_window; then
    wait "$app_pid"
    echo "'$1' ended with code $? before it showed a window:"
    cat "$out" "$tmp/orbwick.err"
    app_pid=""
    return 1
  fi
  close_app 100
}

# apt-get --simulate for the line, then the same change in the throwaway root.
apt_step() {
  local words verb
  read -r -a words <<<"${1#sudo }"
  verb=${words[1]}
  # The package file comes from make package, the README's line before it.
  if [[ "$1" == *"./build/"*".deb"* ]] && ! compgen -G "build/orbwick_*.deb" >/dev/null; then
    make package >"$out" 2>&1 || { cat "$out"; return 1; }
  fi
  eval "set -- ${words[*]:2}"  # the README's words, globs expanded as the shell would
  if [ "$verb" = install ]; then  # what apt would fetch and install here
    apt-get --simulate install "$@" >"$out" 2>&1 || { cat "$out"; return 1; }
  fi
  local dpkg_root=(dpkg --root="$deb_root" --force-not-root --force-depends
    --force-script-chrootless --log=/dev/null)
  case "$verb" in
    install)
      for package in "$@"; do
        [[ "$package" == */* ]] || continue  # a package from the archive: simulated only
        "${dpkg_root[@]}" -i "$package" >>"$out" 2>&1 || { cat "$out"; return 1; }
      done ;;
    remove) "${dpkg_root[@]}" -r "$@" >>"$out" 2>&1 || { cat "$out"; return 1; } ;;
  esac
}

for command in "${listed[@]}"; do
  echo "---- $command (${mode_of[$command]})"
  case ${mode_of[$command]} in
    window) shows_window "$command" || fail "'$command' did not show and close its window" ;;
    runs) timeout 900 bash -c "$command" >"$out" 2>&1 </dev/null ||
      { cat "$out"; fail "'$command' failed"; } ;;
    apt) apt_step "$command" || fail "'$command' failed" ;;
    serves) serves_folder "$command" || { cat "$out"; fail "'$command' did not serve its folder"; } ;;
  esac
  (eval "${check_of[$command]}") >"$tmp/check" 2>&1 ||
    fail "after '$command', this does not hold: ${check_of[$command]}
$(cat "$tmp/check")"
done
echo "every command of the README ran as it says"
