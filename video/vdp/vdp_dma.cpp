// VDP DMA: 68000 transfers, VRAM fill and VRAM copy, all carried out at once
// when they start; their duration is charged to the following lines.
#include <algorithm>
#include <cstring>

#include "core/memory.h"
#include "core/system.h"
#include "core/tables.h"
#include "cpu/m68k/m68k.h"
#include "video/vdp/vdp.h"
#include "video/vdp/vdp_internal.h"

namespace {

// Per-line budget by DMA_Type + 4 * H40 + 8 * active (words for 68000
// transfers, bytes for fill and copy).
constexpr uint32_t kBudget[16] = {83, 167, 166, 83, 102, 205, 204, 102, 8, 16, 15, 8, 9, 18, 17, 9};

// A 68000 transfer source: 16-bit words in host order at mem + (offset &
// mask), or, for the cell image, the bank word that CellImageMap names.
struct Source {
  const uint8_t* mem = nullptr;
  uint32_t offset = 0;
  uint32_t mask = 0;
  bool cellImage = false;
};

bool ChooseSource(uint32_t s, Source& src) {
  if (s < RomSize) {
    src = {RomBuffer, s & 0x3FFFFE, (kRomBufferSize - 1) & ~1u, false};
    return true;
  }
  if (!SystemFlags.CdStarted || s >= 0x240000) {
    src = {Main68kRam, s & 0xFFFE, 0xFFFE, false};
    return true;
  }
  const VdpCdSourcesRecord& cd = VdpCdSources;
  if (s < 0x40000) {
    const uint32_t window = cd.PrgRamWindowOffset ? *cd.PrgRamWindowOffset : 0;
    src = {cd.PrgRam, (window & 0x7FFFE) + (s & 0x1FFFE), 0x7FFFE, false};
    return src.mem != nullptr;
  }
  // Word RAM: every source starts one word below the programmed address.
  const uint32_t mode = cd.WordRamMode ? (*cd.WordRamMode & 3) : 0;
  if (mode == 0) {
    src = {cd.WordRam2M, (s - 2) & 0x3FFFE, 0x3FFFE, false};
  } else if (mode == 1) {
    return false;  // the 2M image belongs to the sub CPU
  } else {
    src = {cd.WordRam1M[mode - 2], (s - 2) & 0x1FFFE, 0x1FFFE, s >= 0x220000};
  }
  return src.mem != nullptr;
}

inline uint32_t SourceWord(const Source& src, uint32_t offset) {
  uint32_t byteOffset = offset & src.mask;
  if (src.cellImage) byteOffset = static_cast<uint32_t>(CellImageMap[byteOffset >> 1]) << 1;
  uint16_t w;
  std::memcpy(&w, src.mem + byteOffset, 2);
  return w;
}

// One transfer loop per destination, chosen once per DMA.
template <int Dest>
uint32_t Transfer(Source src, uint32_t n, uint32_t t) {
  const uint32_t inc = Vdp.Auto_Inc;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t w = SourceWord(src, src.offset);
    src.offset += 2;
    if constexpr (Dest == 1) {
      if (t & 1) w = ((w & 0xFF) << 8) | (w >> 8);
      VramSetWord(t, w);
    } else {
      uint16_t& d = Dest == 2 ? CramVsram.Cram[(t & 0x7E) >> 1] : CramVsram.Vsram[(t & 0x7E) >> 1];
      VdpStateChanges += d != static_cast<uint16_t>(w);
      d = static_cast<uint16_t>(w);
    }
    t = (t + inc) & 0xFFFF;
  }
  return t;
}

// The common 68000-to-VRAM transfer: increment 2 from an even address, a
// plain source and neither side wrapping. The words go in as one copy; the
// watch then counts the changed words block by block (the clock and the
// stamps end as the word-by-word path leaves them).
bool TransferVramRun(const Source& src, uint32_t n, uint32_t t) {
  const uint32_t start = src.offset & src.mask;
  if (Vdp.Auto_Inc != 2 || (t & 1) || src.cellImage || t + 2 * n > kVramSize ||
      start + 2 * (n - 1) > src.mask)
    return false;
  std::memcpy(&Vram[t], src.mem + start, 2 * n);
  VdpVramWatchRecord& watch = VdpVramWatch;
  const uint32_t end = t + 2 * n;
  for (uint32_t h = t; h < end;) {
    const uint32_t blockEnd = std::min(end, (h | 0x3FF) + 1);
    uint32_t changed = 0;
    for (; h + 8 <= blockEnd; h += 8) {
      uint64_t now, was;
      std::memcpy(&now, &Vram[h], 8);
      std::memcpy(&was, &watch.Copy[h], 8);
      if (now == was) continue;
      const uint64_t diff = now ^ was;
      for (uint32_t k = 0; k < 4; ++k) changed += ((diff >> (16 * k)) & 0xFFFF) != 0;
      std::memcpy(&watch.Copy[h], &now, 8);
    }
    for (; h < blockEnd; h += 2) {
      uint16_t now, was;
      std::memcpy(&now, &Vram[h], 2);
      std::memcpy(&was, &watch.Copy[h], 2);
      if (now == was) continue;
      ++changed;
      std::memcpy(&watch.Copy[h], &now, 2);
    }
    if (changed != 0) {
      watch.Clock += changed;
      watch.BlockStamp[(blockEnd - 1) >> 10] = watch.Clock;
    }
  }
  return true;
}

void Transfer68k(uint32_t dest, uint32_t n) {
  Source src;
  if (dest == 0 || !ChooseSource((Vdp.DMA_Address & 0x7FFFFF) * 2, src)) {
    Vdp.DMA = 0;
    return;
  }
  Vdp.Status |= kVdpStatusDmaBusy;
  Vdp.DMA_Type = dest == 1 ? 0 : 1;
  Vdp.DMA = 0;
  if (dest == 1) Vdp.SpriteDirty = 1;
  if (dest == 2) Vdp.CramDirty = 1;
  uint32_t t = Vdp.Address & 0xFFFF;
  if (dest == 1) {
    if (TransferVramRun(src, n, t))
      t = (t + 2 * n) & 0xFFFF;
    else
      t = Transfer<1>(src, n, t);
  } else if (dest == 2) {
    t = Transfer<2>(src, n, t);
  } else {
    t = Transfer<3>(src, n, t);
  }
  // Finish: the source register fields themselves are not advanced.
  Vdp.Address = t;
  Vdp.DMA_Address = (Vdp.DMA_Address + n) & 0x7FFFFF;
  Vdp.DMA_Length = 0;
  Vdp.DMA_Left = n;
  M68kBurnCycles(static_cast<int32_t>(VdpChargeDma()));
}

void CopyVram(uint32_t n) {
  Vdp.Status |= kVdpStatusDmaBusy;
  uint32_t src = Vdp.DMA_Address & 0xFFFF;
  uint32_t t = Vdp.Address & 0xFFFF;
  Vdp.DMA_Length = 0;
  Vdp.DMA_Left = n;
  Vdp.DMA_Type = 3;
  Vdp.SpriteDirty = 1;
  const uint32_t inc = Vdp.Auto_Inc;
  for (uint32_t i = 0; i < n; ++i) {
    // VDP byte t ^ 1 takes VDP byte src ^ 1: host bytes t and src.
    Vram[t] = Vram[src];
    VdpWatchVramByte(t);
    src = (src + 1) & 0xFFFF;
    t = (t + inc) & 0xFFFF;
  }
  Vdp.DMA_Address = src;
  Vdp.Address = t;
}

}  // namespace

void VdpStartDma(uint32_t d) {
  const uint32_t mode = Vdp.DMA_Mode & 0xC0;
  if (!Vdp.DmaEnabled()) {
    Vdp.DMA = 0;
    return;
  }
  if ((d & 4) && mode == 0x80) {
    Vdp.DMA = d;  // the fill waits for the next data-port write
    return;
  }
  const uint32_t n = Vdp.DMA_Length & 0xFFFF;
  if (n == 0) {
    Vdp.DMA = 0;
    return;
  }
  if (mode == 0xC0) {
    CopyVram(n);
    return;
  }
  if (mode == 0x80) {
    Vdp.DMA = 0;
    return;
  }
  Transfer68k(d & 3, n);
}

void VdpFillVram(uint32_t v) {
  uint32_t len = Vdp.DMA_Length & 0xFFFF;
  if (len == 0) len = 0xFFFF;
  Vdp.DMA_Length = 0;
  Vdp.DMA = 0;
  Vdp.Status |= kVdpStatusDmaBusy;
  Vdp.DMA_Type = 2;
  Vdp.DMA_Left = len;
  Vdp.SpriteDirty = 1;
  uint32_t b = Vdp.Address & 0xFFFF;
  Vram[b ^ 1] = static_cast<uint8_t>(v);  // the low byte at B itself
  VdpWatchVramByte(b ^ 1);
  const uint8_t high = static_cast<uint8_t>(v >> 8);
  const uint32_t inc = Vdp.Auto_Inc;
  for (uint32_t i = 0; i <= len; ++i) {
    Vram[b] = high;  // host byte b is VDP byte b ^ 1
    VdpWatchVramByte(b);
    b = (b + inc) & 0xFFFF;
  }
  Vdp.Address = b;
}

uint32_t VdpChargeDma() {
  const uint32_t type = Vdp.DMA_Type & 3;
  const bool active = Vdp.Line_Num < Vdp.Lines_Visible && Vdp.DisplayEnabled();
  const uint32_t b = kBudget[type + (Vdp.H40Bit0() ? 4 : 0) + (active ? 8 : 0)];
  const uint64_t cpl = LineTiming.CyclesPerLine68k > 0 ? static_cast<uint64_t>(LineTiming.CyclesPerLine68k) : 0;
  if (Vdp.DMA_Left > b) {
    Vdp.DMA_Left -= b;
    return (type & 2) ? 0 : static_cast<uint32_t>(cpl);
  }
  const uint64_t used = Vdp.DMA_Left;
  Vdp.DMA_Left = 0;
  Vdp.Status &= ~kVdpStatusDmaBusy;
  if (type & 2) return 0;
  return static_cast<uint32_t>(((cpl * 65536 / b) * used) >> 16);
}
