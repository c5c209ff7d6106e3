#!/bin/sh
# Fails when the shell (host, rerecord, debug, tools, lua, frontend, their
# platform code too) writes the machine's memories past the two writers of
# core/outside_writes.h, whose event reaches every cache kept from them:
# - a report by hand: MachineWrittenOutside, HostMemoryWrittenOutside, a
#   chip's own outside-write call (the VDP's, the Z80's) or the counters they
#   move; the writers raise them, WriteMachineMemory and DrawOverFrame;
# - the frame buffers by name: a drawing over the picture takes FrameBuffer16
#   and FrameBuffer32 from the FrameDrawing it opens, a reader takes
#   FrameView16 or FrameView32, which are const (and stay so: no const_cast
#   of them).
# Comments (from // to the end of the line) are not read.
cd "${1:-$(dirname "$0")/..}" || exit 2
shell='host rerecord debug tools lua frontend'
files=$(for d in $shell; do
          [ -d "$d" ] && find "$d" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.inc' -o -name '*.c' \)
        done | sort)
[ -n "$files" ] || { echo "no shell sources under $(pwd)"; exit 2; }
# Lines whose code (comments cut off) matches the extended expression $1.
find_code() {
  # shellcheck disable=SC2086
  awk -v re="$1" '{ code = $0; sub(/\/\/.*/, "", code); if (code ~ re) print FILENAME ":" FNR ": " $0 }' $files
}
w='[^A-Za-z0-9_]'
bad=0
reports=$(find_code "(^|$w)(MachineWrittenOutside|HostMemoryWrittenOutside|VdpFrameBufferWrittenOutside|\
VdpVramWrittenOutside|VdpStateWrittenOutside|Z80MemoryWrittenOutside|VdpFrameBufferOutsideWrites|VdpStateChanges|\
Z80OutsideChanges)($w|$)")
if [ -n "$reports" ]; then
  echo "The shell reports an outside write by hand (write through WriteMachineMemory or a FrameDrawing):"
  echo "$reports"; bad=1
fi
buffers=$(find_code "(^|$w)FrameBuffer(16|32)($w|$)")
if [ -n "$buffers" ]; then
  echo "The shell names a frame buffer (draw through a FrameDrawing, read through FrameView16/FrameView32):"
  echo "$buffers"; bad=1
fi
casts=$(find_code "const_cast[[:space:]]*<[^>]*>[[:space:]]*\\([[:space:]]*FrameView(16|32)")
if [ -n "$casts" ]; then
  echo "The shell casts the const away from a view of the picture (draw through a FrameDrawing):"
  echo "$casts"; bad=1
fi
[ $bad = 0 ] && echo "outside writes go through the writers"
exit $bad
