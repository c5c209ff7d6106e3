#!/bin/sh
# Writes the replay pins (tests/data/pins/) again from this build: every item
# of the label "replay" is replayed and its pin file written in place of the
# comparison, then the label runs once more to show that the new pins hold in
# fresh processes. Pins change only on purpose: commit them with a message
# that says which fault the change mends and why the new behaviour is right.
# Arguments: the build folder first when it is one (default build/), then
# arguments for ctest (-R cavestory writes one item's pin).
set -e
cd "$(dirname "$0")/.."
build=build
if [ $# -gt 0 ] && [ -d "$1" ]; then
  build=$1
  shift
fi
cmake --build "$build" --target kivo_tests_replay
KIVO_WRITE_PINS="$(pwd)/tests/data/pins" ctest --test-dir "$build" -L replay -j"$(nproc)" --output-on-failure "$@"
ctest --test-dir "$build" -L replay -j"$(nproc)" --output-on-failure "$@"
git status --short tests/data/pins
