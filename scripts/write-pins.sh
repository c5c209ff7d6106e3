#!/bin/sh
# Writes the replay pins (tests/data/pins/) again from this build: every item
# of the label "replay" is replayed and its pin file written in place of the
# comparison, then the label runs once more to show that the new pins hold in
# fresh processes. Pins change only on purpose: commit them with a message
# that says which fault the change mends and why the new behaviour is right.
# Arguments: the build folder (default build/); further arguments go to ctest
# (for instance -R cavestory to write one item's pin).
set -e
cd "$(dirname "$0")/.."
build=${1:-build}
[ $# -gt 0 ] && shift
cmake --build "$build" --target kivo_tests_replay
KIVO_WRITE_PINS="$(pwd)/tests/data/pins" ctest --test-dir "$build" -L replay -j"$(nproc)" --output-on-failure "$@"
ctest --test-dir "$build" -L replay -j"$(nproc)" --output-on-failure "$@"
git status --short tests/data/pins
