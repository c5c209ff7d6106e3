#include "core/outside_writes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/memory.h"
#include "cpu/z80/z80.h"
#include "video/vdp/vdp.h"

namespace {
int openDrawings = 0;
}  // namespace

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

void WriteMachineMemory(void* host, uint32_t offset, const void* bytes, uint32_t length, uint32_t swap) {
  if (length == 0) return;
  uint8_t* to = static_cast<uint8_t*>(host);
  const uint8_t* from = static_cast<const uint8_t*>(bytes);
  if (swap == 0) {
    std::copy(from, from + length, to + offset);
    HostMemoryWrittenOutside(host, offset, length);
    return;
  }
  for (uint32_t i = 0; i < length; ++i) to[(offset + i) ^ swap] = from[i];
  // The host bytes of the console's [offset, offset + length): its whole words.
  const uint32_t first = offset & ~1u;
  HostMemoryWrittenOutside(host, first, ((offset + length + 1) & ~1u) - first);
}

FrameDrawing& FrameDrawing::operator=(FrameDrawing&& other) noexcept {
  if (this != &other) {
    Close();
    open_ = other.open_;
    other.open_ = false;
  }
  return *this;
}

void FrameDrawing::Close() {
  if (!open_) return;
  open_ = false;
  --openDrawings;
}

FrameDrawing DrawOverFrame() {
  MachineWrittenOutside(MachineMemory::kFrameBuffer);
  FrameDrawing d;
  d.open_ = true;
  ++openDrawings;
  return d;
}

int OpenFrameDrawings() { return openDrawings; }

void FrameDrawingsMustBeClosed() {
  if (openDrawings == 0) return;
  std::fprintf(stderr, "%d drawing(s) over the picture still open as a frame starts: a drawing is closed before "
               "the machine runs again\n", openDrawings);
  std::abort();
}
