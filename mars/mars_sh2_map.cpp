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

// What a read of the area at a is: the boot ROM, the registers (each its
// own), nothing, the 32X VDP's registers, the palette.
inline ReadKind AreaReadKind(uint32_t a, int size) {
  switch (Decode(a, size)) {
    case Area::kBoot:
      return ReadKind::kMemory;
    case Area::kRegs:
      return MarsSh2RegReadKind(a);
    case Area::kNone:
      return ReadKind::kUnmapped;
    case Area::kVdp:
      return ReadKind::kSideEffects;
    case Area::kPalette:
      return ReadKind::kMemory;
  }
  return ReadKind::kSideEffects;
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

// ---- The regions ----------------------------------------------------------------
// A region of the map: its handlers (by size: byte, word, long), what its
// reads and writes are (a region that names no kinds is a device's, whose
// accesses have side effects), and for the shortcuts the memory of it a CPU
// may run code from and its copy of a run of stores. A slot's region is the
// one whose handler the slot holds.
struct Sh2Region {
  Sh2ReadHandler Reads[3] = {};
  Sh2WriteHandler Writes[3] = {};
  ReadKind Read = ReadKind::kSideEffects;
  WriteKind Write = WriteKind::kSideEffects;
  // Reads whose kind varies by area, as AreaReadKind gives it (Read unused).
  bool ReadsByArea = false;
  // The memory the writes change that a CPU may fetch from.
  enum class Code : uint8_t { kNone, kSdram, kCacheArray } Fetched = Code::kNone;
  // The stores of a run of passes, as the write handlers make them one by
  // one (null: none).
  void (*Copy)(uint32_t address, const uint8_t* source, uint32_t bytes, int size) = nullptr;
  // The same region with the other CPU's own handlers (null: none).
  const Sh2Region* Twin = nullptr;
};
// The index of an access's size in Reads and Writes.
constexpr int SizeIndex(int size) { return size >> 1; }

void DropCopy(uint32_t, const uint8_t*, uint32_t, int) {}

// Slot 0 (and 0x20): the boot ROM, the system and VDP registers and the
// palette; every write there has side effects. Each CPU has its own, the
// other's twin.
template <bool Slave>
constexpr Sh2Region SystemRegion(const Sh2Region* twin) {
  return {{SysReadByte<Slave>, SysReadWord<Slave>, SysReadLong<Slave>},
          {SysWriteByte<Slave>, SysWriteWord<Slave>, SysWriteLong<Slave>},
          ReadKind::kSideEffects,
          WriteKind::kSideEffects,
          true,
          Sh2Region::Code::kNone,
          nullptr,
          twin};
}
extern const Sh2Region kSlaveSystem;
const Sh2Region kMasterSystem = SystemRegion<false>(&kSlaveSystem);
const Sh2Region kSlaveSystem = SystemRegion<true>(&kMasterSystem);
// Slot 2: the cartridge, read only (its writes are the null region's).
constexpr Sh2Region kCartridge = {{RomReadByte, RomReadWord, RomReadLong}, {}, ReadKind::kMemory};
// Slot 4: the frame buffer the SH2s draw in, as FbControl chooses.
template <int B>
constexpr Sh2Region kFrameBuffer = {{FbReadByte<B>, FbReadWord<B>, FbReadLong<B>},
                                    {FbWriteByte<B>, FbWriteWord<B>, FbWriteLong<B>},
                                    ReadKind::kMemory,
                                    WriteKind::kMemory,
                                    false,
                                    Sh2Region::Code::kNone,
                                    FbCopy<B>};
// Slot 6: SDRAM, where the SH2s run most of their code.
constexpr Sh2Region kSdram = {{SdramReadByte, SdramReadWord, SdramReadLong},
                              {SdramWriteByte, SdramWriteWord, SdramWriteLong},
                              ReadKind::kMemory,
                              WriteKind::kMemory,
                              false,
                              Sh2Region::Code::kSdram};
// Slot 0xC0: the cache array as RAM (mapped by Sh2Init).
constexpr Sh2Region kCacheArray = {{Sh2CacheReadByte, Sh2CacheReadWord, Sh2CacheReadLong},
                                   {Sh2CacheWriteByte, Sh2CacheWriteWord, Sh2CacheWriteLong},
                                   ReadKind::kMemory,
                                   WriteKind::kMemory,
                                   false,
                                   Sh2Region::Code::kCacheArray};
// Every other slot, and the frame-buffer slot while the 68000 owns the
// frame buffers: reads 0, writes dropped.
constexpr Sh2Region kNothing = {{Sh2NullReadByte, Sh2NullReadWord, Sh2NullReadLong},
                                {Sh2NullWriteByte, Sh2NullWriteWord, Sh2NullWriteLong},
                                ReadKind::kUnmapped,
                                WriteKind::kDropped,
                                false,
                                Sh2Region::Code::kNone,
                                DropCopy};

// The region each slot of the SH2s' maps holds, as MapRegion and the CPUs'
// start (the null region everywhere but the cache array and the CPU's own
// I/O at 0xFF, which is no region here) installed it: the same for both
// CPUs, whose system slots hold twin regions (each CPU's own handlers).
const Sh2Region* SlotRegions[256];

// The region of the slot of address, when the slot holds its handler (or
// its twin's) for the access's direction and size; null otherwise (a
// handler mapped there by other means, whose accesses count as having side
// effects).
[[gnu::always_inline]] inline const Sh2Region* ReadRegion(uint32_t a, int size,
                                                          const Sh2Context* c) {
  const uint32_t slot = a >> 24;
  const Sh2ReadHandler h = size == 1   ? c->ReadByteHandlers[slot]
                           : size == 2 ? c->ReadWordHandlers[slot]
                                       : c->ReadLongHandlers[slot];
  const Sh2Region* r = SlotRegions[slot];
  if (r == nullptr || h == r->Reads[SizeIndex(size)]) return r;
  r = r->Twin;
  return r != nullptr && h == r->Reads[SizeIndex(size)] ? r : nullptr;
}
[[gnu::always_inline]] inline const Sh2Region* WriteRegion(uint32_t a, int size,
                                                           const Sh2Context* c) {
  const uint32_t slot = a >> 24;
  const Sh2WriteHandler h = size == 1   ? c->WriteByteHandlers[slot]
                            : size == 2 ? c->WriteWordHandlers[slot]
                                        : c->WriteLongHandlers[slot];
  const Sh2Region* r = SlotRegions[slot];
  if (r == nullptr || h == r->Writes[SizeIndex(size)]) return r;
  r = r->Twin;
  return r != nullptr && h == r->Writes[SizeIndex(size)] ? r : nullptr;
}

void MapRegion(Sh2Context* c, uint8_t slot, const Sh2Region& r) {
  SlotRegions[slot] = &r;
  if (r.Reads[0]) {
    Sh2MapReadByte(c, slot, slot, r.Reads[0]);
    Sh2MapReadWord(c, slot, slot, r.Reads[1]);
    Sh2MapReadLong(c, slot, slot, r.Reads[2]);
  }
  if (r.Writes[0]) {
    Sh2MapWriteByte(c, slot, slot, r.Writes[0]);
    Sh2MapWriteWord(c, slot, slot, r.Writes[1]);
    Sh2MapWriteLong(c, slot, slot, r.Writes[2]);
  }
}

// ---- What the shortcuts ask, derived from the regions ------------------------------
// The other CPUs, the PWM and the VDP run between an SH2's slices, so a read
// that changes nothing and that only they change (memory, nothing, a steady
// register) gives the same inside the slice.
bool StableRead(uint32_t a, int size, Sh2Context* c) {
  const Sh2Region* r = ReadRegion(a, size, c);
  if (r == nullptr) return false;
  // (The handlers read the aligned bytes, inside one register or area.)
  const ReadKind k =
      r->ReadsByArea ? AreaReadKind(a & ~static_cast<uint32_t>(size - 1), size) : r->Read;
  return ReadsPlainly(k) || k == ReadKind::kSteady;
}

// Writes that change only the bytes written, none of them in the memory the
// CPU fetches from now.
bool PlainWrite(uint32_t a, int size, Sh2Context* c) {
  const Sh2Region* r = WriteRegion(a, size, c);
  if (r == nullptr || !WritesPlainly(r->Write)) return false;
  switch (r->Fetched) {
    case Sh2Region::Code::kSdram:
      return c->FetchHost != MarsSdram;
    case Sh2Region::Code::kCacheArray:
      return c->FetchHost != c->CacheData;
    default:
      return true;
  }
}

bool CopyWrite(uint32_t a, const uint8_t* source, uint32_t bytes, int size, Sh2Context* c) {
  const Sh2Region* r = WriteRegion(a, size, c);
  if (r == nullptr || r->Copy == nullptr) return false;
  r->Copy(a, source, bytes, size);
  return true;
}

template <bool Slave>
void InstallMap(Sh2Context* c) {
  Sh2Init(c, Slave ? 1 : 0);
  for (int slot = 0; slot < 256; ++slot) SlotRegions[slot] = &kNothing;
  SlotRegions[0xC0] = &kCacheArray;
  SlotRegions[0xFF] = nullptr;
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
  MapRegion(c, 0, Slave ? kSlaveSystem : kMasterSystem);
  MapRegion(c, 2, kCartridge);
  MapRegion(c, 4, kFrameBuffer<1>);
  MapRegion(c, 6, kSdram);
  // The same reads as RomRead* and SdramRead*, made by the core itself.
  Sh2MapDirectRead(c, 2, MarsRomImage, 0x3FFFFF, 6, 8, 8);
  Sh2MapDirectRead(c, 6, MarsSdram, 0x3FFFF, 0, 0, 0);
  Sh2MirrorCacheThrough(c);
  for (int slot = 0; slot < 16; ++slot) SlotRegions[0x20 + slot] = SlotRegions[slot];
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
      MapRegion(c, slot, !sh2Owns ? kNothing : fs ? kFrameBuffer<0> : kFrameBuffer<1>);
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
