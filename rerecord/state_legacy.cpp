// Importing state blocks of the versions 0 to 6.
//
// The head of the block (up to FrameCount at 140,408) has kept its places
// since the first version; what differs between the old versions is where
// the VDP command words, the Z80's bus bits and bank and the PSG registers
// were kept. Version 6 also wrote a record extension at 140,412; its fields
// all have a place in today's block, so it is imported by laying those
// fields over a block of the running machine and importing that, which
// masks them the same way as any other state.
#include "rerecord/state_legacy.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/outside_writes.h"
#include "core/state_layout.h"
#include "core/memory.h"
#include "core/system.h"
#include "core/z80_map.h"
#include "cpu/m68k/m68k.h"
#include "cpu/z80/z80.h"
#include "host/main_loop.h"
#include "host/update.h"
#include "rerecord/state_block.h"
#include "sound/psg.h"
#include "sound/ym2612.h"
#include "video/vdp/vdp.h"

namespace sl = state_layout;

namespace {

constexpr size_t kHeadSize = 148352;        // versions 0 to 5
constexpr size_t kVersion6Size = 142440;
constexpr size_t kVersion6Extension = 140412;

// Places of the old versions' own fields.
constexpr size_t kOldVdpCommandBlock = 48;  // versions 2 and 3: 7 words
constexpr size_t kOldZ80BusReq = 1088;      // versions 2 and 3
constexpr size_t kOldZ80Reset = 1092;
constexpr size_t kOldZ80Bank = 1096;
constexpr size_t kOldPsgRegisters = 140472;  // versions 2 and 3: 8 x 32-bit
constexpr size_t kZ80InterruptMode = 1079;   // version 4
constexpr size_t kZ80Iff = 1078;

uint32_t Le16(const uint8_t* b, size_t at) { return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8; }
uint32_t Le32(const uint8_t* b, size_t at) { return Le16(b, at) | Le16(b, at + 2) << 16; }
void Put32(uint8_t* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Memories held as host-order words, stored in the emulated byte order.
void RestorePsg(const uint8_t* b, size_t at, size_t width) {
  for (int i = 0; i < 8; ++i) {
    const uint32_t v = width == 4 ? Le32(b, at + 4 * i) : Le16(b, at + 2 * i);
    PsgSavedRegs[i] = static_cast<int32_t>(v & 0x3FF);
  }
  PsgRestoreRegs();
}

// The head of the block, in every version: memories, the version's own
// VDP, Z80 and PSG fields, the Z80 registers, the VDP registers and, last
// (the VDP's register writes raise or drop its interrupt request), the 68000.
void ImportHead(const uint8_t* b, int version) {
  // Colour words zero-extended from their low bytes; the scroll words.
  VdpColorScrollBlock colours = CramVsram;
  for (int i = 0; i < 64; ++i) colours.Cram[i] = b[sl::kCramBytes + i];
  for (int i = 0; i < 64; ++i) colours.Reserved1[i] = b[sl::kCramBytes + 64 + i];
  for (int i = 0; i < 40; ++i) colours.Vsram[i] = static_cast<uint16_t>(Le16(b, sl::kVsram + 2 * i));
  WriteMachineMemory(&CramVsram, 0, &colours, sizeof colours);
  Vdp.CramDirty = 1;
  WriteMachineMemory(Z80Ram, 0, b + sl::kZ80Ram, kZ80RamSize);
  // Work RAM and VRAM lie in the block in the console's byte order.
  WriteMachineMemory(Main68kRam, 0, b + sl::kMain68kRam, kMain68kRamSize, 1);
  WriteMachineMemory(Vram, 0, b + sl::kVram, kVramSize, 1);
  Ym2612RestoreRegs(b + sl::kYm2612Registers);

  Z80Context& z = MainZ80;
  int z80State = SystemFlags.Z80State;
  if (version == 2 || version == 3) {
    // The command words as they lay in the VDP record then.
    const uint8_t* c = b + kOldVdpCommandBlock;
    Vdp.Flag = Le32(c, 0) & 1;
    Vdp.Data = Le32(c, 4);
    Vdp.Write = Le32(c, 8);
    Vdp.Access = Le32(c, 12) & 0xFF;
    Vdp.Address = Le32(c, 16) & 0xFFFF;
    Vdp.DMA_Mode = Le32(c, 20) & 0xC0;
    Vdp.DMA = Le32(c, 24) & 0xFF;
    z80State &= ~6;
    z80State |= (b[kOldZ80BusReq] & 1) << 1 | (b[kOldZ80Reset] & 1) << 2;
    Z80BankBase = Le32(b, kOldZ80Bank) & 0xFF8000u;
    RestorePsg(b, kOldPsgRegisters, 4);
  } else if (version != 1) {
    z80State &= ~6;
    uint8_t iff;
    if (version == 4) {
      z.IM = std::min<uint8_t>(b[kZ80InterruptMode], 2);
      iff = b[sl::kZ80Bus] & 1;
      z80State |= (b[sl::kZ80Bus + 1] & 1) << 1;
    } else {
      z.IM = 1;
      iff = b[kZ80Iff] & 1;
      z80State |= (~b[sl::kZ80Bus + 1] & 1) << 1 | (~b[sl::kZ80Bus] & 1) << 2;
    }
    z.IFF1 = z.IFF2 = iff ? kZ80LineIrq : 0;
    // The command as the control port had taken it. It is set, not written
    // to the port again: a saved DMA command would start its DMA over the
    // memories just loaded, and every register is written below anyway.
    Vdp.Write = Vdp.DMA_Mode = 0;
    Vdp.Data = Le32(b, sl::kVdpCommand);
    Vdp.Flag = b[sl::kVdpCommand + 4] & 1;
    Vdp.DMA = (b[sl::kVdpCommand + 5] & 1) ? 4 : 0;
    Vdp.Access = Le16(b, sl::kVdpCommand + 6) & 0xFF;
    Vdp.Address = Le16(b, sl::kVdpCommand + 8);
    Z80BankBase = Le32(b, sl::kZ80Bus + 4) & 0xFF8000u;
    if (version >= 4) RestorePsg(b, sl::kPsgRegisters, 2);
  }
  SystemFlags.Z80State = z80State & 7;

  const size_t r = sl::kZ80Registers;
  Z80SetAf(&z, Le16(b, r));
  z.FlagsXY = b[r + 2] & 0x28;
  z.BC = static_cast<uint16_t>(Le16(b, r + 4));
  z.DE = static_cast<uint16_t>(Le16(b, r + 8));
  z.HL = static_cast<uint16_t>(Le16(b, r + 12));
  z.IX = static_cast<uint16_t>(Le16(b, r + 16));
  z.IY = static_cast<uint16_t>(Le16(b, r + 20));
  Z80SetPc(&z, Le16(b, r + 24));
  z.SP = static_cast<uint16_t>(Le16(b, r + 28));
  Z80SetAf2(&z, Le16(b, r + 32));
  z.BC2 = static_cast<uint16_t>(Le16(b, r + 36));
  z.DE2 = static_cast<uint16_t>(Le16(b, r + 40));
  z.HL2 = static_cast<uint16_t>(Le16(b, r + 44));
  z.I = b[r + 48];

  FrameCount = Le32(b, sl::kFrameCount);

  // Twice, so that the tables of the early registers follow the width and
  // mode registers written after them.
  for (int pass = 0; pass < 2; ++pass)
    for (uint32_t reg = 0; reg < 24; ++reg) VdpSetRegister(reg, b[sl::kVdpRegisterBytes + reg]);

  M68kContext c;
  M68kGetState(&c);
  for (int i = 0; i < 8; ++i) c.D[i] = Le32(b, sl::kMain68kRegisters + 4 * i);
  for (int i = 0; i < 8; ++i) c.A[i] = Le32(b, sl::kMain68kRegisters + 32 + 4 * i);
  c.Pc = Le32(b, sl::kMain68kPc);
  c.Sr = static_cast<uint16_t>(Le16(b, sl::kMain68kSr) & 0xA71Fu);
  if (version == 0 || version >= 3)
    c.OtherSp = Le32(b, sl::kMain68kSr + ((c.Sr & 0x2000u) ? 2 : 6));
  c.XFlag = static_cast<uint8_t>((c.Sr >> 4) & 1);
  M68kSetState(&c);
}

// Where each word of the version 6 extension goes in today's block.
enum class To { Context, Sr, VdpReg, Skip, Port1, Port2, Block };
struct Run {
  To to;
  size_t at;     // offset in today's block, or the first VDP register index
  size_t words;  // 32-bit words read from the extension
};
// The VDP's register block: registers 0-23, the DMA length (24) and source (25).
constexpr size_t kDmaLength = 24;
constexpr size_t kPortWords = 17;

constexpr Run kVersion6Words[] = {
    {To::Context, sl::kMain68kContext, 21},  // D0-A7, other SP, PC, odometer, interrupt bytes
    {To::Sr, sl::kMain68kContextSr, 1},      // SR and a further context word
    {To::VdpReg, 10, 1},
    {To::VdpReg, 0, 3},
    {To::VdpReg, 2, 11},
    {To::VdpReg, 13, 3},
    {To::VdpReg, 16, 8},
    {To::VdpReg, kDmaLength, 2},  // DMA length and source
    {To::Port1, 0, 4},            // data latch, control, the two counters
    {To::Port2, 0, 4},
    {To::Skip, 0, 2},             // the CD add-on's word-RAM bits and a further word
    {To::Port1, 4, 13},           // pad type and buttons
    {To::Port2, 4, 13},
    {To::Block, sl::kVdpStatus + 20, 2},      // DMA bookkeeping
    {To::Block, sl::kVdpCommandBlock + 8, 1},  // the further command word
    {To::Block, sl::kVdpStatus + 8, 1},        // current line
    {To::Block, sl::kVdpStatus + 16, 1},       // visible lines, twice
    {To::Block, sl::kVdpStatus + 16, 1},
    {To::Block, sl::kSystemWords, 8},
    {To::Block, sl::kLineTiming, 6},
    {To::Block, sl::kVdpStatus, 2},            // status, interrupt-pending bits
    {To::Block, sl::kVdpCommandBlock + 8, 1},  // the further command word again
    {To::Block, sl::kVdpCommandBlock + 20, 2},  // DMA mode, DMA-pending word
    {To::Block, sl::kLagCount, 1},
    {To::Block, sl::kSpriteDirty, 1},
    {To::VdpReg, kDmaLength, 1},
    {To::VdpReg, 15, 1},
    {To::VdpReg, kDmaLength, 1},
};
constexpr size_t kVersion6WordCount = [] {
  size_t n = 0;
  for (const Run& r : kVersion6Words) n += r.words;
  return n;
}();
constexpr size_t kVersion6ColorBlock = kVersion6Extension + 4 * kVersion6WordCount;
constexpr size_t kVersion6HCounters = kVersion6ColorBlock + 512;
constexpr size_t kVersion6LastRegisters = kVersion6HCounters + 1024;  // 7 words from register 19
static_assert(kVersion6LastRegisters + 7 * 4 == kVersion6Size);

// The version 6 extension laid over a block of the running machine, which
// is then imported like any block of today.
void ImportVersion6Extension(const uint8_t* b) {
  std::vector<uint8_t> now(sl::kGenesisBlockSize);
  if (StateBuild(now.data(), now.size()) != now.size()) return;
  uint8_t* n = now.data();
  uint32_t regs[26];
  for (size_t i = 0; i < 26; ++i) regs[i] = Le32(n, sl::kVdpRegisterBlock + 4 * i);
  size_t from = kVersion6Extension;
  for (const Run& run : kVersion6Words) {
    for (size_t i = 0; i < run.words; ++i, from += 4) {
      const uint32_t w = Le32(b, from);
      switch (run.to) {
        case To::Context: Put32(n, run.at + 4 * i, w); break;
        case To::Sr: n[run.at] = static_cast<uint8_t>(w), n[run.at + 1] = static_cast<uint8_t>(w >> 8); break;
        case To::VdpReg: regs[run.at + i] = w; break;
        case To::Port1: Put32(n, sl::kControllerPorts + 4 * (run.at + i), w); break;
        case To::Port2: Put32(n, sl::kControllerPorts + 4 * (kPortWords + run.at + i), w); break;
        case To::Block: Put32(n, run.at + 4 * i, w); break;
        case To::Skip: break;
      }
    }
  }
  std::memcpy(n + sl::kColorScrollBlock, b + kVersion6ColorBlock, 512);
  std::memcpy(n + sl::kHCounterTable, b + kVersion6HCounters, 1024);
  for (size_t i = 0; i < 7; ++i) regs[19 + i] = Le32(b, kVersion6LastRegisters + 4 * i);
  for (size_t i = 0; i < 26; ++i) Put32(n, sl::kVdpRegisterBlock + 4 * i, regs[i]);
  StateImport(n, now.size());
}

}  // namespace

size_t LegacyStateSize(int version) {
  if (version < 0 || version > 6) return 0;
  return version == 6 ? kVersion6Size : kHeadSize;
}

const char* LegacyStateProblem(const uint8_t* block, size_t size) {
  const int version = StateBlockVersion(block, size);
  if (version != 6 || size < kVersion6Size) return nullptr;
  size_t from = kVersion6Extension;
  for (const Run& run : kVersion6Words) {
    if (run.to == To::Block && run.at == sl::kLineTiming)
      return LineTimingProblem(static_cast<int32_t>(Le32(block, from)), static_cast<int32_t>(Le32(block, from + 8)));
    from += 4 * run.words;
  }
  return nullptr;
}

size_t StateImportLegacy(const uint8_t* block, size_t size) {
  const int version = StateBlockVersion(block, size);
  const size_t used = LegacyStateSize(version);
  if (used == 0 || size < used) return 0;
  // The extension's line timing is checked before the head changes anything.
  if (const char* why = LegacyStateProblem(block, size)) {
    StateImportError = why;
    return 0;
  }
  MainLoop.SkipLagRingValid = false;
  ImportHead(block, version);
  if (version == 6) ImportVersion6Extension(block);
  return used;
}

size_t StateFileBlockBytes(size_t blockSize, int version) {
  if (version == 6) return blockSize + 4665;
  if (version == 7) return blockSize - 5;
  return blockSize;
}
