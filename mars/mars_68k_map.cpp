// The 68000 side of the 32X memory map: the 32X handler set, the vector ROM,
// the frame-buffer window, the 32X I/O area, and the switching of fetch
// regions and slots by ADEN, RV, the ROM bank, FM and FS.
#include <cstring>

#include "core/cpu_install.h"
#include "core/main_bus.h"
#include "core/memory.h"
#include "core/rom.h"
#include "mars/mars.h"

// Supplies the 68000's read and write handlers for the 32X and keeps its live bus map and
// instruction fetch list in step with the adapter registers. MarsHandlerSet is built once and then
// serves as a stock of handlers, from which the update functions copy entries into Main68kBusMap
// when a mapping changes. Data reads go through the bus map while fetches use host offsets from
// Main68kFetchList, so a change of layout has to reach both. Update32xFetchRegions and
// Map32xRomBank read MarsRegisters, so the new register value must be stored before they are
// called.
void Update32xMain68kFrameBufferSlots(bool sh2Owns, bool fs);

namespace {

// The cartridge is held as 16-bit words with the low byte first, so the byte of an even address
// sits one higher: offset 0x100 is at index 0x101. The mask wraps offsets into the buffer, which
// needs kRomBufferSize to be a power of two.
uint32_t RomByte(uint32_t offset) { return RomBuffer[(offset & (kRomBufferSize - 1)) ^ 1]; }
uint32_t RomWord(uint32_t offset) {
  const uint32_t o = offset & (kRomBufferSize - 2);
  return static_cast<uint32_t>(RomBuffer[o + 1]) << 8 | RomBuffer[o];
}
uint32_t VectorByte(uint32_t a) { return MarsBootRoms.Vector[(a & 0xFF) ^ 1]; }
uint32_t VectorWord(uint32_t a) {
  const uint32_t o = a & 0xFE;
  return static_cast<uint32_t>(MarsBootRoms.Vector[o + 1]) << 8 | MarsBootRoms.Vector[o];
}

// A buffer is 128 KB of host 16-bit words, so an even address means the upper half of a word, and
// the mask repeats the image through the window.
template <int B>
uint32_t FbByte(uint32_t a) {
  const uint32_t w = MarsFrameBuffers[B][(a & 0x1FFFF) >> 1];
  return (a & 1) ? w & 0xFF : w >> 8;
}
template <int B>
uint32_t FbWord(uint32_t a) {
  return MarsFrameBuffers[B][(a & 0x1FFFE) >> 1];
}
// v must already fit in a byte, because it is merged without a mask; the callers see to that.
void FbPutByte(uint16_t* fb, uint32_t offset, uint32_t v) {
  uint16_t& w = fb[(offset & 0x1FFFF) >> 1];
  w = (offset & 1) ? static_cast<uint16_t>((w & 0xFF00) | v) : static_cast<uint16_t>((w & 0xFF) | v << 8);
}
template <int B>
void FbWriteByte(uint32_t a, uint32_t d) {
  d &= 0xFF;
  // A zero byte is dropped in either half of the window, so clearing a pixel takes a word write
  // below offset 0x20000.
  if (d) FbPutByte(MarsFrameBuffers[B], a & 0x1FFFF, d);
}
template <int B>
void FbWriteWord(uint32_t a, uint32_t d) {
  const uint32_t o = a & 0x3FFFE;
  d &= 0xFFFF;
  // The first 128 KB stores words whole, zeros included. The second is the overwrite image, where
  // a zero byte leaves the old one: 0x1200 written at offset 0x20010 changes the byte at 0x10 and
  // keeps the one at 0x11.
  if (o < 0x20000) {
    MarsFrameBuffers[B][o >> 1] = static_cast<uint16_t>(d);
    return;
  }
  if (d >> 8) FbPutByte(MarsFrameBuffers[B], o - 0x20000, d >> 8);
  if (d & 0xFF) FbPutByte(MarsFrameBuffers[B], o - 0x20000 + 1, d & 0xFF);
}

constexpr uint8_t kMarsId[4] = {0x4D, 0x41, 0x52, 0x53};

// The 32X I/O reads, shared by the handlers and the peek (peek: no effects).
template <bool Word, bool Peek>
uint32_t IoRead(uint32_t a) {
  a &= 0xFFFFFF;
  // The first test needs no lower bound, since these handlers sit in the slots that start at
  // 0xA00000.
  if (a <= 0xA0FFFF || (a & ~1u) == 0xA11100 || (a >= 0xA10000 && a <= 0xA1000F)) {
    if (Peek) return Main68kGenesisIoPeek(a, Word);
    return Word ? Main68kIoReadWord(a) : Main68kIoReadByte(a);
  }
  if (a >= 0xA15100) {
    if (a <= 0xA1517F) {
      if (Peek) {
        // The peek fetches the whole word in the 68000's view, chosen by -1, and then picks the
        // byte: an even address takes the upper half.
        const uint32_t w = MarsSysPeekWord(a & 0x3E, -1);
        return Word ? w : (a & 1) ? w & 0xFF : w >> 8;
      }
      return Word ? MarsSysReadWord68k(a) : MarsSysReadByte68k(a);
    }
    // With FM set the 32X VDP and the palette belong to the SH2s and read as 0 here. The system
    // registers are tested before this, so the 68000 can still reach FM itself.
    if (MarsRegisters.Fm != 0) return 0;
    if (a <= 0xA151FF) {
      if (Peek) {
        const uint32_t w = Vdp32xPeekWord(a & 0xE);
        return Word ? w : (a & 1) ? w & 0xFF : w >> 8;
      }
      return Word ? Vdp32xReadWord(a) : Vdp32xReadByte(a);
    }
    // The palette answers word reads only, and a byte read gives 0. Address 0xA15202 is entry 1.
    if (a <= 0xA153FF && Word) return MarsPalette.Raw[(a & 0x1FE) >> 1];
    return 0;
  }
  if (a >= 0xA130EC && a <= 0xA150FF) {
    if (Word) return (a & 2) ? 0x5253u : 0x4D41u;
    return kMarsId[a & 3];
  }
  return 0;
}

template <bool Word>
void IoWrite(uint32_t a, uint32_t d) {
  a &= 0xFFFFFF;
  // 0xA11200, the Z80 reset, is in this list but not in the one of IoRead, where it reads as 0.
  if (a <= 0xA0FFFF || (a & ~1u) == 0xA11100 || (a & ~1u) == 0xA11200 ||
      (a >= 0xA10000 && a <= 0xA1000F)) {
    Word ? Main68kIoWriteWord(a, d) : Main68kIoWriteByte(a, d);
    return;
  }
  if (a >= 0xA15100) {
    if (a <= 0xA1517F) {
      Word ? MarsSysWriteWord68k(a, d) : MarsSysWriteByte68k(a, d);
      return;
    }
    if (MarsRegisters.Fm != 0) return;
    if (a <= 0xA151FF) {
      Word ? Vdp32xWriteWord(a, d) : Vdp32xWriteByte(a, d);
      return;
    }
    if (a <= 0xA153FF && Word) MarsPaletteWrite((a & 0x1FE) >> 1, d & 0xFFFF);
    return;
  }
  if (a == 0xA130F0 || a == 0xA130F1) {
    // Save RAM control through the Genesis handler, which both addresses reach.
    Main68kIoWriteByte(0xA130F1, d & 0xFF);
    return;
  }
  if (a >= 0xA130F2 && a <= 0xA130FF) {
    // Bank windows: a byte write re-points the slot as on the Genesis; a word
    // write does nothing in 32X mode.
    if (!Word) Main68kIoWriteByte(a, d & 0xFF);
    return;
  }
}

Main68kHandlerSet MakeMarsSet() {
  // An index not filled below stays unmapped, and Update32xMain68kFrameBufferSlots relies on that
  // for read entry 12 and write entry 6. Read slots span 512 KB and write slots 1 MB, so 0xA00000
  // is read slot 20 but write slot 10.
  Main68kHandlerSet s = MakeUnmappedHandlerSet();
  const Main68kHandlerSet& g = GenesisHandlerSet;
  for (int i = 0; i < 8; ++i) s.Read[i] = g.Read[i];  // the cartridge, adapter off
  // Slots kept as sources of the mappings: the vector ROM over the
  // cartridge's first 256 bytes (8, 9), the frame buffers (15, 16), the
  // cartridge at 0x880000 (17) and its 1 MB banks at 0x900000 (18, 19 from
  // slots 0-7).
  s.Read[8] = {Main68kMarsVectorReadByte, Main68kMarsVectorReadWord, ReadKind::kMemory};
  s.Read[9] = {Main68kMarsBootReadByte, Main68kMarsBootReadWord, ReadKind::kMemory};
  s.Read[15] = {Main68kFb0ReadByte, Main68kFb0ReadWord, ReadKind::kMemory};
  s.Read[16] = {Main68kFb1ReadByte, Main68kFb1ReadWord, ReadKind::kMemory};
  s.Read[17] = g.Read[0];
  s.Read[18] = g.Read[1];
  s.Read[19] = g.Read[2];
  // 0xA00000-0xA7FFFF: the Genesis I/O and the adapter's registers.
  s.Read[20] = {Main68kMarsIoReadByte, Main68kMarsIoReadWord, ReadKind::kSideEffects};
  s.Read[24] = g.Read[24];                              // the VDP ports
  for (int i = 28; i < 32; ++i) s.Read[i] = g.Read[i];  // work RAM
  for (int i = 0; i < 4; ++i) {
    s.WriteByte[i] = g.WriteByte[i];
    s.WriteWord[i] = g.WriteWord[i];
  }
  // Entries 7 and 8 are the two sources for live write slot 8, one for each frame buffer.
  s.WriteByte[7] = Main68kFb0WriteByte;
  s.WriteWord[7] = Main68kFb0WriteWord;
  s.WriteByte[8] = Main68kFb1WriteByte;
  s.WriteWord[8] = Main68kFb1WriteWord;
  s.WriteByte[10] = Main68kMarsIoWriteByte;
  s.WriteWord[10] = Main68kMarsIoWriteWord;
  s.WriteByte[12] = g.WriteByte[12];
  s.WriteWord[12] = g.WriteWord[12];
  for (int i = 14; i < 16; ++i) {
    s.WriteByte[i] = g.WriteByte[i];
    s.WriteWord[i] = g.WriteWord[i];
  }
  for (int i = 0; i < 16; ++i) s.PatchWriteByte[i] = nullptr;
  return s;
}

// HostOffset is chosen so that adding a 68000 address of the region gives its host byte. The
// subtraction may wrap, which the unsigned addition undoes.
FetchRegion Region(uint32_t first, uint32_t last, const uint8_t* host) {
  return {first, last, reinterpret_cast<uintptr_t>(host) - first};
}
constexpr FetchRegion kEnd = {0xFFFFFFFFu, 0xFFFFFFFFu, 0};

}  // namespace

const Main68kHandlerSet MarsHandlerSet = MakeMarsSet();

uint32_t Main68kMarsVectorReadByte(uint32_t a) { return VectorByte(a); }
uint32_t Main68kMarsVectorReadWord(uint32_t a) { return VectorWord(a); }
uint32_t Main68kMarsBootReadByte(uint32_t a) {
  a &= 0xFFFFFF;
  return a < 0x100 ? VectorByte(a) : RomByte(a);
}
uint32_t Main68kMarsBootReadWord(uint32_t a) {
  a &= 0xFFFFFF;
  return a < 0x100 ? VectorWord(a) : RomWord(a);
}
uint32_t Main68kFb0ReadByte(uint32_t a) { return FbByte<0>(a); }
uint32_t Main68kFb0ReadWord(uint32_t a) { return FbWord<0>(a); }
void Main68kFb0WriteByte(uint32_t a, uint32_t d) { FbWriteByte<0>(a, d); }
void Main68kFb0WriteWord(uint32_t a, uint32_t d) { FbWriteWord<0>(a, d); }
uint32_t Main68kFb1ReadByte(uint32_t a) { return FbByte<1>(a); }
uint32_t Main68kFb1ReadWord(uint32_t a) { return FbWord<1>(a); }
void Main68kFb1WriteByte(uint32_t a, uint32_t d) { FbWriteByte<1>(a, d); }
void Main68kFb1WriteWord(uint32_t a, uint32_t d) { FbWriteWord<1>(a, d); }
uint32_t Main68kMarsIoReadByte(uint32_t a) { return IoRead<false, false>(a); }
uint32_t Main68kMarsIoReadWord(uint32_t a) { return IoRead<true, false>(a); }
void Main68kMarsIoWriteByte(uint32_t a, uint32_t d) { IoWrite<false>(a, d); }
void Main68kMarsIoWriteWord(uint32_t a, uint32_t d) { IoWrite<true>(a, d); }

uint32_t Main68kMarsPeekIo(uint32_t address, bool word) {
  return word ? IoRead<true, true>(address) : IoRead<false, true>(address);
}
uint32_t Main68kMarsPeekWord(uint32_t address) { return Main68kPeekWord(address); }

// Rewrites the list for one of three layouts: adapter off, adapter on with RV, and adapter on with
// the cartridge windows. An entry with nothing to cover becomes {1, 0, 0}, whose first address
// lies past its last, so it matches nothing and the later entries keep their index.
void Update32xFetchRegions() {
  const MarsRegisterRecord& r = MarsRegisters;
  FetchRegion* f = Main68kFetchList;
  const uint8_t* vectors = MarsBootRoms.Vector;
  if (r.Aden == 0) {
    f[0] = RomSize ? Region(0, RomSize - 1, RomBuffer) : FetchRegion{1, 0, 0};
    f[1] = Region(0xFF0000, 0xFFFFFF, Main68kRam);
    f[2] = Region(0xF00000, 0xF0FFFF, Main68kRam);
    f[3] = Region(0xEF0000, 0xEFFFFF, Main68kRam);
    f[4] = kEnd;
    Main68kBusMap.MapRead(0, MarsHandlerSet.Read[0]);
  } else if (r.Rv == 1) {
    // The offset is RomBuffer itself, because here an address equals its cartridge offset although
    // the region starts at 0x100.
    f[0] = RomSize > 0x100 ? FetchRegion{0x100, RomSize - 1, reinterpret_cast<uintptr_t>(RomBuffer)}
                           : FetchRegion{1, 0, 0};
    f[1] = Region(0xFF0000, 0xFFFFFF, Main68kRam);
    f[2] = Region(0x000000, 0x0000FF, vectors);
    f[3] = Region(0xF00000, 0xF0FFFF, Main68kRam);
    f[4] = Region(0xEF0000, 0xEFFFFF, Main68kRam);
    f[5] = kEnd;
    Main68kBusMap.MapRead(0, MarsHandlerSet.Read[9]);
  } else {
    f[0] = Region(0x880000, 0x8FFFFF, RomBuffer);
    // This has to stay entry 1, which Map32xRomBank changes by index.
    f[1] = Region(0x900000, 0x9FFFFF, RomBuffer + 0x100000u * (r.RomBank & 3));
    f[2] = Region(0xFF0000, 0xFFFFFF, Main68kRam);
    f[3] = Region(0x000000, 0x0000FF, vectors);
    f[4] = Region(0xEF0000, 0xEFFFFF, Main68kRam);
    f[5] = Region(0xF00000, 0xF0FFFF, Main68kRam);
    // The cartridge's start-up block, which the 68000 is still running when it
    // enables the adapter and before it jumps into 0x880000: a slice that ends
    // between the two resumes there instead of faulting. Data reads of it give
    // the vector ROM as before.
    f[6] = RomSize > 0x3F0 ? Region(0x3F0, RomSize < 0x800 ? RomSize - 1 : 0x7FF, RomBuffer + 0x3F0)
                           : FetchRegion{1, 0, 0};
    f[7] = kEnd;
    Main68kBusMap.MapRead(0, MarsHandlerSet.Read[8]);
    Map32xRomBank();
  }
}

void Map32xRomBank() {
  const MarsRegisterRecord& r = MarsRegisters;
  // In the other layouts entry 1 of the fetch list is work RAM, and a new offset would send those
  // fetches into the cartridge. The bank waits in RomBank until Update32xFetchRegions builds the
  // window layout.
  if (r.Aden != 1 || r.Rv != 0) return;
  const uint32_t b = r.RomBank & 3;
  // Bank 2 puts 0x900000 at cartridge offset 0x200000, and its two 512 KB halves come from read
  // entries 4 and 5.
  Main68kFetchList[1].HostOffset = reinterpret_cast<uintptr_t>(RomBuffer + b * 0x100000) - 0x900000;
  Main68kBusMap.MapRead(18, MarsHandlerSet.Read[2 * b]);
  Main68kBusMap.MapRead(19, MarsHandlerSet.Read[2 * b + 1]);
}

void Update32xMain68kFrameBufferSlots(bool sh2Owns, bool fs) {
  if (sh2Owns) {
    Main68kBusMap.MapRead(16, MarsHandlerSet.Read[12]);
    Main68kBusMap.WriteByte[8] = MarsHandlerSet.WriteByte[6];
    Main68kBusMap.WriteWord[8] = MarsHandlerSet.WriteWord[6];
  } else {
    // The 68000 gets the buffer that is not on display: buffer 0 while FS is 1, buffer 1 while it
    // is 0.
    const int rs = fs ? 15 : 16, ws = fs ? 7 : 8;
    Main68kBusMap.MapRead(16, MarsHandlerSet.Read[rs]);
    Main68kBusMap.WriteByte[8] = MarsHandlerSet.WriteByte[ws];
    Main68kBusMap.WriteWord[8] = MarsHandlerSet.WriteWord[ws];
  }
  // The patch table keeps the frame-buffer-1 writer in slot 8.
  Main68kBusMap.PatchWriteByte[8] = MarsHandlerSet.WriteByte[8];
}
