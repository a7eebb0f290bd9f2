#!/usr/bin/env bash
# Builds the program and runs the main job.
set -euo pipefail
cd "$(dirname "$0")"
scripts/build-native.sh
ls -l build
