#!/usr/bin/env bash
# make uninstall removes exactly what make install put there: each case installs the build into a
# throwaway place as the case says, runs the uninstall script on the install's record, and
# compares every path there (its type, and a file's bytes) with what was there before the install.
# The build's own record is left alone: the cases keep theirs in the test's folder.
# Usage: tests/package/uninstall_test.sh <source-dir> <build-dir>
set -u
src=$1
build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
record=$tmp/record.txt
failures=0

fail() { echo "FAIL [$case]: $*"; failures=$((failures + 1)); }

# Every path under folder $1 ($tmp/place when not given) with its type, and each file's checksum.
snapshot() {
  (cd "${1:-$tmp/place}" 2>/dev/null && find . -printf '%y %p\n' | sort &&
    find . -type f -exec md5sum {} + | sort -k 2)
}

# make install, into prefix $1 (under DESTDIR $2 when given), recorded in $record.
install_into() {
  DESTDIR=${2:-} cmake -DCMAKE_INSTALL_PREFIX="$1" -DORB_INSTALL_RECORD="$record" \
    -P "$build/cmake_install.cmake" >"$tmp/install.log" 2>&1 ||
    { fail "install failed: $(cat "$tmp/install.log")"; return 1; }
}

uninstall() {
  cmake -DRECORD="$record" -P "$src/package/uninstall.cmake" >"$tmp/uninstall.log" 2>&1 ||
    { fail "uninstall failed: $(cat "$tmp/uninstall.log")"; return 1; }
}

p=$tmp/place/prefix

# ---- the cases: what is there before, then what happens between install and uninstall ------------
# Each case is a function run with $p as the prefix; the place after uninstall must be as it was
# before the install ($before), or as the case sets $expected.
case_empty_prefix() {  # a prefix that does not exist: it goes again, with every folder made
  install_into "$p" && uninstall
}
case_shared_prefix() {  # other programs' files and folders, an empty man1 among them, all stay
  mkdir -p "$p/bin" "$p/share/applications" "$p/share/man/man1" "$p/share/icons/hicolor"
  echo other >"$p/bin/other"
  echo '[Desktop Entry]' >"$p/share/applications/other.desktop"
  touch "$p/share/icons/hicolor/.keep"
  expected=$(snapshot)
  install_into "$p" && uninstall
}
case_installed_twice() {  # the second install finds the folders made by the first: still its own
  install_into "$p" && install_into "$p" && uninstall
}
case_packed_after_install() {  # cpack's staging install in between leaves the record alone
  install_into "$p" && install_into /usr "$tmp/pack/_CPack_Packages/Linux/DEB/orbwick" && uninstall
}
case_staged_install() {  # DESTDIR: the files, and the folders made, are those under it
  install_into /usr/local "$tmp/place/stage" && uninstall
}
case_file_gone_first() {  # a file removed by hand: the rest still goes
  install_into "$p" && rm "$p/bin/orbwick" && uninstall
}
case_folder_gained_a_file() {  # a file of the user's in a folder the install made stays, and so
  install_into "$p" && echo mine >"$p/share/applications/mine.desktop" && uninstall  # its folders
  mkdir -p "$tmp/ref/prefix/share/applications"
  echo mine >"$tmp/ref/prefix/share/applications/mine.desktop"
  expected=$(snapshot "$tmp/ref")
}
case_installed_tool_writes_a_video() {  # the installed tool finds its installed video module
  install_into "$p" || return
  "$p/bin/orbwick-render" --frames 2 --video "$tmp/video.mkv" >"$tmp/run.log" 2>&1 &&
    [ -s "$tmp/video.mkv" ] || fail "the installed orbwick-render wrote no video: $(cat "$tmp/run.log")"
  rm -f "$tmp/video.mkv"
  uninstall
}
case_no_record() {  # uninstall before any install says so and succeeds
  if uninstall && ! grep -q "Nothing to uninstall" "$tmp/uninstall.log"; then
    fail "no 'Nothing to uninstall' in: $(cat "$tmp/uninstall.log")"
  fi
}

for case in $(declare -F | awk '$3 ~ /^case_/ { print substr($3, 6) }'); do
  rm -rf "$tmp/place" "$tmp/pack" "$tmp/ref" "$record"
  mkdir -p "$tmp/place"
  expected=$(snapshot)
  "case_$case" || true
  [ ! -e "$record" ] || fail "the record is still there after uninstall"
  after=$(snapshot)
  [ "$expected" = "$after" ] ||
    fail "after install and uninstall the place is not as expected (< expected, > found):
$(diff <(echo "$expected") <(echo "$after"))"
  echo "case $case: checked"
done
[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "every case left the place as it was"
