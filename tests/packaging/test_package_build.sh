#!/usr/bin/env bash
# test_package_build.sh SOURCE_DIR WORK_DIR
# The package as a user builds it: a fresh git clone of the source, the one command of the
# README (the "package" workflow: Debian's build flags, no tests, no benchmarks), and the
# package checked as Debian checks it: lintian without errors or warnings, hardened
# binaries without .comment sections, man pages that render without warnings, the
# machine-readable copyright file.
set -euo pipefail
source_dir=$1
work=$2
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A fixed folder, so that repeated runs find their objects in the compiler cache.
rm -rf "$work"
mkdir -p "$work"
git clone -q "$source_dir" "$work/clone"
(cd "$work/clone" && cmake --workflow --preset package) >"$work/build.log" 2>&1 ||
  { tail -40 "$work/build.log" >&2; echo "FAIL: cmake --workflow --preset package" >&2; exit 1; }
deb=$(ls "$work"/clone/build/package/velor_*.deb)
echo "package: $(basename "$deb")"
if grep -qE 'Building CXX object (tests|bench)/' "$work/build.log"; then
  fail "the package build compiled tests or benchmarks"
fi

# lintian: no errors, no warnings; the informational tags are listed.
lintian --display-info --no-tag-display-limit "$deb" >"$work/lintian.log" 2>"$work/lintian.err" || true
echo "lintian:"
sed 's/^/  /' "$work/lintian.log"
if grep -qE '^[EW]: ' "$work/lintian.log"; then
  fail "lintian reports errors or warnings"
fi

root="$work/root"
dpkg-deb -x "$deb" "$root"

# Hardened ELF files without the compilers' notes. readelf's output is read from a file:
# under pipefail, a "grep -q" that stops at the first match would fail the pipe (SIGPIPE).
for f in "$root"/usr/lib/velor/*; do
  name=$(basename "$f")
  readelf -S "$f" >"$work/sections.txt"
  readelf -d "$f" >"$work/dynamic.txt"
  readelf -l "$f" >"$work/segments.txt"
  readelf -s --wide "$f" >"$work/symbols.txt"
  grep -q ' \.comment' "$work/sections.txt" && fail "$name has a .comment section"
  grep -qE 'BIND_NOW|FLAGS.*NOW' "$work/dynamic.txt" || fail "$name is not bound now"
  grep -q GNU_RELRO "$work/segments.txt" || fail "$name has no RELRO segment"
  grep -q '__stack_chk_fail' "$work/symbols.txt" || fail "$name has no stack protector"
done
readelf -s --wide "$root/usr/lib/velor/velor-cli" >"$work/symbols.txt"
grep -qE '__[a-z]+_chk@' "$work/symbols.txt" ||
  fail "velor-cli uses no fortified functions"

# The man pages: present, rendered by man without a warning, and saying what --help says.
for program in velor velor-demo velor-cli; do
  page="$root/usr/share/man/man1/$program.1.gz"
  [ -f "$page" ] || { fail "no man page for $program"; continue; }
  MANWIDTH=80 man --warnings -l "$page" >"$work/$program.txt" 2>"$work/$program.warn" ||
    fail "man -l $program.1.gz failed"
  [ -s "$work/$program.warn" ] && { cat "$work/$program.warn" >&2; fail "man warns on $program.1"; }
  grep -q -- '--version' "$work/$program.txt" || fail "$program(1) lacks --version"
done
for text in 'EXIT STATUS' 'FILES' 'EXAMPLES' 'velor-cli record' 'velor-cli list' \
            'velor-cli decode' 'velor-cli simulate' 'velor-cli report' '--device' '--format' \
            '70-velor-cp2110.rules' 'journal'; do
  grep -q -- "$text" "$work/velor-cli.txt" || fail "velor-cli(1) lacks $text"
done

# The copyright file in the machine-readable format, naming the licence.
copyright="$root/usr/share/doc/velor/copyright"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright" ||
  fail "copyright is not machine-readable"
grep -q '^License: GPL-3+$' "$copyright" || fail "copyright does not name GPL-3+"
zcat "$root/usr/share/doc/velor/changelog.Debian.gz" >"$work/changelog.txt"
head -1 "$work/changelog.txt" | grep -q '^velor (1.00-1)' ||
  fail "changelog.Debian.gz does not start with this version"
[ -f "$root/usr/share/bash-completion/completions/velor-cli" ] || fail "no bash completion"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "package build checks passed"
