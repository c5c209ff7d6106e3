#!/bin/sh
# Fresh machine: install what Kivo needs, build it and start it.
# Usage: ./setup.sh [ROM file]
set -e
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh
if [ -x build/kivo ]; then
  exec build/kivo "$@"
else
  exec build/kivo-headless "$@"
fi
