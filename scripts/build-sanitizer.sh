#!/bin/sh
# Configures and builds the sanitizer build into build-asan/ with clang: the
# machine and shell libraries and the test programs labelled "sanitizer",
# with AddressSanitizer and UndefinedBehaviorSanitizer, and with libFuzzer's
# coverage counters, which the coverage-guided fuzz tests use. Further
# arguments go to the configuration (cmake -D...).
set -e
cd "$(dirname "$0")/.."
CXX=clang++-14
CC=clang-14
# A build folder configured for another compiler is made again.
if [ -f build-asan/CMakeCache.txt ] && ! grep -q "^CMAKE_CXX_COMPILER:.*$CXX" build-asan/CMakeCache.txt; then
  rm -rf build-asan
fi
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIVO_SANITIZE=ON \
  -DCMAKE_CXX_COMPILER="$CXX" -DCMAKE_C_COMPILER="$CC" -DKIVO_PLAIN_BUILD_DIR="$(pwd)/build" "$@" >/dev/null
cmake --build build-asan
