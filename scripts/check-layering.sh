#!/bin/sh
# Fails when the machine includes the program around it, or a CPU includes
# the rest of the machine.
cd "${1:-$(dirname "$0")/..}" || exit 2
bad=0
up=$(grep -rnE '#include[[:space:]]*"(host|frontend|rerecord|lua|tools|debug)/' \
       core cpu video sound segacd mars 2>/dev/null | grep -v '/platform/')
if [ -n "$up" ]; then
  echo "The machine includes the shell:"; echo "$up"; bad=1
fi
side=$(grep -rnE '#include[[:space:]]*"(core|video|sound|segacd|mars)/' cpu 2>/dev/null)
if [ -n "$side" ]; then
  echo "A CPU includes the rest of the machine:"; echo "$side"; bad=1
fi
[ $bad = 0 ] && echo "layering holds"
exit $bad
