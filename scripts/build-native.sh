#!/usr/bin/env bash
# Configures and builds the native tree in build/ (tests, AddressSanitizer and UBSan on).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh native
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKINPACK_SANITIZE=ON >/dev/null
cmake --build build -j"$(nproc)"
