#!/bin/sh
# Fresh machine: install what Kivo needs, build the program and start it.
# Usage: ./setup.sh [ROM file and options]   (the tests are built and run by
# run-tests.sh)
set -e
caller="$(pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$here/build" --target kivo kivo-headless
# Kivo runs in the caller's folder, so a relative file name means what the
# caller meant (and Kivo.cfg is kept there).
cd "$caller"
if [ -x "$here/build/kivo" ]; then
  exec "$here/build/kivo" "$@"
else
  exec "$here/build/kivo-headless" "$@"
fi
