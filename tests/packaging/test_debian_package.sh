#!/usr/bin/env bash
# test_debian_package.sh BUILD_DIR PACKAGING_DIR
# Builds the .deb from the build tree and checks it the way a user's tools see it.
set -euo pipefail
build=$1
packaging=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; echo "FAIL: cpack" >&2; exit 1; }
deb=$(ls "$work"/out/*.deb)
echo "package: $(basename "$deb")"

# Contents: the layout, links included.
dpkg-deb -c "$deb" | awk '{ print $1 " " $6 ($7 == "->" ? " -> " $8 : "") }' >"$work/contents"
expect() { grep -qE "$1" "$work/contents" || fail "package lacks $1"; }
for program in velor velor-demo velor-cli; do
  expect "^-rwxr-xr-x \./usr/lib/velor/$program\$"
  expect "^lrwxrwxrwx \./usr/bin/$program -> \.\./lib/velor/$program\$"
done
expect '^-rw-r--r-- \./usr/lib/velor/libslabhidtouart\.so$'
expect '^-rw-r--r-- \./usr/lib/velor/libslabhidtouart-sim\.so$'
expect '^-rw-r--r-- \./usr/lib/udev/rules\.d/70-velor-cp2110\.rules$'
expect '^-rw-r--r-- \./usr/share/applications/org\.velor\.velor\.desktop$'
expect '^-rw-r--r-- \./usr/share/metainfo/org\.velor\.velor\.metainfo\.xml$'
expect '^-rw-r--r-- \./usr/share/icons/hicolor/scalable/apps/velor\.svg$'
for size in 16 22 24 32 48 64 128 256; do
  expect "^-rw-r--r-- \./usr/share/icons/hicolor/${size}x${size}/apps/velor\.png\$"
done
for program in velor velor-demo velor-cli; do
  expect "^-rw-r--r-- \./usr/share/man/man1/$program\.1\.gz\$"
done
expect '^-rw-r--r-- \./usr/share/bash-completion/completions/velor-cli$'
expect '^-rw-r--r-- \./usr/share/doc/velor/copyright$'
expect '^-rw-r--r-- \./usr/share/doc/velor/changelog\.Debian\.gz$'
# Nothing else of ours lands in bin/ or beside the system's libraries.
if grep -E '\./usr/bin/.*\.so|\./usr/lib/[^/]*\.so' "$work/contents"; then
  fail "a library outside lib/velor"
fi

# Control data: dependencies from the binaries plus the ones they cannot name.
dpkg-deb -f "$deb" Package Architecture Depends >"$work/control"
for dep in 'libqt6widgets6' 'libqt6core6' 'libhidapi-hidraw0' 'libc6' 'fonts-liberation2' \
           'fonts-dseg' 'qt6-qpa-plugins'; do
  grep -q "$dep" "$work/control" || fail "Depends lacks $dep"
done
dpkg-deb -e "$deb" "$work/control.d"
for script in postinst postrm; do
  [ -x "$work/control.d/$script" ] || fail "$script missing or not executable"
done

# Extracted: the files validate and the command line finds the simulated bridge beside the
# real program when started through its bin/ link.
root="$work/root"
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/org.velor.velor.desktop" ||
  fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.velor.velor.metainfo.xml" \
  >"$work/appstream.log" 2>&1 || { cat "$work/appstream.log" >&2; fail "appstreamcli validate"; }
file "$root/usr/share/icons/hicolor/48x48/apps/velor.png" | grep -q "48 x 48" ||
  fail "48x48 icon is not 48 x 48"
rows=$("$root/usr/bin/velor-cli" record --sim --frames 3 2>"$work/cli.err" | grep -c . || true)
[ "$rows" = 3 ] || { cat "$work/cli.err" >&2; fail "velor-cli record --sim printed $rows rows, not 3"; }

# The maintainer scripts on a machine without a running udev (a container) do no harm.
for script in postinst postrm; do
  arg=configure
  [ "$script" = postrm ] && arg=remove
  PATH="$work/nopath:/usr/bin:/bin" sh "$work/control.d/$script" "$arg" ||
    fail "$script $arg failed"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "package checks passed"
