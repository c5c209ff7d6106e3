// The SH2 side of the 32X memory map: the region handlers of both SH2s,
// their fetch regions, the power-on and manual resets.
#include <algorithm>
#include <cstring>

#include "mars/mars.h"

namespace {

inline uint32_t Be16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }
inline uint32_t Be32(const uint8_t* p) { return Be16(p) << 16 | Be16(p + 2); }
inline void PutBe16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}

// ---- Region 0: boot ROM, system registers, VDP registers, palette ------------
template <bool Slave>
const uint8_t* Boot() {
  return Slave ? MarsBootRoms.Slave : MarsBootRoms.Master;
}
template <bool Slave>
constexpr uint32_t kBootMask = Slave ? 0x3FF : 0x7FF;

enum class Area { kBoot, kRegs, kNone, kVdp, kPalette };

Area Decode(uint32_t a, int size) {
  a &= 0xFFFFFF;
  if ((a & 0xFFC000) == 0) return Area::kBoot;
  if ((a & 0xFFFF00) == 0x4000) return Area::kRegs;
  if (MarsRegisters.Fm == 0) return Area::kNone;
  if ((a & 0xFFFF00) == 0x4100) return Area::kVdp;
  if (size == 2 && (a & 0xFFBC01) == 0) return Area::kPalette;
  if (size == 4 && (a & 0xFFBC03) == 0) return Area::kPalette;
  return Area::kNone;
}

template <bool Slave>
uint32_t RegWord(Sh2Context* c, uint32_t a) {
  return Slave ? MarsSlaveRegReadWord(c, a) : MarsMasterRegReadWord(c, a);
}
template <bool Slave>
void RegWriteWord(Sh2Context* c, uint32_t a, uint32_t d) {
  Slave ? MarsSlaveRegWriteWord(c, a, d) : MarsMasterRegWriteWord(c, a, d);
}

template <bool Slave>
uint32_t SysReadByte(uint32_t a, Sh2Context* c) {
  switch (Decode(a, 1)) {
    case Area::kBoot: return Boot<Slave>()[a & kBootMask<Slave>];
    case Area::kRegs: return Slave ? MarsSlaveRegReadByte(c, a) : MarsMasterRegReadByte(c, a);
    case Area::kVdp: return Vdp32xRegReadByte(c, a);
    default: return 0;
  }
}
template <bool Slave>
uint32_t SysReadWord(uint32_t a, Sh2Context* c) {
  switch (Decode(a, 2)) {
    case Area::kBoot: return Be16(Boot<Slave>() + (a & (kBootMask<Slave> & ~1u)));
    case Area::kRegs: return RegWord<Slave>(c, a);
    case Area::kVdp: return Vdp32xRegReadWord(c, a);
    case Area::kPalette: return MarsPalette.Raw[(a & 0x1FE) >> 1];
    default: return 0;
  }
}
template <bool Slave>
uint32_t SysReadLong(uint32_t a, Sh2Context* c) {
  switch (Decode(a, 4)) {
    case Area::kBoot: return Be32(Boot<Slave>() + (a & (kBootMask<Slave> & ~3u)));
    case Area::kRegs: {
      const uint32_t low = RegWord<Slave>(c, a + 2);
      return RegWord<Slave>(c, a) << 16 | low;
    }
    case Area::kVdp: {
      const uint32_t low = Vdp32xRegReadWord(c, a + 2);
      return Vdp32xRegReadWord(c, a) << 16 | low;
    }
    case Area::kPalette: {
      const uint32_t e = (a & 0x1FC) >> 1;
      return static_cast<uint32_t>(MarsPalette.Raw[e]) << 16 | MarsPalette.Raw[e + 1];
    }
    default: return 0;
  }
}
template <bool Slave>
void SysWriteByte(uint32_t a, uint32_t d, Sh2Context* c) {
  switch (Decode(a, 1)) {
    case Area::kRegs: Slave ? MarsSlaveRegWriteByte(c, a, d) : MarsMasterRegWriteByte(c, a, d); break;
    case Area::kVdp: Vdp32xRegWriteByte(c, a, d & 0xFF); break;
    default: break;
  }
}
template <bool Slave>
void SysWriteWord(uint32_t a, uint32_t d, Sh2Context* c) {
  switch (Decode(a, 2)) {
    case Area::kRegs: RegWriteWord<Slave>(c, a, d & 0xFFFF); break;
    case Area::kVdp: Vdp32xRegWriteWord(c, a, d & 0xFFFF); break;
    case Area::kPalette: MarsPaletteWrite((a & 0x1FE) >> 1, d & 0xFFFF); break;
    default: break;
  }
}
template <bool Slave>
void SysWriteLong(uint32_t a, uint32_t d, Sh2Context* c) {
  switch (Decode(a, 4)) {
    case Area::kRegs:
      RegWriteWord<Slave>(c, a + 2, d & 0xFFFF);
      RegWriteWord<Slave>(c, a, d >> 16);
      break;
    case Area::kVdp:
      Vdp32xRegWriteWord(c, a + 2, d & 0xFFFF);
      Vdp32xRegWriteWord(c, a, d >> 16);
      break;
    case Area::kPalette: {
      const uint32_t e = (a & 0x1FC) >> 1;
      MarsPaletteWrite(e, d >> 16);
      MarsPaletteWrite(e + 1, d & 0xFFFF);
      break;
    }
    default: break;
  }
}

// ---- Cartridge -----------------------------------------------------------------
uint32_t RomReadByte(uint32_t a, Sh2Context* c) {
  c->CycleCounter -= 6;
  return MarsRomImage[a & 0x3FFFFF];
}
uint32_t RomReadWord(uint32_t a, Sh2Context* c) {
  c->CycleCounter -= 8;
  return Be16(MarsRomImage + (a & 0x3FFFFE));
}
uint32_t RomReadLong(uint32_t a, Sh2Context* c) {
  c->CycleCounter -= 8;
  return Be32(MarsRomImage + (a & 0x3FFFFC));
}

// ---- Frame buffers (host words) --------------------------------------------------
template <int B>
uint32_t FbReadByte(uint32_t a, Sh2Context* c) {
  c->CycleCounter -= 4;
  const uint32_t w = MarsFrameBuffers[B][(a & 0x1FFFF) >> 1];
  return (a & 1) ? w & 0xFF : w >> 8;
}
template <int B>
uint32_t FbReadWord(uint32_t a, Sh2Context* c) {
  c->CycleCounter -= 5;
  return MarsFrameBuffers[B][(a & 0x1FFFE) >> 1];
}
template <int B>
uint32_t FbReadLong(uint32_t a, Sh2Context* c) {
  c->CycleCounter -= 5;
  const uint32_t i = (a & 0x1FFFC) >> 1;
  return static_cast<uint32_t>(MarsFrameBuffers[B][i]) << 16 | MarsFrameBuffers[B][i + 1];
}
void PutByte(uint16_t* fb, uint32_t offset, uint32_t v) {
  uint16_t& w = fb[(offset & 0x1FFFF) >> 1];
  if (offset & 1)
    w = static_cast<uint16_t>((w & 0xFF00) | v);
  else
    w = static_cast<uint16_t>((w & 0x00FF) | v << 8);
}
// A word at offset (0-0x3FFFE): plain below 0x20000, the overwrite image above.
void PutWord(uint16_t* fb, uint32_t offset, uint32_t v) {
  v &= 0xFFFF;
  if (offset < 0x20000) {
    fb[offset >> 1] = static_cast<uint16_t>(v);
    return;
  }
  offset -= 0x20000;
  if (v >> 8) PutByte(fb, offset, v >> 8);
  if (v & 0xFF) PutByte(fb, offset + 1, v & 0xFF);
}
template <int B>
void FbWriteByte(uint32_t a, uint32_t d, Sh2Context*) {
  d &= 0xFF;
  if (d) PutByte(MarsFrameBuffers[B], a & 0x1FFFF, d);
}
template <int B>
void FbWriteWord(uint32_t a, uint32_t d, Sh2Context*) {
  PutWord(MarsFrameBuffers[B], a & 0x3FFFE, d);
}
template <int B>
void FbWriteLong(uint32_t a, uint32_t d, Sh2Context*) {
  const uint32_t o = a & 0x3FFFC;
  PutWord(MarsFrameBuffers[B], o, d >> 16);
  PutWord(MarsFrameBuffers[B], o + 2, d & 0xFFFF);
}

// ---- SDRAM ---------------------------------------------------------------------
uint32_t SdramReadByte(uint32_t a, Sh2Context*) { return MarsSdram[a & 0x3FFFF]; }
uint32_t SdramReadWord(uint32_t a, Sh2Context*) { return Be16(MarsSdram + (a & 0x3FFFE)); }
uint32_t SdramReadLong(uint32_t a, Sh2Context*) { return Be32(MarsSdram + (a & 0x3FFFC)); }
void SdramWriteByte(uint32_t a, uint32_t d, Sh2Context*) { MarsSdram[a & 0x3FFFF] = static_cast<uint8_t>(d); }
void SdramWriteWord(uint32_t a, uint32_t d, Sh2Context*) { PutBe16(MarsSdram + (a & 0x3FFFE), d); }
void SdramWriteLong(uint32_t a, uint32_t d, Sh2Context*) {
  uint8_t* p = MarsSdram + (a & 0x3FFFC);
  PutBe16(p, d >> 16);
  PutBe16(p + 2, d);
}

template <int B>
void MapFrameBuffer(Sh2Context* c, uint8_t slot) {
  Sh2MapReadByte(c, slot, slot, FbReadByte<B>);
  Sh2MapReadWord(c, slot, slot, FbReadWord<B>);
  Sh2MapReadLong(c, slot, slot, FbReadLong<B>);
  Sh2MapWriteByte(c, slot, slot, FbWriteByte<B>);
  Sh2MapWriteWord(c, slot, slot, FbWriteWord<B>);
  Sh2MapWriteLong(c, slot, slot, FbWriteLong<B>);
}
void MapNull(Sh2Context* c, uint8_t slot) {
  Sh2MapReadByte(c, slot, slot, Sh2NullReadByte);
  Sh2MapReadWord(c, slot, slot, Sh2NullReadWord);
  Sh2MapReadLong(c, slot, slot, Sh2NullReadLong);
  Sh2MapWriteByte(c, slot, slot, Sh2NullWriteByte);
  Sh2MapWriteWord(c, slot, slot, Sh2NullWriteWord);
  Sh2MapWriteLong(c, slot, slot, Sh2NullWriteLong);
}

// Reads that nothing changes while one SH2 runs its slice: the other CPUs,
// the PWM and the VDP run between slices, and these handlers have no side
// effects and charge fixed waits. The cartridge, SDRAM, the frame buffers
// (or the null handlers when the 68000 owns them), the cache array, the boot
// ROM and the communication ports; not the other registers (the frame-buffer
// control word changes on each read, the FIFO moves on).
bool StableRead(uint32_t a, int size, Sh2Context*) {
  switch (a >> 24) {
    case 0x02: case 0x22: case 0x04: case 0x24: case 0x06: case 0x26: case 0xC0: return true;
    case 0x00: case 0x20: {
      const uint32_t first = a & 0xFFFFFF, last = first + static_cast<uint32_t>(size) - 1;
      if ((first & 0xFFC000) == 0 && (last & 0xFFC000) == 0) return true;
      auto comm = [](uint32_t x) { return (x & 0xFFFF00) == 0x4000 && (x & 0x30) == 0x20; };
      return comm(first) && comm(last);
    }
    default: return false;
  }
}

// Writes that only change memory no SH2 fetches from while it runs its
// slice: the frame buffers (or the null handlers when the 68000 owns them),
// and SDRAM and the cache array unless the CPU runs from them now. Their
// handlers charge nothing and touch nothing else.
bool PlainWrite(uint32_t a, int, Sh2Context* c) {
  switch (a >> 24) {
    case 0x04: case 0x24: return true;
    case 0x06: case 0x26: return c->FetchHost != MarsSdram;
    case 0xC0: return c->FetchHost != c->CacheData;
    default: return false;
  }
}

// The stores of a copy loop's run of passes to a frame buffer, as the
// handlers above make them one by one (a zero byte written as a byte leaves
// the byte as it was; a word above 0x20000 writes its non-zero bytes only).
template <int B>
void FbCopy(uint32_t a, const uint8_t* s, uint32_t bytes, int size) {
  uint16_t* fb = MarsFrameBuffers[B];
  if (size == 1) {
    uint32_t i = 0;
    if (a & 1) {
      if (s[0]) PutByte(fb, a & 0x1FFFF, s[0]);
      i = 1;
    }
    // Whole words while they stay below the end of the buffer, each with
    // its non-zero bytes put in (without a branch on the picture's bytes).
    const uint32_t o = (a + i) & 0x1FFFF;
    const uint32_t pairs = std::min((bytes - i) / 2, (0x20000 - o) / 2);
    uint16_t* w = fb + (o >> 1);
    for (uint32_t k = 0; k < pairs; ++k, i += 2) {
      const uint32_t hi = s[i], lo = s[i + 1];
      const uint32_t keep = (hi ? 0u : 0xFF00u) | (lo ? 0u : 0x00FFu);
      w[k] = static_cast<uint16_t>((w[k] & keep) | hi << 8 | lo);
    }
    for (; i < bytes; ++i)
      if (s[i]) PutByte(fb, (a + i) & 0x1FFFF, s[i]);
  } else {
    for (uint32_t i = 0; i < bytes; i += 2)
      PutWord(fb, (a + i) & 0x3FFFE, static_cast<uint32_t>(s[i]) << 8 | s[i + 1]);
  }
}

bool CopyWrite(uint32_t a, const uint8_t* source, uint32_t bytes, int size, Sh2Context* c) {
  const uint32_t slot = a >> 24;
  const Sh2WriteHandler h = size == 1 ? c->WriteByteHandlers[slot]
                          : size == 2 ? c->WriteWordHandlers[slot]
                                      : c->WriteLongHandlers[slot];
  if (h == Sh2NullWriteByte || h == Sh2NullWriteWord || h == Sh2NullWriteLong) return true;
  if (h == FbWriteByte<0> || h == FbWriteWord<0> || h == FbWriteLong<0>) {
    FbCopy<0>(a, source, bytes, size);
    return true;
  }
  if (h == FbWriteByte<1> || h == FbWriteWord<1> || h == FbWriteLong<1>) {
    FbCopy<1>(a, source, bytes, size);
    return true;
  }
  return false;
}

template <bool Slave>
void InstallMap(Sh2Context* c) {
  Sh2Init(c, Slave ? 1 : 0);
  c->StableRead = StableRead;
  c->PlainWrite = PlainWrite;
  c->CopyWrite = CopyWrite;
  uint8_t* boot = Slave ? MarsBootRoms.Slave : MarsBootRoms.Master;
  Sh2SetFetchRegion(c, 0, 0x06000000, 0x0603FFFF, MarsSdram);
  Sh2SetFetchRegion(c, 1, 0x26000000, 0x2603FFFF, MarsSdram);
  Sh2SetFetchRegion(c, 2, 0x02000000, 0x023FFFFF, MarsRomImage);
  Sh2SetFetchRegion(c, 3, 0x22000000, 0x223FFFFF, MarsRomImage);
  Sh2SetFetchRegion(c, 4, 0x00000000, 0x000003FF, boot);
  Sh2SetFetchRegion(c, 5, 0x20000000, 0x200003FF, boot);
  Sh2SetFetchRegion(c, 6, 0xC0000000, 0xC0000FFF, c->CacheData);
  Sh2SetFetchEnd(c, 7);
  Sh2MapReadByte(c, 0, 0, SysReadByte<Slave>);
  Sh2MapReadWord(c, 0, 0, SysReadWord<Slave>);
  Sh2MapReadLong(c, 0, 0, SysReadLong<Slave>);
  Sh2MapWriteByte(c, 0, 0, SysWriteByte<Slave>);
  Sh2MapWriteWord(c, 0, 0, SysWriteWord<Slave>);
  Sh2MapWriteLong(c, 0, 0, SysWriteLong<Slave>);
  Sh2MapReadByte(c, 2, 2, RomReadByte);
  Sh2MapReadWord(c, 2, 2, RomReadWord);
  Sh2MapReadLong(c, 2, 2, RomReadLong);
  MapFrameBuffer<1>(c, 4);
  Sh2MapReadByte(c, 6, 6, SdramReadByte);
  Sh2MapReadWord(c, 6, 6, SdramReadWord);
  Sh2MapReadLong(c, 6, 6, SdramReadLong);
  Sh2MapWriteByte(c, 6, 6, SdramWriteByte);
  Sh2MapWriteWord(c, 6, 6, SdramWriteWord);
  Sh2MapWriteLong(c, 6, 6, SdramWriteLong);
  // The same reads as RomRead* and SdramRead*, made by the core itself.
  Sh2MapDirectRead(c, 2, MarsRomImage, 0x3FFFFF, 6, 8, 8);
  Sh2MapDirectRead(c, 6, MarsSdram, 0x3FFFF, 0, 0, 0);
  Sh2MirrorCacheThrough(c);
  Sh2Reset(c, 0);
}

}  // namespace

int InitMasterSh2Map() {
  InstallMap<false>(&MasterSh2);
  return 0;
}
int InitSlaveSh2Map() {
  InstallMap<true>(&SlaveSh2);
  return 0;
}

void PowerResetMasterSh2() {
  Sh2Reset(&MasterSh2, 0);
  MarsRegisterRecord& r = MarsRegisters;
  r.Aden = r.Fm = r.Rv = 0;
  std::memset(r.Comm, 0, sizeof r.Comm);
  std::memset(r.Fifo, 0, sizeof r.Fifo);
  r.FillBank = 0;
  r.ReadPos = r.WriteCount = 0;
  r.Dreq68s = 0;
  r.FifoStatus = 0;
  r.DreqSrcLow = r.DreqDstLow = r.DreqLength = 0;
  r.DreqSrcHigh = r.DreqDstHigh = 0;
  r.MasterMask = 0;
  r.HCount = 0;
}
void PowerResetSlaveSh2() {
  Sh2Reset(&SlaveSh2, 0);
  MarsRegisters.SlaveMask = 0;
}
void ManualResetMasterSh2() { Sh2Reset(&MasterSh2, 1); }
void ManualResetSlaveSh2() { Sh2Reset(&SlaveSh2, 1); }

void Update32xAccessMaps() {
  const bool fs = (Vdp32xRegisters.FbControlLow & 1) != 0;
  const bool sh2Owns = MarsRegisters.Fm != 0;
  for (Sh2Context* c : {&MasterSh2, &SlaveSh2}) {
    for (uint8_t slot : {uint8_t{0x04}, uint8_t{0x24}}) {
      if (!sh2Owns)
        MapNull(c, slot);
      else if (fs)
        MapFrameBuffer<0>(c, slot);
      else
        MapFrameBuffer<1>(c, slot);
    }
  }
  extern void Update32xMain68kFrameBufferSlots(bool sh2Owns, bool fs);
  Update32xMain68kFrameBufferSlots(sh2Owns, fs);
}

uint32_t Sh2MarsPeek(int slave, uint32_t address, int size) {
  const uint32_t slot = address >> 24;
  const uint32_t a = address & (size == 4 ? ~3u : size == 2 ? ~1u : ~0u);
  auto bytes = [&](const uint8_t* p, uint32_t mask) -> uint32_t {
    const uint32_t o = a & mask;
    return size == 1 ? p[o] : size == 2 ? Be16(p + o) : Be32(p + o);
  };
  switch (slot) {
    case 0x00: case 0x20: {
      const uint32_t a24 = a & 0xFFFFFF;
      if ((a24 & 0xFFC000) == 0)
        return bytes(slave ? MarsBootRoms.Slave : MarsBootRoms.Master, slave ? 0x3FF : 0x7FF);
      if ((a24 & 0xFFFF00) == 0x4000) {
        if (size == 1) {
          const uint32_t w = MarsSysPeekWord(a24 & 0x3E, slave);
          return (a24 & 1) ? w & 0xFF : w >> 8;
        }
        uint32_t v = MarsSysPeekWord(a24 & 0x3E, slave);
        if (size == 4) v = v << 16 | MarsSysPeekWord((a24 + 2) & 0x3E, slave);
        return v;
      }
      if (MarsRegisters.Fm == 0) return 0;
      if ((a24 & 0xFFFF00) == 0x4100) {
        if (size == 1) {
          const uint32_t w = Vdp32xPeekWord(a24 & 0xE);
          return (a24 & 1) ? w & 0xFF : w >> 8;
        }
        uint32_t v = Vdp32xPeekWord(a24 & 0xE);
        if (size == 4) v = v << 16 | Vdp32xPeekWord((a24 + 2) & 0xE);
        return v;
      }
      if (size >= 2 && (a24 & 0xFFBC00) == 0) {
        const uint32_t e = (a24 & 0x1FE) >> 1;
        if (size == 2) return MarsPalette.Raw[e];
        return static_cast<uint32_t>(MarsPalette.Raw[e & 0xFE]) << 16 | MarsPalette.Raw[(e & 0xFE) + 1];
      }
      return 0;
    }
    case 0x02: case 0x22: return bytes(MarsRomImage, 0x3FFFFF);
    case 0x06: case 0x26: return bytes(MarsSdram, 0x3FFFF);
    case 0x04: case 0x24: {
      if (MarsRegisters.Fm == 0) return 0;
      const uint16_t* fb = MarsFrameBuffers[(Vdp32xRegisters.FbControlLow & 1) ^ 1];
      const uint32_t i = (a & 0x1FFFF) >> 1;
      if (size == 1) return (a & 1) ? fb[i] & 0xFF : fb[i] >> 8;
      if (size == 2) return fb[i];
      return static_cast<uint32_t>(fb[i]) << 16 | fb[(i + 1) & 0xFFFF];
    }
    case 0xC0: {
      const Sh2Context& c = slave ? SlaveSh2 : MasterSh2;
      return bytes(c.CacheData, 0xFFF);
    }
    default: return 0;
  }
}
