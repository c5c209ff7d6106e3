#!/bin/sh
# Compares the tests labelled "sanitizer" in two builds (the plain build and
# the sanitizer build): both must list the same ones (this comparison, a test
# of the sanitizer build alone, left out). Exit 77 (skipped) when the first
# build does not exist.
this=$1
other=$2
if [ ! -f "$this/CTestTestfile.cmake" ]; then
  echo "no build in $this to compare with"
  exit 77
fi
list() {
  ctest --test-dir "$1" -N -L sanitizer 2>/dev/null | sed -n 's/^ *Test *#[0-9]*: *//p' |
    grep -v '^SanitizerLabel\.SameTestsInBothBuilds$' | sort
}
a=$(mktemp) b=$(mktemp)
trap 'rm -f "$a" "$b"' EXIT
list "$this" >"$a"
list "$other" >"$b"
if [ ! -s "$a" ] || [ ! -s "$b" ]; then
  echo "a build lists no test labelled sanitizer: $this $(wc -l <"$a"), $other $(wc -l <"$b")"
  exit 1
fi
if ! diff -u "$a" "$b"; then
  echo "the builds $this and $other label different tests \"sanitizer\" (- only in the first, + only in the second)"
  exit 1
fi
echo "$(wc -l <"$a") tests labelled sanitizer in both builds"
