#!/bin/sh
# Configures and builds the sanitizer build into build-asan/: the machine and
# shell libraries and the test programs labelled "sanitizer", with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIVO_SANITIZE=ON >/dev/null
cmake --build build-asan
