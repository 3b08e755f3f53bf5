#!/usr/bin/env bash
# test_record_unit.sh UNIT VELOR_CLI
# systemd-analyze verify on the recording service as an instance, with its program pointed
# at the built velor-cli (verify wants the program to exist); any warning fails the test.
set -euo pipefail
unit=$1
cli=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed "s|/usr/bin/velor-cli|$cli|" "$unit" >"$work/velor-record@ttyUSB0.service"
if ! out=$(systemd-analyze verify --man=no "$work/velor-record@ttyUSB0.service" 2>&1) ||
   [ -n "$out" ]; then
  echo "FAIL: systemd-analyze verify: $out" >&2
  exit 1
fi
grep -q '^ExecStart=/usr/bin/velor-cli record --device %i ' "$unit" ||
  { echo "FAIL: ExecStart does not run velor-cli record --device %i" >&2; exit 1; }
echo "velor-record@.service verifies"
