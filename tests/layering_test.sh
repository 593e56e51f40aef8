#!/usr/bin/env bash
# The layering CONTRIBUTING.md draws, checked include by include: app -> window, draw -> core ->
# platform, geometry needs only core. A file of a folder includes only its own folder and the
# folders below it; above platform/ nothing names a driver (the program picks one when it links),
# the desktop model and the drivers know each other only through platform/driver.h, and only
# platform/sdl/ includes SDL, FreeType or fontconfig. First the checker must reject a
# table of crossing includes and accept the allowed ones, then the tree must pass it.
# Usage: tests/layering_test.sh [repository root]
set -eu
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)

# The folders a file in folder $1 (a top-level folder, or platform/<part>) may include from.
allowed() {
  case "$1" in
    platform) echo "platform platform/common" ;;
    platform/common) echo "platform platform/common" ;;
    platform/desktop) echo "platform platform/common platform/desktop" ;;
    platform/headless) echo "platform platform/common platform/headless" ;;
    platform/sdl) echo "platform platform/common platform/sdl" ;;
    platform/web) echo "platform platform/common platform/web" ;;
    core) echo "core platform platform/common" ;;
    geometry) echo "geometry core" ;;
    draw) echo "draw core platform platform/common" ;;
    window) echo "window draw core platform platform/common" ;;
    app) echo "app window draw geometry core platform platform/common" ;;
  esac
}

# The layer of a path inside the repository: its top-level folder, or platform/<part>.
layer() {
  case "$1" in
    platform/*/*) echo "${1%%/*}/$(echo "$1" | cut -d/ -f2)" ;;
    */*) echo "${1%%/*}" ;;
    *) echo "" ;;
  esac
}

# Prints every crossing include under the tree $1; fails when there is one.
check_tree() {
  local tree=$1 bad=0 file rel from line target to
  while IFS= read -r file; do
    rel=${file#"$tree"/}
    from=$(layer "$rel")
    while IFS= read -r line; do
      if [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
        target=${BASH_REMATCH[1]}
        case "$target" in
          ../*) to="" ;;                         # climbs out of the folder: never allowed
          */*) to=$(layer "$target") ;;
          *) to=$from ;;                         # a file of the same folder
        esac
        if [[ -z $to || " $(allowed "$from") " != *" $to "* ]]; then
          echo "$rel: includes \"$target\" ($from may include: $(allowed "$from"))"
          bad=1
        fi
      elif [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<(SDL|ft2build|freetype|fontconfig) ]]; then
        if [[ $from != platform/sdl ]]; then
          echo "$rel: includes a library of the SDL backend: $line"
          bad=1
        fi
      fi
    done <"$file"
  done < <(cd "$tree" && find app window draw geometry core platform -type f \
             \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sed "s|^|$tree/|" | sort)
  return $bad
}

# The checker itself: file, include line, whether the tree must pass.
cases=(
  "geometry/insert.cpp|#include \"core/array.h\"|pass"
  "geometry/insert.cpp|#include \"validate.h\"|pass"
  "geometry/insert.cpp|#include \"draw/surface.h\"|fail"
  "geometry/insert.cpp|#include \"platform/platform.h\"|fail"
  "core/mem.cpp|#include \"platform/platform.h\"|pass"
  "core/mem.cpp|#include \"geometry/quadedge.h\"|fail"
  "core/rect.h|  #  include \"window/window.h\"|fail"
  "draw/font.cpp|#include \"window/window.h\"|fail"
  "draw/font.cpp|#include \"app/scene.h\"|fail"
  "draw/font.cpp|#include \"../app/scene.h\"|fail"
  "window/window.cpp|#include \"draw/surface.h\"|pass"
  "window/window.cpp|#include \"app/scene.h\"|fail"
  "window/window.cpp|#include \"platform/headless/headless.h\"|fail"
  "app/scene.cpp|#include \"geometry/quadedge.h\"|pass"
  "app/scene.cpp|#include \"platform/sdl/internal.h\"|fail"
  "app/scene.cpp|#include <SDL.h>|fail"
  "platform/platform.h|#include \"core/rect.h\"|fail"
  "platform/platform.h|#include \"platform/common/sync.h\"|pass"
  "platform/types.h|#include \"platform/sdl/internal.h\"|fail"
  "platform/common/crt.cpp|#include \"core/heap.h\"|fail"
  "platform/common/crt.cpp|#include \"platform/desktop/internal.h\"|fail"
  "platform/headless/driver.cpp|#include \"platform/driver.h\"|pass"
  "platform/headless/driver.cpp|#include \"platform/common/pixel_memory.h\"|pass"
  "platform/headless/driver.cpp|#include \"platform/sdl/internal.h\"|fail"
  "platform/headless/driver.cpp|#include \"platform/desktop/internal.h\"|fail"
  "platform/sdl/present.cpp|#include \"platform/desktop/internal.h\"|fail"
  "platform/desktop/gdi.cpp|#include \"platform/headless/headless.h\"|fail"
  "platform/desktop/gdi.cpp|#include \"platform/driver.h\"|pass"
  "platform/sdl/text.cpp|#include <ft2build.h>|pass"
  "platform/web/driver.cpp|#include \"platform/web/shell.h\"|pass"
  "platform/web/driver.cpp|#include \"platform/headless/headless.h\"|fail"
  "platform/web/driver.cpp|#include \"platform/desktop/internal.h\"|fail"
  "platform/web/entry/process_entry.cpp|#include \"core/scheduler.h\"|fail"
)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
for c in "${cases[@]}"; do
  IFS='|' read -r file include expect <<<"$c"
  rm -rf "${scratch:?}"/*
  mkdir -p "$scratch/$(dirname "$file")"
  printf '// a file\n%s\n' "$include" >"$scratch/$file"
  if check_tree "$scratch" >/dev/null; then got=pass; else got=fail; fi
  if [[ $got != "$expect" ]]; then
    echo "layering checker: $file with '$include' should $expect, it did not"
    failed=1
  fi
done
[[ $failed -eq 0 ]] || exit 1

check_tree "$root"
echo "layering: every include follows the layers"
