#!/usr/bin/env bash
# Builds the Debian package from this source tree and nothing else: installs what is
# missing, then configures, builds and packages with Debian's build flags (the "package"
# CMake workflow preset), without the tests and the benchmarks. The package lands in
# build/package/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --workflow --preset package --fresh
ls build/package/velor_*.deb
