/*
 * Gives the main 68000 its view of the address space while a CD is in use. MakeCdSet builds a
 * table of handlers by address range, and each handler turns the address into an offset in the
 * BIOS, PRG-RAM, word RAM or RAM cartridge, or into a gate array register. What a range shows
 * depends on state shared with the sub 68000, chiefly WordRamMode, PrgRamBank and the run state,
 * which the gate registers change. Instruction fetches go through separate regions, so changes to
 * the mapping must refresh those too; ResetMain68kCd sets them up.
 */
#include "segacd/cd_main_map.h"

#include "core/cpu_install.h"
#include "core/main_bus.h"
#include "core/memory.h"
#include "core/system.h"
#include "cpu/m68k/m68k.h"
#include "cpu/z80/z80.h"
#include "segacd/cd_memory.h"
#include "segacd/cdc.h"
#include "segacd/segacd.h"
#include "segacd/sub68k.h"

bool MainFetchListHasCdLayout;

namespace {

constexpr uint32_t kImageMask = kWordRam2MSize - 1;
constexpr uint32_t kBankMask = kWordRam1MSize - 1;

// Run state bit 0 releases the sub 68000 from reset and bit 1 requests its bus. The value 1 means
// it is running on its own bus, the one case in which the main CPU cannot reach PRG-RAM.
bool PrgRamReachable() { return SystemFlags.SubCpuRunState != 1; }
// PrgRamBank is a byte offset, not a bank number: with bank 2 (0x40000), address 0x20010 is
// PRG-RAM offset 0x40010.
uint32_t PrgRamOffset(uint32_t a) { return (a - 0x20000 + (PrgRamBank & 0x60000u)) & (kPrgRamSize - 1); }

// Word RAM as the main CPU sees it: the storage and the byte offset of
// address a, or null for an address that maps nothing.
uint8_t* MainWordRam(uint32_t a, uint32_t& offset) {
  if (a >= 0x240000) return nullptr;
  // Modes 0 and 1 are the single 256 KB image; modes 2 and 3 split it into two 128 KB banks, with
  // bank 0 on the main side in mode 2 and bank 1 in mode 3. Callers must pick the matching mask.
  if (WordRamMode < 2) {
    offset = a - 0x200000;
    return WordRam.Image2M;
  }
  uint8_t* bank = WordRam.Bank[WordRamMode == 2 ? 0 : 1];
  if (a < 0x220000) {
    offset = a - 0x200000;
  } else {
    // The cell-image view: the whole bank word the table names, its high
    // byte at an even address and its low byte at an odd one.
    offset = static_cast<uint32_t>(CellImageAddressTable[((a - 0x220000) >> 1) & 0xFFFF]) * 2 + (a & 1);
  }
  return bank;
}

// ---- The memory-mode register -----------------------------------------------
void MainMemoryModeWrite(uint32_t value) {
  // Bits 6 and 7 choose the bank: a value of 0xC2 gives bank 3, offset 0x60000, with bit 1 set as
  // well.
  PrgRamBank = ((value >> 6) & 3) * 0x20000u;
  const bool dmna = value & 2;
  // With the single image, writing 1 hands word RAM over by entering mode 1; writing 0 changes
  // nothing. The fetch regions follow the mode and are refreshed with it.
  if (WordRamMode < 2) {
    if (dmna) {
      WordRamMode = 1;
      UpdateWordRamFetchRegions();
    }
  } else if (!dmna) {
    // With split banks, writing 0 only sets a bit that reads back; the banks are not exchanged
    // here. Both modes' bits are set, so the main CPU reads the same answer whichever bank it has.
    CdGateMainRegs.ModeBits[2] |= 2;
    CdGateMainRegs.ModeBits[3] |= 2;
  }
  UpdatePrgRamBankFetchRegion();
}

uint32_t MemoryModeByte() { return ((PrgRamBank >> 17) & 3) << 6 | CdGateMainRegs.ModeBits[WordRamMode & 3]; }

void RunStateWrite(uint32_t value) {
  // Reset happens only when bit 0 goes from 0 to 1, so the old state must be tested before it is
  // replaced. Writing 1 again leaves a running sub 68000 alone.
  if ((value & 1) && !(SystemFlags.SubCpuRunState & 1)) Sub68kReset();
  SystemFlags.SubCpuRunState = static_cast<int>(value & 3);
}

void Ifl2Write(uint32_t value) {
  // The request is dropped, not remembered, while the sub 68000's level 2 interrupt is masked.
  if ((value & 1) && (CdGateSubRegs.InterruptMask & 0x04)) Sub68kSetIrq(2, -1);
}

// The buffer holds each 16-bit word in host order with the low byte first, so a single byte is
// found at the address with bit 0 flipped.
uint32_t BiosByte(uint32_t a) { return RomBuffer[a ^ 1]; }

uint32_t GateReadByte(uint32_t r) {
  r &= 0x3F;
  if (r >= 0x10 && r <= 0x1F) {
    const uint16_t w = CdGateMainRegs.Command[(r >> 1) & 7];
    return (r & 1) ? (w & 0xFF) : (w >> 8);
  }
  if (r >= 0x20 && r <= 0x2F) {
    const uint16_t w = CdGateMainRegs.Status[(r >> 1) & 7];
    return (r & 1) ? (w & 0xFF) : (w >> 8);
  }
  switch (r) {
    case 0x00: return (CdGateSubRegs.InterruptMask & 0x04) ? 0x80 : 0;
    case 0x01: return SystemFlags.SubCpuRunState & 3;
    case 0x02: return CdGateMainRegs.WriteProtect;
    case 0x03: return MemoryModeByte();
    case 0x04: return CdcGate.Mode;
    // Registers 6 and 7 are the low word of the 68000's level 4 interrupt vector at 0x70. They
    // live in the BIOS image itself, so the CPU picks up a written value when it reads the vector.
    case 0x06: return BiosByte(0x72);
    case 0x07: return BiosByte(0x73);
    case 0x0C: return (CdGateMainRegs.Stopwatch >> 24) & 0xFF;
    case 0x0D: return (CdGateMainRegs.Stopwatch >> 16) & 0xFF;
    case 0x0E: return CdGateMainRegs.MainFlags;
    case 0x0F: return CdGateMainRegs.SubFlags;
    default: return 0;
  }
}

uint32_t GateReadWord(uint32_t r) {
  r &= 0x3E;
  if (r >= 0x10 && r <= 0x1E) return CdGateMainRegs.Command[(r >> 1) & 7];
  if (r >= 0x20 && r <= 0x2E) return CdGateMainRegs.Status[(r >> 1) & 7];
  switch (r) {
    case 0x00: return GateReadByte(0) << 8 | (SystemFlags.SubCpuRunState & 3);
    case 0x02: return static_cast<uint32_t>(CdGateMainRegs.WriteProtect) << 8 | MemoryModeByte();
    case 0x04: return static_cast<uint32_t>(CdcGate.Mode) << 8;
    case 0x06: return BiosByte(0x72) << 8 | BiosByte(0x73);
    // Reading the host data is done only by word; a byte read of this register gives 0 and takes
    // nothing from the CDC. Main68kCdPeekIo avoids this case for the same reason.
    case 0x08: return CdcReadHostDataMain() & 0xFFFF;
    case 0x0C: return (CdGateMainRegs.Stopwatch >> 16) & 0xFFFF;
    case 0x0E: return static_cast<uint32_t>(CdGateMainRegs.MainFlags) << 8 | CdGateMainRegs.SubFlags;
    default: return 0;
  }
}

void GateWriteByte(uint32_t r, uint32_t v) {
  r &= 0x3F;
  v &= 0xFF;
  if (r >= 0x10 && r <= 0x1F) {
    uint16_t& w = CdGateMainRegs.Command[(r >> 1) & 7];
    w = static_cast<uint16_t>((r & 1) ? ((w & 0xFF00) | v) : ((w & 0x00FF) | v << 8));
    return;
  }
  switch (r) {
    case 0x00: Ifl2Write(v); break;
    case 0x01: RunStateWrite(v); break;
    case 0x02: CdGateMainRegs.WriteProtect = static_cast<uint8_t>(v); break;
    case 0x03: MainMemoryModeWrite(v); break;
    case 0x06: RomBuffer[0x72 ^ 1] = static_cast<uint8_t>(v); break;
    case 0x07: RomBuffer[0x73 ^ 1] = static_cast<uint8_t>(v); break;
    case 0x0E: CdGateMainRegs.MainFlags = static_cast<uint8_t>(v); break;
    // A byte written to the sub CPU's half lands in the main flags, rotated left by one: 0x81 is
    // stored as 0x03.
    case 0x0F: CdGateMainRegs.MainFlags = static_cast<uint8_t>((v << 1) | (v >> 7)); break;
    default: break;
  }
}

void GateWriteWord(uint32_t r, uint32_t v) {
  r &= 0x3E;
  v &= 0xFFFF;
  if (r >= 0x10 && r <= 0x1E) {
    CdGateMainRegs.Command[(r >> 1) & 7] = static_cast<uint16_t>(v);
    return;
  }
  switch (r) {
    case 0x00:
      // The run state comes first, so a word that both releases the sub 68000 and requests the
      // interrupt resets it before the interrupt is raised.
      RunStateWrite(v & 0xFF);
      Ifl2Write(v >> 8);
      break;
    case 0x02:
      CdGateMainRegs.WriteProtect = static_cast<uint8_t>(v >> 8);
      MainMemoryModeWrite(v & 0xFF);
      break;
    case 0x06:
      RomBuffer[0x72 ^ 1] = static_cast<uint8_t>(v >> 8);
      RomBuffer[0x73 ^ 1] = static_cast<uint8_t>(v);
      break;
    case 0x0E: CdGateMainRegs.MainFlags = static_cast<uint8_t>(v >> 8); break;
    default: break;
  }
}

// The Z80 bus-request status, with the old state kept for 32 cycles.
uint32_t CdBusStatus() {
  if (SystemFlags.Z80State & 2) return 0x81;
  // The unsigned difference stays right when the cycle counter wraps around.
  const uint32_t since = M68kReadOdometer() - static_cast<uint32_t>(LineTiming.BusRequestCycle);
  return since <= 32 ? (0x80u | MainBusLatches.BusRequestLatch) : 0x80u;
}

bool GenesisIoAddress(uint32_t a) { return a <= 0xA0FFFF || (a >= 0xA10000 && a <= 0xA1000D); }

}  // namespace

// ---- Handlers -------------------------------------------------------------------
uint32_t Main68kCdBiosReadByte(uint32_t a) { return a < 0x20000 ? RomBuffer[a ^ 1] : Main68kPrgRamReadByte(a); }
uint32_t Main68kCdBiosReadWord(uint32_t a) {
  a &= ~1u;
  return a < 0x20000 ? HostWord(RomBuffer, 0x1FFFF, a) : Main68kPrgRamReadWord(a);
}
uint32_t Main68kPrgRamReadByte(uint32_t a) {
  if (a < 0x20000 || a >= 0x40000 || !PrgRamReachable()) return 0;
  return PrgRam[PrgRamOffset(a) ^ 1];
}
uint32_t Main68kPrgRamReadWord(uint32_t a) {
  if (a < 0x20000 || a >= 0x40000 || !PrgRamReachable()) return 0;
  return HostWord(PrgRam, kPrgRamSize - 1, PrgRamOffset(a));
}
void Main68kPrgRamWriteByte(uint32_t a, uint32_t v) {
  // Addresses below 0x20000 are the BIOS and reach this handler for writes, which are dropped
  // here.
  if (a < 0x20000 || a >= 0x40000 || !PrgRamReachable()) return;
  PrgRam[PrgRamOffset(a) ^ 1] = static_cast<uint8_t>(v);
}
void Main68kPrgRamWriteWord(uint32_t a, uint32_t v) {
  if (a < 0x20000 || a >= 0x40000 || !PrgRamReachable()) return;
  HostPutWord(PrgRam, kPrgRamSize - 1, PrgRamOffset(a), v);
}

uint32_t Main68kWordRamReadByte(uint32_t a) {
  uint32_t o = 0;
  const uint8_t* m = MainWordRam(a, o);
  return m ? HostByte(m, WordRamMode < 2 ? kImageMask : kBankMask, o) : 0;
}
uint32_t Main68kWordRamReadWord(uint32_t a) {
  uint32_t o = 0;
  const uint8_t* m = MainWordRam(a & ~1u, o);
  return m ? HostWord(m, WordRamMode < 2 ? kImageMask : kBankMask, o) : 0;
}
void Main68kWordRamWriteByte(uint32_t a, uint32_t v) {
  uint32_t o = 0;
  uint8_t* m = MainWordRam(a, o);
  if (m) HostPutByte(m, WordRamMode < 2 ? kImageMask : kBankMask, o, v);
}
void Main68kWordRamWriteWord(uint32_t a, uint32_t v) {
  uint32_t o = 0;
  uint8_t* m = MainWordRam(a & ~1u, o);
  if (m) HostPutWord(m, WordRamMode < 2 ? kImageMask : kBankMask, o, v);
}

uint32_t Main68kRamCartSizeReadByte(uint32_t a) { return a == 0x400001 ? BackupRam.CartSizeCode : 0; }
uint32_t Main68kRamCartSizeReadWord(uint32_t a) { return (a & ~1u) == 0x400000 ? BackupRam.CartSizeCode : 0; }

uint32_t Main68kRamCartReadByte(uint32_t a) {
  if (a >= 0x620000 || !(BackupRam.CartEnable & 0x100)) return 0;
  // Each cartridge byte fills a whole 16-bit word of address space: 0x600001 is byte 0 and
  // 0x600003 is byte 1, and the even address before each gives the same byte.
  return BackupRam.Cart[(a & 0x1FFFF) >> 1];
}
uint32_t Main68kRamCartReadWord(uint32_t a) {
  if (a >= 0x620000 || !(BackupRam.CartEnable & 0x100)) return 0;
  const uint32_t k = (a & 0x1FFFF) >> 1;
  return static_cast<uint32_t>(BackupRam.Cart[k + 1]) << 8 | BackupRam.Cart[k];
}
void Main68kRamCartWriteByte(uint32_t a, uint32_t v) {
  // Writing needs both bit 8 and a register value of exactly 1; reading needs bit 8 only.
  if (a >= 0x620000 || BackupRam.CartEnable != 0x101) return;
  BackupRam.Cart[(a & 0x1FFFF) >> 1] = static_cast<uint8_t>(v);
}
void Main68kRamCartWriteWord(uint32_t a, uint32_t v) {
  if (a >= 0x620000 || BackupRam.CartEnable != 0x101) return;
  const uint32_t k = (a & 0x1FFFF) >> 1;
  BackupRam.Cart[k] = static_cast<uint8_t>(v);
  BackupRam.Cart[k + 1] = static_cast<uint8_t>(v >> 8);
}

uint32_t Main68kRamCartEnableReadByte(uint32_t a) { return a == 0x7FFFFF ? (BackupRam.CartEnable & 0xFF) : 0; }
uint32_t Main68kRamCartEnableReadWord(uint32_t a) {
  return (a & ~1u) == 0x7FFFFE ? (BackupRam.CartEnable & 0xFF) : 0;
}
void Main68kRamCartEnableWriteByte(uint32_t a, uint32_t v) {
  // Bit 8 is kept, so the program can change only the low eight bits that it can also read back.
  if (a == 0x7FFFFF) BackupRam.CartEnable = static_cast<uint16_t>((BackupRam.CartEnable & 0x100) | (v & 0xFF));
}
void Main68kRamCartEnableWriteWord(uint32_t a, uint32_t v) {
  if ((a & ~1u) == 0x7FFFFE) BackupRam.CartEnable = static_cast<uint16_t>((BackupRam.CartEnable & 0x100) | (v & 0xFF));
}

uint32_t Main68kCdIoReadByte(uint32_t a) {
  if (a >= 0xA12000 && a <= 0xA1202F) return GateReadByte(a);
  if (a == 0xA11100) return CdBusStatus();
  if (a == 0xA10006 || a == 0xA10007) return 0;
  if (GenesisIoAddress(a)) return Main68kIoReadByte(a) & 0xFF;
  return 0;
}
uint32_t Main68kCdIoReadWord(uint32_t a) {
  a &= ~1u;
  if (a >= 0xA12000 && a <= 0xA1202F) return GateReadWord(a);
  if (a == 0xA11100) {
    // The low byte alternates between two complementary values on successive word reads, so it is
    // state that changes by reading.
    MainBusLatches.BusReadToggle ^= 0xFF;
    return CdBusStatus() << 8 | MainBusLatches.BusReadToggle;
  }
  if (a == 0xA10006) return 0;
  if (GenesisIoAddress(a)) return Main68kIoReadWord(a) & 0xFFFF;
  return 0;
}
// Reads as the handlers do but changes nothing: host data is peeked instead of taken, and the
// toggled low byte of 0xA11100 is computed without being stored.
uint32_t Main68kCdPeekIo(uint32_t a, bool word) {
  a &= 0xFFFFFF;
  if (word) a &= ~1u;
  if (a >= 0xA12000 && a <= 0xA1202F) {
    if (!word) return GateReadByte(a);
    if ((a & 0x3E) == 0x08) return CdcPeekHostData(2) & 0xFFFF;
    return GateReadWord(a);
  }
  if (a == 0xA11100) return word ? CdBusStatus() << 8 | (MainBusLatches.BusReadToggle ^ 0xFFu) : CdBusStatus();
  if (a == 0xA10006 || a == 0xA10007) return 0;
  if (GenesisIoAddress(a)) return Main68kGenesisIoPeek(a, word) & (word ? 0xFFFF : 0xFF);
  return 0;
}
void Main68kCdIoWriteByte(uint32_t a, uint32_t v) {
  if (a >= 0xA12000 && a <= 0xA1202F) return GateWriteByte(a, v);
  // Besides the Genesis I/O range, only the Z80 bus request and reset registers are passed on;
  // other addresses in this range ignore writes.
  if (GenesisIoAddress(a) || a == 0xA11100 || a == 0xA11200) Main68kIoWriteByte(a, v);
}
void Main68kCdIoWriteWord(uint32_t a, uint32_t v) {
  a &= ~1u;
  if (a >= 0xA12000 && a <= 0xA1202F) return GateWriteWord(a, v);
  if (GenesisIoAddress(a) || a == 0xA11100 || a == 0xA11200) Main68kIoWriteWord(a, v);
}

// ---- The set ---------------------------------------------------------------------
namespace {
// Reads are split into 32 slots of 512 KB and writes into 16 slots of 1 MB, so 0xA00000 is read
// slot 0x14 but write slot 0xA. A slot is wider than most of its devices, and the handlers check
// the exact limits themselves.
constexpr Main68kHandlerSet MakeCdSet() {
  Main68kHandlerSet s{};
  for (int i = 0; i < 32; ++i) s.Read[i] = kMain68kUnmappedSlot;
  for (int i = 0; i < 16; ++i) s.WriteByte[i] = s.WriteWord[i] = Main68kWriteIgnore;
  // 0x000000: the BIOS, then the PRG-RAM window (as the gate allows it).
  s.Read[0x00] = {Main68kCdBiosReadByte, Main68kCdBiosReadWord, ReadKind::kMemory};
  s.WriteByte[0x0] = Main68kPrgRamWriteByte;
  s.WriteWord[0x0] = Main68kPrgRamWriteWord;
  s.Read[0x04] = {Main68kWordRamReadByte, Main68kWordRamReadWord,
                  ReadKind::kMemory};  // 0x200000: word RAM
  s.WriteByte[0x2] = Main68kWordRamWriteByte;
  s.WriteWord[0x2] = Main68kWordRamWriteWord;
  // 0x400000: the RAM cartridge's size code; 0x600000: its memory.
  s.Read[0x08] = {Main68kRamCartSizeReadByte, Main68kRamCartSizeReadWord, ReadKind::kMemory};
  s.Read[0x0C] = {Main68kRamCartReadByte, Main68kRamCartReadWord, ReadKind::kMemory};
  s.WriteByte[0x6] = Main68kRamCartWriteByte;
  s.WriteWord[0x6] = Main68kRamCartWriteWord;
  // 0x780000: the RAM cartridge's write-enable register.
  s.Read[0x0F] = {Main68kRamCartEnableReadByte, Main68kRamCartEnableReadWord, ReadKind::kMemory};
  s.WriteByte[0x7] = Main68kRamCartEnableWriteByte;
  s.WriteWord[0x7] = Main68kRamCartEnableWriteWord;
  // 0xA00000: the Genesis I/O and the gate array's registers.
  s.Read[0x14] = {Main68kCdIoReadByte, Main68kCdIoReadWord, ReadKind::kSideEffects};
  s.WriteByte[0xA] = Main68kCdIoWriteByte;
  s.WriteWord[0xA] = Main68kCdIoWriteWord;
  s.Read[0x18] = {Main68kVdpReadByte, Main68kVdpReadWord, ReadKind::kVdpPorts};  // 0xC00000
  s.WriteByte[0xC] = Main68kVdpWriteByte;
  s.WriteWord[0xC] = Main68kVdpWriteWord;
  for (int i = 0x1C; i < 0x20; ++i)  // 0xE00000-0xFFFFFF: work RAM
    s.Read[i] = {Main68kRamReadByte, Main68kRamReadWord, ReadKind::kMemory};
  for (int i = 0xE; i < 0x10; ++i) {
    s.WriteByte[i] = Main68kRamWriteByte;
    s.WriteWord[i] = Main68kRamWriteWord;
  }
  return s;
}
}  // namespace

constinit const Main68kHandlerSet CdHandlerSet = MakeCdSet();

void ResetMain68kCd() {
  MainFetchListHasCdLayout = true;
  ResetMain68k(2);
  auto region = [](uint32_t first, uint32_t last, const uint8_t* buffer) {
    // The base is stored less the first address, so base plus a 68000 address gives the host
    // address directly: 0xF00010 leads to Main68kRam + 0x10.
    return FetchRegion{first, last, reinterpret_cast<uintptr_t>(buffer) - first};
  };
  // Entry 0 (the BIOS) and entry 1 (work RAM) are the core's; the rest is the CD layout.
  PrgRamBank = 0;
  UpdateWordRamFetchRegions();
  UpdatePrgRamBankFetchRegion();
  Main68kFetchList[4] = region(0xF00000, 0xF0FFFF, Main68kRam);
  Main68kFetchList[5] = region(0xEF0000, 0xEFFFFF, Main68kRam);
  // Ends the list: no 24-bit address can reach this range.
  Main68kFetchList[6] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0};
}
