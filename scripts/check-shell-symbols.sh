#!/bin/sh
# Fails when a library of the shell calls or reads something that only a
# library above it defines. The shell's folders are static libraries in one
# order, each linked on the ones under it (CMakeLists.txt: KIVO_SHELL_LAYERS,
# host at the bottom on the machine's library, frontend at the top). For each
# library (LIBDIR/libkivo_LAYER.a) the undefined symbols of its objects are
# looked up among the symbols the libraries define: one that neither the
# library itself nor one below it defines, but one above it does, is a
# reference upward, printed as "object -> symbol (defined in layer/object)",
# with the count per folder. A lower layer reaches a higher one only through
# what the higher one registered with it.
# Usage: check-shell-symbols.sh LIBDIR LAYER... (the layers bottom first).
libdir=${1:?usage: check-shell-symbols.sh LIBDIR LAYER...}
shift
[ $# -gt 0 ] || { echo "usage: check-shell-symbols.sh LIBDIR LAYER..."; exit 2; }
layers=$*
NM=${NM:-nm}
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
rank=0
for layer in $layers; do
  lib="$libdir/libkivo_$layer.a"
  [ -f "$lib" ] || { echo "no library for $layer: $lib"; exit 2; }
  # Lines "rank layer object symbol" for what the library defines (D) and
  # what it leaves undefined (U).
  "$NM" -A -g --defined-only "$lib" 2>/dev/null |
    awk -v r=$rank -v l="$layer" '{ n = split($1, p, ":"); print "D", r, l, p[n-1], $NF }' >> "$work/syms"
  "$NM" -A -u "$lib" 2>/dev/null |
    awk -v r=$rank -v l="$layer" '{ n = split($1, p, ":"); print "U", r, l, p[n-1], $NF }' >> "$work/syms"
  rank=$((rank + 1))
done
awk '
  $1 == "D" { if (!($5 in low) || $2 < low[$5]) { low[$5] = $2; where[$5] = $3 "/" $4 } next }
  { use[++n] = $0 }
  END {
    for (i = 1; i <= n; i++) {
      split(use[i], f, " ")
      if ((f[5] in low) && low[f[5]] > f[2]) print f[3] "/" f[4], f[5], where[f[5]]
    }
  }' "$work/syms" | sort -u > "$work/up"
if [ -s "$work/up" ]; then
  echo "A library of the shell refers to a higher one:"
  while read -r obj sym def; do
    echo "  $obj -> $(echo "$sym" | c++filt) (defined in $def)"
  done < "$work/up"
  echo "upward references per folder:"
  cut -d/ -f1 "$work/up" | sort | uniq -c
  exit 1
fi
echo "no library of the shell refers to a higher one"
