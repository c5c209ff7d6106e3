#!/bin/sh
# Fresh machine: install what Kivo needs, build it and run the whole test suite,
# then the VDP tests built with the portable vector forms alone in
# build-portable/ (scripts/test-portable.sh), then the tests of outside files
# (labelled "sanitizer") once more, built with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/ (where the guided ones follow
# libFuzzer's coverage, and a test checks that both builds label the same
# tests).
set -e
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh
status=0
ctest --test-dir build --output-on-failure -j"$(nproc)" "$@" || status=$?
# The VDP tests once more with the portable vector forms alone, built
# without the x86 ones in build-portable/.
scripts/test-portable.sh || status=$?
scripts/build-sanitizer.sh
# Leaks inside the display and GL libraries are theirs, not ours (by library).
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS=suppressions="$(pwd)/scripts/lsan.supp" \
  ctest --test-dir build-asan --output-on-failure -j"$(nproc)" -L sanitizer || status=$?
exit $status
