/*
 * Tells the caches of the VDP and the Z80 that memory changed behind them. WriteMachineMemory
 * stores the bytes, HostMemoryWrittenOutside finds the memory a host pointer lies in, and
 * MachineWrittenOutside passes the event on. Drawings over the picture take another path:
 * DrawOverFrame raises the frame-buffer event and counts the drawing in openDrawings, which must
 * be back at zero when a frame starts.
 */
#include "core/outside_writes.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "core/memory.h"
#include "cpu/z80/z80.h"
#include "video/vdp/vdp.h"

namespace {
// Counts the FrameDrawing objects whose open_ is set. A move hands the flag over, so only
// DrawOverFrame and Close change the count.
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

namespace {
// Whether host lies inside [base, base + size), and where.
bool Inside(const void* host, const void* base, size_t size, uint64_t& at) {
  const auto h = reinterpret_cast<uintptr_t>(host), b = reinterpret_cast<uintptr_t>(base);
  // Once h < b is ruled out, h - b cannot wrap.
  if (h < b || h - b >= size) return false;
  at = h - b;
  return true;
}
}  // namespace

void HostMemoryWrittenOutside(const void* host, uint32_t offset, uint32_t length) {
  uint64_t at = 0;
  if (Inside(host, Z80Ram, kZ80RamSize, at)) {
    MachineWrittenOutside(MachineMemory::kZ80);
  } else if (Inside(host, Vram, kVramSize, at)) {
    // Whole words: a byte written in host order lies in the word of its pair.
    const uint64_t from = at + offset;
    // Past this point first lies below kVramSize, so end - first cannot wrap below zero.
    if (from >= kVramSize) return;
    const auto first = static_cast<uint32_t>(from & ~uint64_t{1});
    // The end is rounded up to a whole word and clipped to VRAM: from 5 with length 2 gives first
    // 4 and end 8.
    const auto end = static_cast<uint32_t>(std::min<uint64_t>(kVramSize, (from + length + 1) & ~uint64_t{1}));
    MachineWrittenOutside(MachineMemory::kVram, first, end - first);
  } else if (Inside(host, &CramVsram, sizeof CramVsram, at)) {
    MachineWrittenOutside(MachineMemory::kVdpState);
  } else if (Inside(host, FrameBuffer32, sizeof(uint32_t) * kLineBufferWidth * kLineBufferLines, at) ||
             Inside(host, FrameBuffer16, sizeof(uint16_t) * kLineBufferWidth * kLineBufferLines, at)) {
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
  // With swap 1, offset 4 and length 3 fill host bytes 5, 4 and 7; the event then covers bytes 4
  // to 7.
  for (uint32_t i = 0; i < length; ++i) to[(offset + i) ^ swap] = from[i];
  // The host bytes of the console's [offset, offset + length): its whole words.
  const uint32_t first = offset & ~1u;
  HostMemoryWrittenOutside(host, first, ((offset + length + 1) & ~1u) - first);
}

FrameDrawing& FrameDrawing::operator=(FrameDrawing&& other) noexcept {
  if (this != &other) {
    // Without this the drawing held so far would stay counted for good once open_ is overwritten.
    Close();
    open_ = other.open_;
    other.open_ = false;
  }
  return *this;
}

void FrameDrawing::Close() {
  // Lets the destructor run after an explicit Close without lowering the count twice.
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
