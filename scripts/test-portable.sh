#!/bin/sh
# Builds the VDP tests with the portable vector forms alone (no SSE2
# intrinsics, no AVX2 code: KIVO_PORTABLE_VECTORS) into build-portable/, the
# VDP test program and the machine it links, and runs them. Further
# arguments go to ctest.
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build-portable -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIVO_PORTABLE_VECTORS=ON \
  -DKIVO_BUILD_BENCH=OFF >/dev/null
cmake --build build-portable --target kivo_tests_vdp
ctest --test-dir build-portable --output-on-failure -j"$(nproc)" -L '^vdp$' "$@"
