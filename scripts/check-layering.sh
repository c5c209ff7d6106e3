#!/bin/sh
# Fails when an include crosses the layers the other way:
# - the machine (core, cpu, video, sound, segacd, mars) includes nothing of
#   the shell, and a CPU nothing of the rest of the machine;
# - inside the shell, frontend/ is the top: host/, rerecord/, lua/, tools/
#   and debug/ never include a frontend/ header (what they share with it
#   lives in host/);
# - code for SDL2 and Dear ImGui lives in a folder's platform/ subfolder and
#   goes into the program, never into a library: only platform code includes
#   a platform header, and platform code obeys the rules of the folder it
#   sits in (host/platform/ is host/, frontend/platform/ is frontend/);
# - a project header is named from the root in quotes: an include that
#   climbs with "../" or names a project folder in angle brackets would pass
#   the rules above unseen, so both are refused;
# - the shell's folders are static libraries linked in one order, each on
#   the ones before it: host < rerecord < debug < tools < lua < frontend
#   (CMakeLists.txt sets KIVO_SHELL_LAYERS to it, and no library of the shell
#   links a later one), and a folder includes no header of a later one;
#   check-shell-symbols.sh refuses a call or a read from a library to a later
#   one in the built objects.
cd "${1:-$(dirname "$0")/..}" || exit 2
bad=0
inc='#include[[:space:]]*"'
src='--include=*.cpp --include=*.h --include=*.inc --include=*.c'

up=$(grep -rnE $src "$inc(host|frontend|rerecord|lua|tools|debug)/" core cpu video sound segacd mars 2>/dev/null)
if [ -n "$up" ]; then
  echo "The machine includes the shell:"; echo "$up"; bad=1
fi
side=$(grep -rnE $src "$inc(core|video|sound|segacd|mars)/" cpu 2>/dev/null)
if [ -n "$side" ]; then
  echo "A CPU includes the rest of the machine:"; echo "$side"; bad=1
fi
top=$(grep -rnE $src "${inc}frontend/" host rerecord lua tools debug 2>/dev/null)
if [ -n "$top" ]; then
  echo "A lower part of the shell includes the front end:"; echo "$top"; bad=1
fi
# The shell's order: a folder includes no header of a later one (the front
# end's rule above is the first case of it).
order='host rerecord debug tools lua frontend'
later=$order
for layer in $order; do
  later=${later#"$layer"}; later=${later# }
  [ -n "$later" ] || break
  pattern=$(echo "$later" | tr ' ' '|')
  climbs=$(grep -rnE $src "$inc($pattern)/" "$layer" 2>/dev/null | grep -vE "${inc}frontend/")
  if [ -n "$climbs" ]; then
    echo "A folder of the shell includes a later one's header (order: $order):"; echo "$climbs"; bad=1
  fi
done
plat=$(grep -rnE $src "$inc[a-z_]+/platform/" core cpu video sound segacd mars host frontend rerecord lua tools debug \
         2>/dev/null | grep -vE '^[a-z_]+/platform/')
if [ -n "$plat" ]; then
  echo "A library file includes platform code:"; echo "$plat"; bad=1
fi
dirs='core|cpu|video|sound|segacd|mars|host|frontend|rerecord|lua|tools|debug'
climb=$(grep -rnE $src '#include[[:space:]]*"([^"]*/)?\.\./' core cpu video sound segacd mars host frontend rerecord lua tools \
          debug 2>/dev/null)
if [ -n "$climb" ]; then
  echo "An include climbs out of its folder with ../:"; echo "$climb"; bad=1
fi
angle=$(grep -rnE $src "#include[[:space:]]*<($dirs)/" core cpu video sound segacd mars host frontend rerecord lua tools debug \
          2>/dev/null)
if [ -n "$angle" ]; then
  echo "A project header is included in angle brackets:"; echo "$angle"; bad=1
fi
layers=$(sed -n 's/^[[:space:]]*set(KIVO_SHELL_LAYERS[[:space:]]\{1,\}\([^)]*\))[[:space:]]*$/\1/p' CMakeLists.txt 2>/dev/null |
           tr -s ' \t' ' ' | sed 's/ $//')
if [ "$layers" != "$order" ]; then
  echo "The shell's libraries are not linked in the order $order:"
  echo "CMakeLists.txt: ${layers:-no set(KIVO_SHELL_LAYERS ...)}"; bad=1
fi
links=$(grep -n 'target_link_libraries(kivo_' CMakeLists.txt 2>/dev/null | awk -v order="$order" '
  BEGIN { n = split(order, o, " "); for (i = 1; i <= n; i++) rank["kivo_" o[i]] = i }
  { line = $0; sub(/^[0-9]+:[[:space:]]*target_link_libraries\(/, "", line); split(line, w, /[[:space:]()]+/)
    if (!(w[1] in rank)) next
    for (i = 2; i in w; i++) if ((w[i] in rank) && rank[w[i]] >= rank[w[1]]) { print; next } }')
if [ -n "$links" ]; then
  echo "A library of the shell links itself or a later one:"; echo "$links"; bad=1
fi
[ $bad = 0 ] && echo "layering holds"
exit $bad
