#!/usr/bin/env bash
# Builds the Linux programs, installing what is missing first.
#   scripts/build-native.sh [release]  the programs users run, optimised, in build/
#                                      (skinpack, skinpack-cli, Lzma.so; no tests)
#   scripts/build-native.sh test       the test build in build-test/: every test,
#                                      AddressSanitizer and UBSan on
set -euo pipefail
cd "$(dirname "$0")/.."
role=${1:-release}
case "$role" in
  release)
    scripts/install-deps.sh program
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKINPACK_TESTS=OFF \
      -DSKINPACK_SANITIZE=OFF >/dev/null
    cmake --build build -j"$(nproc)"
    ;;
  test)
    scripts/install-deps.sh native
    cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKINPACK_TESTS=ON \
      -DSKINPACK_SANITIZE=ON >/dev/null
    cmake --build build-test -j"$(nproc)"
    ;;
  *) echo "build-native: unknown build '$role' (release or test)" >&2; exit 64 ;;
esac
