#!/usr/bin/env bash
# Builds the program (installing what is missing), then:
#   ./run.sh          makes the demo game install under build/demo/ and builds the
#                     pack for Jinx, skin 1 from it, then shows the pack
#   ./run.sh --gui    opens the desktop window (GTK) after making the demo install
#   ./run.sh ARGS     runs build/skinpack-cli ARGS (see ./run.sh --help)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

# The Release build in build/ (no tests; ./test.sh has its own build).
# Build output goes to stderr, so the program's own output stays clean.
"$here/scripts/build-native.sh" release >&2

if [ "${1:-}" = "--gui" ]; then
  install="$(python3 "$here/scripts/make-demo-install.py" "$here/build/demo")"
  echo "Demo game install, to type into the folder box: $install/" >&2
  exec "$here/build/skinpack"
fi

if [ $# -gt 0 ]; then
  # Runs from the caller's directory: a relative game folder is taken from there.
  exec "$here/build/skinpack-cli" "$@"
fi

install="$(python3 "$here/scripts/make-demo-install.py" "$here/build/demo")"
echo "Demo game install: $install/"
status=0
"$here/build/skinpack-cli" --game-folder "$install/" --champion Jinx --skin 1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "skinpack-cli failed with exit status $status" >&2
  exit "$status"
fi
echo
echo "The pack: $install/Game/skinbase.zip"
unzip -l "$install/Game/skinbase.zip"
