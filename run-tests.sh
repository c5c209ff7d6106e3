#!/bin/sh
# Fresh machine: install what Kivo needs, build it and run the whole test suite.
set -e
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"
