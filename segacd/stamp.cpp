/*
 * Draws rotated and scaled stamps from word RAM into an image in the same RAM, one line at a time.
 * Writing the trace base starts it: StampStart picks the renderer and the addresses, sets the busy
 * bit and takes the first StampStep. An accumulator decides how many lines a step draws, until
 * VDotSize reaches 0 and Finish clears busy and raises level 1 if enabled. The other registers
 * must therefore be written before the trace base.
 */
#include "segacd/stamp.h"

#include "segacd/cd_memory.h"
#include "segacd/sub68k.h"

StampGfxStateRecord StampGfxState;

// Lines per step in 16.16 fixed point, indexed by image width / 8: width 256 uses entry 32,
// 0xA000, or 0.625 of a line.
const uint32_t StampRateTable[64] = {
    0x54000, 0x48000, 0x40000, 0x36000, 0x2E000, 0x28000, 0x24000, 0x22000, 0x21000, 0x20000, 0x1E000,
    0x1B800, 0x19800, 0x17A00, 0x15C00, 0x13E00, 0x12000, 0x11800, 0x11000, 0x10800, 0x10000,
    // 21-32: down by 0x800.
    0xF800, 0xF000, 0xE800, 0xE000, 0xD800, 0xD000, 0xC800, 0xC000, 0xB800, 0xB000, 0xA800, 0xA000,
    // 33-63: down by 0x100.
    0x9F00, 0x9E00, 0x9D00, 0x9C00, 0x9B00, 0x9A00, 0x9900, 0x9800, 0x9700, 0x9600, 0x9500, 0x9400, 0x9300,
    0x9200, 0x9100, 0x9000, 0x8F00, 0x8E00, 0x8D00, 0x8C00, 0x8B00, 0x8A00, 0x8900, 0x8800, 0x8700, 0x8600,
    0x8500, 0x8400, 0x8300, 0x8200, 0x8100};

namespace {

constexpr uint32_t kWordRamMask = kWordRam2MSize - 1;

// Word RAM in the sub CPU's byte order; every offset wraps inside the 256 KB.
inline uint32_t RamByte(uint32_t o) { return WordRam.Image2M[(o & kWordRamMask) ^ 1]; }
inline uint32_t RamWord(uint32_t o) { return HostWord(WordRam.Image2M, kWordRamMask, o); }

// One variant: write mode (0 every dot, 1 underwrite, 2 overwrite), repeat,
// stamp size 16 or 32, screen 256 or 4096 dots.
template <int kMode, bool kRepeat, int kStamp, int kScreen>
void RenderLine() {
  auto& g = StampGfxState;
  uint32_t p = g.ImageOffset & 7;
  uint32_t row = g.ImageStart * 4 + g.VPosition * 4;
  const uint32_t dots = g.HDotSize & 0x1FF;
  const uint32_t t = g.TracePosition;
  g.TracePosition = (g.TracePosition + 8) & kWordRamMask;
  // Start points have 3 fraction bits and deltas 11; the shift by 8 brings them to the same scale.
  // A start word of 8 is dot 1, and a delta of 0x800 moves one dot.
  uint32_t x = RamWord(t) << 8;
  uint32_t y = RamWord(t + 2) << 8;
  const uint32_t dx = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(RamWord(t + 4))));
  const uint32_t dy = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(RamWord(t + 6))));
  constexpr uint32_t s = kStamp - 1;
  constexpr uint32_t cellsPerRow = kScreen / kStamp;
  constexpr uint32_t columnBytes = kStamp == 16 ? 64 : 128;
  for (uint32_t i = 0; i < dots; ++i) {
    // Positions just below 0 wrap to high values here, so without repeat they fall outside the
    // screen.
    uint32_t px = (x >> 11) & 0x1FFF, py = (y >> 11) & 0x1FFF;
    uint32_t colour = 0;
    bool inside = true;
    if constexpr (kRepeat) {
      px &= kScreen - 1;
      py &= kScreen - 1;
    } else {
      inside = px < kScreen && py < kScreen;
    }
    if (inside) {
      const uint32_t index = (py / kStamp) * cellsPerRow + (px / kStamp);
      const uint32_t entry = RamWord(g.MapPosition + index * 2);
      const uint32_t n = entry & 0x7FF;
      // Stamp 0 is not fetched: it is colour 0 throughout, which mode 0 still writes.
      if (n != 0) {
        const uint32_t u = px & s, w = py & s;
        uint32_t c, r;
        switch ((entry >> 13) & 7) {  // flip in bit 2, rotation in bits 0-1
          case 0: c = u, r = w; break;
          case 1: c = s - w, r = u; break;
          case 2: c = s - u, r = s - w; break;
          case 3: c = w, r = s - u; break;
          case 4: c = s - u, r = w; break;
          case 5: c = s - w, r = s - u; break;
          case 6: c = u, r = s - w; break;
          default: c = w, r = u; break;
        }
        // The cells of a stamp are stored column by column, so r runs down a whole column and c >>
        // 3 steps to the next; n counts in units of 128 bytes, the size of a 16-dot stamp.
        const uint32_t b = RamByte(n * 128 + (c >> 3) * columnBytes + r * 4 + ((c & 7) >> 1));
        colour = (c & 1) ? (b & 0xF) : (b >> 4);
      }
    }
    const uint32_t at = (row + (p >> 1)) & kWordRamMask;
    uint8_t& dst = WordRam.Image2M[at ^ 1];
    const uint32_t shift = (p & 1) ? 0 : 4;
    const uint32_t old = (dst >> shift) & 0xF;
    bool write = true;
    if constexpr (kMode == 1) write = old == 0;
    if constexpr (kMode == 2) write = colour != 0;
    if (write) dst = static_cast<uint8_t>((dst & ~(0xFu << shift)) | (colour << shift));
    x += dx;
    y += dy;
    // After the eighth dot the row moves to the next cell column, which lies a full column height
    // away: a VCellSize of 27 gives 28 * 32 = 896 bytes.
    if (++p == 8) {
      p = 0;
      row += ((g.VCellSize & 0x1F) + 1) * 32;
    }
  }
  ++g.VPosition;
  g.VDotSize = (g.VDotSize - 1) & 0xFF;
}

using LineRenderer = void (*)();
// The order must match Control bits 0-2, which index it: repeat, stamp size, screen size.
template <int kMode>
constexpr LineRenderer kModeVariants[8] = {
    &RenderLine<kMode, false, 16, 256>,  &RenderLine<kMode, true, 16, 256>,
    &RenderLine<kMode, false, 32, 256>,  &RenderLine<kMode, true, 32, 256>,
    &RenderLine<kMode, false, 16, 4096>, &RenderLine<kMode, true, 16, 4096>,
    &RenderLine<kMode, false, 32, 4096>, &RenderLine<kMode, true, 32, 4096>,
};
const LineRenderer kRenderers[24] = {
    kModeVariants<0>[0], kModeVariants<0>[1], kModeVariants<0>[2], kModeVariants<0>[3],
    kModeVariants<0>[4], kModeVariants<0>[5], kModeVariants<0>[6], kModeVariants<0>[7],
    kModeVariants<1>[0], kModeVariants<1>[1], kModeVariants<1>[2], kModeVariants<1>[3],
    kModeVariants<1>[4], kModeVariants<1>[5], kModeVariants<1>[6], kModeVariants<1>[7],
    kModeVariants<2>[0], kModeVariants<2>[1], kModeVariants<2>[2], kModeVariants<2>[3],
    kModeVariants<2>[4], kModeVariants<2>[5], kModeVariants<2>[6], kModeVariants<2>[7],
};

void Finish() {
  auto& g = StampGfxState;
  g.Control &= ~0x8000u;
  g.VDotSize = 0;
  if (CdGateSubRegs.InterruptMask & 0x02) Sub68kSetIrq(1, -1);
}

// A byte write lands in both halves of the word: 0x12 becomes 0x1212.
uint32_t Both(uint32_t v) { return (v & 0xFF) * 257; }

}  // namespace

void StampReset() { StampGfxState = {}; }

// The remainder keeps the index inside the table whatever Renderer holds.
void StampRenderLine() { kRenderers[StampGfxState.Renderer % 24](); }

void StampStart() {
  auto& g = StampGfxState;
  // The start is dropped before busy is set, so no lines and no interrupt follow.
  if (WordRamMode >= 2) return;
  uint32_t pm = (CdGateSubRegs.PriorityMode >> 3) & 3;
  if (pm == 3) pm = 0;
  g.Renderer = (g.Control & 7) + 8 * pm;
  const bool stamp32 = g.Control & 2, large = g.Control & 4;
  // The base is rounded down to a multiple of the map's size: 16 * 16 entries of 2 bytes need 512
  // bytes, and 0xFF80 * 4 keeps multiples of 512.
  if (!large)
    g.MapPosition = ((g.MapBase & (stamp32 ? 0xFFE0u : 0xFF80u)) * 4) & kWordRamMask;
  else
    g.MapPosition = stamp32 ? ((g.MapBase & 0xE000u) * 4) & kWordRamMask : 0x20000;
  g.VPosition = (g.ImageOffset >> 3) & 7;
  g.TracePosition = (g.TraceBase * 4) & kWordRamMask;
  g.Rate = StampRateTable[(g.HDotSize & 0x1FF) >> 3];
  g.Accumulator = g.Rate;
  g.Control |= 0x8000;
  StampStep();
}

void StampStep() {
  auto& g = StampGfxState;
  if (!(g.Control & 0x8000)) return;
  if ((g.VDotSize & 0xFF) == 0) return Finish();
  // Width 256 starts with just 0xA000: the first step only adds up to 0x14000, the second draws
  // one line and carries 0x4000 over.
  if (g.Accumulator < 0x10000) {
    g.Accumulator += g.Rate;
    return;
  }
  uint32_t n = g.Accumulator >> 16;
  g.Accumulator = (g.Accumulator & 0xFFFF) + g.Rate;
  while (n--) {
    StampRenderLine();
    // Checked after each line, so a batch of five cannot run VDotSize past 0.
    if ((g.VDotSize & 0xFF) == 0) return Finish();
  }
}

uint32_t StampReadWord(uint32_t reg) {
  const auto& g = StampGfxState;
  switch (reg & 0x7E) {
    case 0x58: return g.Control & 0x8007;
    case 0x5A: return g.MapBase;
    case 0x5C: return g.VCellSize;
    case 0x5E: return g.ImageStart;
    case 0x60: return g.ImageOffset;
    case 0x62: return g.HDotSize;
    case 0x64: return g.VDotSize;
    default: return 0;
  }
}

uint32_t StampReadByte(uint32_t reg) {
  reg &= 0x7F;
  if (reg == 0x5C || reg == 0x60) return 0;  // the high bytes of these two read 0
  const uint32_t w = StampReadWord(reg);
  return (reg & 1) ? (w & 0xFF) : (w >> 8);
}

void StampWriteByte(uint32_t reg, uint32_t value) {
  auto& g = StampGfxState;
  value &= 0xFF;
  switch (reg & 0x7F) {
    // Busy survives a byte write here, unlike in StampWriteWord.
    case 0x59: g.Control = (g.Control & 0x8000) | (value & 7); break;
    case 0x5A: case 0x5B: g.MapBase = Both(value) & 0xFFE0; break;
    case 0x5D: g.VCellSize = value & 0x1F; break;
    case 0x5E: case 0x5F: g.ImageStart = Both(value) & 0xFFF8; break;
    case 0x61: g.ImageOffset = value & 0x3F; break;
    case 0x62: case 0x63: g.HDotSize = Both(value) & 0x1FF; break;
    case 0x64: case 0x65: g.VDotSize = value; break;
    case 0x66: case 0x67:
      g.TraceBase = Both(value) & 0xFFFE;
      StampStart();
      break;
    default: break;  // 0x58, 0x5C, 0x60: ignored
  }
}

void StampWriteWord(uint32_t reg, uint32_t value) {
  auto& g = StampGfxState;
  value &= 0xFFFF;
  switch (reg & 0x7E) {
    case 0x58: g.Control = value & 7; break;  // clears busy too
    case 0x5A: g.MapBase = value & 0xFFE0; break;
    case 0x5C: g.VCellSize = value & 0x1F; break;
    case 0x5E: g.ImageStart = value & 0xFFF8; break;
    case 0x60: g.ImageOffset = value & 0x3F; break;
    case 0x62: g.HDotSize = value & 0x1FF; break;
    case 0x64: g.VDotSize = value & 0xFF; break;
    case 0x66:
      g.TraceBase = value & 0xFFFE;
      StampStart();
      break;
    default: break;
  }
}
