#!/bin/sh
# The outside-write check against small trees: each row is a file, its
# line and whether the check must refuse it. Every tree also holds an empty
# source of the shell, so that a row outside the shell has one to pass.
. "$(dirname "$0")/planted_trees.sh"
plant_tree() { mkdir -p "$1/host" && : > "$1/host/empty.cpp"; }
check_planted_trees "$1" <<'ROWS'
host/a.cpp|  FrameBuffer32[i] = 0xFF000000u;|refuse
lua/a.cpp|  std::memset(FrameBuffer16, 0, sizeof FrameBuffer16);|refuse
frontend/platform/a.cpp|  uint32_t* p = FrameBuffer32 + 8;|refuse
debug/a.h|inline void Clear() { std::fill(std::begin(FrameBuffer16), std::end(FrameBuffer16), 0); }|refuse
debug/a.cpp|  MachineWrittenOutside(MachineMemory::kFrameBuffer);|refuse
tools/a.cpp|  Vram[a ^ 1] = b;\n  HostMemoryWrittenOutside(Vram, a, 1);|refuse
rerecord/a.cpp|  VdpVramWrittenOutside(0, kVramSize);|refuse
host/a.cpp|  ++VdpFrameBufferOutsideWrites;|refuse
lua/a.cpp|  Z80MemoryWrittenOutside();|refuse
lua/a.cpp|  uint32_t* p = const_cast<uint32_t*>(FrameView32());|refuse
host/a.cpp|  const FrameDrawing to = DrawOverFrame();\n  to.Pixels32()[i] = 0xFF000000u;|pass
host/a.cpp|  const uint32_t* p = FrameView32() + 8;|pass
tools/a.cpp|  WriteMachineMemory(Vram, address, cell, 32, 1);|pass
host/a.cpp|  // Averages every pixel of FrameBuffer16 with one neighbour.|pass
host/a.cpp|  ConvertFrameBufferDepth(true);  // FrameBuffer32 from FrameBuffer16|pass
tools/a.cpp|  ReportMachineWrittenOutsideCount();|pass
core/a.cpp|  MachineWrittenOutside(MachineMemory::kFrameBuffer);|pass
video/vdp/a.cpp|  FrameBuffer32[i] = 0xFF000000u;|pass
bench/a.cpp|  FrameBuffer16[i] = 0;|pass
ROWS
