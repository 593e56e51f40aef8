#!/usr/bin/env bash
# Packs the build as make package does and checks the Debian package as a user and Debian's tools
# see it: one file named for the version, unpacked with dpkg-deb -x, orbwick-render --version and
# a short video (through its video module, which only --video loads) run from the unpacked tree, the files a desktop needs and no others, lintian without an error or a
# warning, the desktop entry and the AppStream metadata validating cleanly, dependencies that name
# the package of every library the binaries link, and the version in every page and record.
# Packing leaves the build's install record (make uninstall's) as it was.
# Usage: tests/package/deb_test.sh <source-dir> <build-dir> <version> <work-dir>
set -u
src=$1
build=$2
version=$3
work=$4
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
for tool in cpack dpkg-deb dpkg-query lintian appstreamcli desktop-file-validate objdump zcat; do
  command -v "$tool" >/dev/null ||
    { echo "FAIL: $tool is missing (scripts/setup-deps.sh test installs it)"; exit 1; }
done
rm -rf "$work"
mkdir -p "$work"

record=$build/install_record.txt
record_before=$(md5sum "$record" 2>/dev/null || echo none)
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; echo "FAIL: cpack failed"; exit 1; }
[ "$(md5sum "$record" 2>/dev/null || echo none)" = "$record_before" ] ||
  fail "packing changed the build's install record $record"

deb=$work/orbwick_${version}_$(dpkg --print-architecture).deb
debs=$(find "$work" -maxdepth 1 -name '*.deb')
[ "$debs" = "$deb" ] || { echo "FAIL: expected the one package $deb, found: $debs"; exit 1; }
echo "package $(basename "$deb"): $(stat -c %s "$deb") bytes," \
  "installed size $(dpkg-deb -f "$deb" Installed-Size) KiB"

root=$work/root
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb -x failed"; exit 1; }
shown=$("$root/usr/bin/orbwick-render" --version 2>&1) ||
  fail "orbwick-render --version from the package failed: $shown"
[ "$shown" = "orbwick-render $version" ] ||
  fail "orbwick-render --version from the package printed '$shown'"
# The video module, in the orbwick folder of the libraries' folder the build was configured with.
module=usr/$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")/orbwick/orbwick-render-video.so
said=$("$root/usr/bin/orbwick-render" --frames 2 --video "$work/video.mkv" 2>&1) &&
  [ -s "$work/video.mkv" ] || fail "orbwick-render --video from the package wrote no video: $said"
said=$(objdump -p "$root/usr/bin/orbwick-render" | awk '$1 == "NEEDED" && $2 ~ /^lib(av|sw)/')
[ -z "$said" ] || fail "orbwick-render links FFmpeg's libraries itself: $said"

# ---- the files: what a desktop and its software centre need, and nothing else -----------------
expected=$(sort <<LIST
usr/bin/orbwick
usr/bin/orbwick-render
$module
usr/share/applications/orbwick.desktop
usr/share/doc/orbwick/changelog.gz
usr/share/doc/orbwick/copyright
usr/share/icons/hicolor/256x256/apps/orbwick.png
usr/share/icons/hicolor/scalable/apps/orbwick.svg
usr/share/man/man1/orbwick-render.1.gz
usr/share/man/man1/orbwick.1.gz
usr/share/metainfo/orbwick.metainfo.xml
LIST
)
found=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)
[ "$found" = "$expected" ] ||
  fail "the package holds other files than expected (< expected, > found):
$(diff <(echo "$expected") <(echo "$found"))"
cmp -s "$root/usr/share/doc/orbwick/copyright" "$src/LICENSE" ||
  fail "the package's copyright file is not the licence"

# ---- Debian's checks, and the desktop's ------------------------------------------------------
lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.log" 2>&1 ||
  fail "lintian found errors or warnings:"
grep -E '^[EWI]:' "$work/lintian.log" | sed 's/^/lintian: /'

desktop=$root/usr/share/applications/orbwick.desktop
metainfo=$root/usr/share/metainfo/orbwick.metainfo.xml
said=$(desktop-file-validate "$desktop" 2>&1)
[ -z "$said" ] || fail "desktop-file-validate: $said"
said=$(appstreamcli validate --no-net --explain "$metainfo" 2>&1) ||
  fail "appstreamcli validate --no-net: $said"
# What a software centre follows from the metadata: the entry it launches, the icon it shows.
launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
[ -f "$root/usr/share/applications/$launchable" ] ||
  fail "the metadata launches '$launchable', which the package does not hold"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
  fail "the desktop entry's icon '$icon' is not in the package"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$root/usr/bin/$exec_name" ] || fail "the desktop entry runs '$exec_name', not in usr/bin"

# ---- dependencies: the package of every library a binary or the module links is among them ------
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
depends_names=" $(sed 's/ *([^)]*)//g; s/,/ /g' <<<"$depends" | tr -s ' ') "
# The package that holds library file $1, as dpkg knows it (with or without the /usr of usrmerge).
owner_of() {
  local path=$1
  dpkg-query -S "$path" 2>/dev/null || dpkg-query -S "${path#/usr}" 2>/dev/null ||
    dpkg-query -S "/usr$path" 2>/dev/null
}
for binary in "$root"/usr/bin/* "$root/$module"; do
  for soname in $(objdump -p "$binary" | awk '$1 == "NEEDED" { print $2 }'); do
    path=$(ldd "$binary" | awk -v so="$soname" '$1 == so { print $3 }')
    owner=$([ -n "$path" ] && owner_of "$path" | head -n 1 | cut -d: -f1)
    if [ -z "$owner" ]; then
      fail "no installed package holds $soname ($(basename "$binary") finds it at '$path')"
    elif [[ "$depends_names" != *" $owner "* ]]; then
      fail "$(basename "$binary") links $soname from $owner, which Depends does not name"
    fi
  done
done

# ---- the version, in every page and record that states it --------------------------------------
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
for page in orbwick orbwick-render; do
  title=$(zcat "$root/usr/share/man/man1/$page.1.gz" | head -n 1)
  grep -qF "\"Orbwick $version\"" <<<"$title" ||
    fail "$page(1) does not name version $version: $title"
done
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | cut -d'"' -f2)
[ "$newest" = "$version" ] || fail "the metadata's newest release is '$newest', not $version"
top=$(zcat "$root/usr/share/doc/orbwick/changelog.gz" | head -n 1)
[[ "$top" == "orbwick ($version) "* ]] || fail "the changelog's newest entry is '$top'"

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "the package is whole and clean"
