#!/usr/bin/env bash
# Installs what is missing, builds the test build (build-test/), and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/build-native.sh test
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-test --output-on-failure -j"$(nproc)"
for extra in scripts/test-fuzz.sh scripts/test-windows.sh; do
  if [ -x "$extra" ]; then "$extra"; fi
done
