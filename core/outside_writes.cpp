#include "core/outside_writes.h"

#include <algorithm>

#include "core/memory.h"
#include "cpu/z80/z80.h"
#include "video/vdp/vdp.h"

void MachineWrittenOutside(MachineMemory what, uint32_t offset, uint32_t length) {
  switch (what) {
    case MachineMemory::kFrameBuffer:
      VdpFrameBufferWrittenOutside();
      break;
    case MachineMemory::kVram:
      VdpVramWrittenOutside(offset, length);
      break;
    case MachineMemory::kVdpState:
      VdpStateWrittenOutside();
      break;
    case MachineMemory::kZ80:
      Z80MemoryWrittenOutside();
      break;
  }
}

void HostMemoryWrittenOutside(const void* host, uint32_t offset, uint32_t length) {
  if (host == Z80Ram) {
    MachineWrittenOutside(MachineMemory::kZ80);
  } else if (host == Vram) {
    // Whole words: a byte written in host order lies in the word of its pair.
    if (offset >= kVramSize) return;
    const uint32_t first = offset & ~1u;
    const auto end = static_cast<uint32_t>(std::min<uint64_t>(kVramSize, (uint64_t{offset} + length + 1) & ~uint64_t{1}));
    MachineWrittenOutside(MachineMemory::kVram, first, end - first);
  } else if (host == &CramVsram) {
    MachineWrittenOutside(MachineMemory::kVdpState);
  } else if (host == FrameBuffer32 || host == FrameBuffer16) {
    MachineWrittenOutside(MachineMemory::kFrameBuffer);
  }
}
