// The main 68000 bus: the current handler tables, the set switch, the
// accessors and the Genesis handler set.
#include "core/main_bus.h"

#include <algorithm>
#include <utility>

#include "core/controller.h"
#include "core/memory.h"
#include "core/services.h"
#include "core/system.h"
#include "core/tables.h"
#include "core/vdp_ports.h"
#include "core/z80_map.h"
#include "cpu/m68k/m68k.h"
#include "cpu/z80/z80.h"
#include "cpu/hooks.h"
#include "mars/mars.h"
#include "segacd/cd_main_map.h"
#include "segacd/segacd.h"
#include "sound/sound.h"
#include "video/vdp/vdp.h"

MainBusLatchRecord MainBusLatches;

namespace {
// The set that the last SelectMainMemoryMap installed.
uint8_t SelectedMainMemoryMap;
}  // namespace

// ---- Unmapped ----------------------------------------------------------------
uint32_t Main68kReadByteUnmapped(uint32_t) { return 0; }
uint32_t Main68kReadWordUnmapped(uint32_t) { return 0; }
void Main68kWriteIgnore(uint32_t, uint32_t) {}

namespace {

// ---- ROM banks ---------------------------------------------------------------
// A reader serves its 512 KB bank whatever window it is installed in. Word
// reads at odd addresses read the aligned word, so they stay in the buffer.
template <uint32_t Bank>
uint32_t Main68kRomReadByte(uint32_t address) {
  return RomBuffer[(Bank * 0x80000 + (address & 0x7FFFF)) ^ 1];
}
template <uint32_t Bank>
uint32_t Main68kRomReadWord(uint32_t address) {
  uint32_t o = Bank * 0x80000 + (address & 0x7FFFE);
  return static_cast<uint32_t>(RomBuffer[o + 1]) << 8 | RomBuffer[o];
}

template <size_t... Bank>
constexpr std::array<Main68kReadHandler, 16> RomByteReaders(std::index_sequence<Bank...>) {
  return {Main68kRomReadByte<Bank>...};
}

bool InSram(uint32_t address) {
  return address >= static_cast<uint32_t>(SramState.SramStart) && address <= static_cast<uint32_t>(SramState.SramEnd);
}
uint32_t SramOffset(uint32_t address) {
  return (address - static_cast<uint32_t>(SramState.SramStart)) & (kSramSize - 1);
}

uint32_t Main68kSramReadByte(uint32_t address) {
  if (SramState.SramEnabled == 1 && InSram(address)) return SramState.SramTiny == 1 ? 0 : Sram[SramOffset(address)];
  return Main68kRomReadByte<4>(address);
}
uint32_t Main68kSramReadWord(uint32_t address) {
  if (SramState.SramEnabled == 1 && InSram(address)) {
    if (SramState.SramTiny == 1) return 0;
    uint32_t o = SramOffset(address);
    return static_cast<uint32_t>(Sram[o]) << 8 | Sram[(o + 1) & (kSramSize - 1)];
  }
  return Main68kRomReadWord<4>(address);
}
void Main68kSramWriteByte(uint32_t address, uint32_t data) {
  if (SramState.SramEnabled == 1 && SramState.SramWritable == 1 && InSram(address))
    Sram[SramOffset(address)] = static_cast<uint8_t>(data);
}
void Main68kSramWriteWord(uint32_t address, uint32_t data) {
  if (SramState.SramEnabled == 1 && SramState.SramWritable == 1 && InSram(address)) {
    uint32_t o = SramOffset(address);
    Sram[o] = static_cast<uint8_t>(data >> 8);
    Sram[(o + 1) & (kSramSize - 1)] = static_cast<uint8_t>(data);
  }
}
void Main68kRomPatchWriteByte(uint32_t address, uint32_t data) {
  RomBuffer[(address & (kRomBufferSize - 1)) ^ 1] = static_cast<uint8_t>(data);
}
void Main68kSramPatchWriteByte(uint32_t address, uint32_t data) {
  if (address >= 0x280000 || SramState.SramEnabled == 0 || !InSram(address))
    Main68kRomPatchWriteByte(address, data);
  else
    Main68kSramWriteByte(address, data);
}

// ---- Z80 bus arbitration -----------------------------------------------------
void BusRequest(uint32_t request) {
  ClearControllerCounters();
  if (request) {
    uint32_t t = M68kReadOdometer();
    LineTiming.BusRequestCycle = static_cast<int32_t>(t);
    MainBusLatches.BusRequestLatch = (SystemFlags.Z80State & 2) ? 1 : 0;
    if (SystemFlags.Z80State & 2) {
      SystemFlags.Z80State &= ~2;
      Z80Exec(&MainZ80, Z80PointOfMain68kCycle(t));
    }
  } else if (!(SystemFlags.Z80State & 2)) {
    SystemFlags.Z80State |= 2;
    Z80SetOdometer(&MainZ80, Z80PointOfMain68kCycle(M68kReadOdometer()));
  }
}

void Z80ResetLine(uint32_t release) {
  if (release) {
    SystemFlags.Z80State &= ~4;
  } else {
    Z80Reset(&MainZ80);
    SystemFlags.Z80State |= 4;
    Ym2612Reset();
  }
}

uint32_t BusStatus() {
  if (SystemFlags.Z80State & 2) return 0x81;
  uint32_t since = M68kReadOdometer() - static_cast<uint32_t>(LineTiming.BusRequestCycle);
  return since <= 16 ? (0x80u | MainBusLatches.BusRequestLatch) : 0x80u;
}

void InstallBankWindow(uint32_t window, uint32_t value) {
  value &= 0x1F;
  MainBusLatches.GenesisBankRegisters[window] = static_cast<uint8_t>(value);
  Main68kBusMap.MapRead(window, GenesisHandlerSet.Read[value]);
}

void BankRegister(uint32_t address, uint32_t value) {
  uint32_t window = (address & 0xF) >> 1;
  if (window == 0) return;
  InstallBankWindow(window, value);
}

void SramControl(uint32_t data) {
  SramState.SramEnabled = data & 1;
  SramState.SramWritable = (data & 2) ? 0 : 1;
}

}  // namespace

uint32_t Z80PointOfMain68kCycle(uint32_t t) {
  // The 68000 cycles left in the line; outside 0..511 (the 68000 has passed
  // its target, or lags behind it) the table end serves, and the point never
  // lies before the line's start.
  int64_t left = static_cast<int64_t>(LineTiming.Target68k) - static_cast<int32_t>(t);
  left = std::clamp<int64_t>(left, 0, 511);
  int32_t z80 = static_cast<int32_t>(Z80CycleTable[left]);
  z80 = std::min(z80, std::max(LineTiming.CyclesPerLineZ80, 0));
  return static_cast<uint32_t>(LineTiming.TargetZ80 - z80);
}

// ---- Work RAM ------------------------------------------------------------------
uint32_t Main68kRamReadByte(uint32_t address) { return Main68kRam[(address & 0xFFFF) ^ 1]; }
uint32_t Main68kRamReadWord(uint32_t address) {
  uint32_t o = address & 0xFFFE;
  return static_cast<uint32_t>(Main68kRam[o + 1]) << 8 | Main68kRam[o];
}
void Main68kRamWriteByte(uint32_t address, uint32_t data) {
  Main68kRam[(address & 0xFFFF) ^ 1] = static_cast<uint8_t>(data);
}
void Main68kRamWriteWord(uint32_t address, uint32_t data) {
  uint32_t o = address & 0xFFFE;
  Main68kRam[o] = static_cast<uint8_t>(data);
  Main68kRam[o + 1] = static_cast<uint8_t>(data >> 8);
}

// ---- I/O: Z80 window, version, ports, bus request and reset, SRAM, banks ------
namespace {
// The version register and the controller ports, 0xA10000-0xA1000D. Peek
// reads the data ports without their side effects (the lag flag, the
// counters); Word is the word read (0xA10006 and the control registers).
template <bool Word, bool Peek>
uint32_t IoPortRead(uint32_t address) {
  constexpr uint32_t mask = Word ? 0xFFFFu : 0xFFu;
  switch (address & 0xE) {
    case 0x0:
      return (SystemFlags.Overseas ? 0x80u : 0u) | (SystemFlags.Pal ? 0x40u : 0u) | VersionRegBits;
    case 0x2:
      return (Peek ? PeekControllerPort1() : ReadControllerPort1()) & 0xFF;
    case 0x4:
      return (Peek ? PeekControllerPort2() : ReadControllerPort2()) & 0xFF;
    case 0x6:
      return Word ? 0xFF00u : 0xFFu;
    case 0x8:
      return ControllerPortBlock.Port1.Control & mask;
    case 0xA:
      return ControllerPortBlock.Port2.Control & mask;
    default:
      return 0;
  }
}

// The port writes; data is already reduced to the access's size.
template <bool Word>
void IoPortWrite(uint32_t address, uint32_t data) {
  constexpr uint32_t mask = Word ? 0xFFFFu : 0xFFu;
  switch (address & 0xE) {
    case 0x2:
      WriteControllerPort1(data & 0xFF);
      break;
    case 0x4:
      WriteControllerPort2(data & 0xFF);
      break;
    case 0x8:
      ControllerPortBlock.Port1.Control = (ControllerPortBlock.Port1.Control & ~mask) | data;
      break;
    case 0xA:
      ControllerPortBlock.Port2.Control = (ControllerPortBlock.Port2.Control & ~mask) | data;
      break;
    default:
      break;
  }
}
}  // namespace

uint32_t Main68kIoReadByte(uint32_t address) {
  if (address <= 0xA0FFFF) {
    if (SystemFlags.Z80State & 6) return 0;
    uint32_t z = address & 0x7FFF;
    return Z80Pages[z >> 12].ReadByte(z) & 0xFF;
  }
  if (address == 0xA11100) return BusStatus();
  if (address > 0xA1000D) return 0;
  return IoPortRead<false, false>(address);
}

uint32_t Main68kIoReadWord(uint32_t address) {
  if (address <= 0xA0FFFF) {
    if (SystemFlags.Z80State & 6) return 0;
    uint32_t z = address & 0x7FFF;
    if (z >= 0x7F04 && z <= 0x7F07) {
      uint32_t status = VdpReadStatus() & 0xFFFF;
      return (z & 1) ? status : ((status >> 8) * 0x101);
    }
    return Z80Pages[z >> 12].ReadByte(z) & 0xFF;
  }
  if (address == 0xA11100) {
    MainBusLatches.BusReadToggle ^= 0xFF;
    return BusStatus() << 8 | MainBusLatches.BusReadToggle;
  }
  if (address > 0xA1000D) return 0;
  return IoPortRead<true, false>(address);
}

void Main68kIoWriteByte(uint32_t address, uint32_t data) {
  data &= 0xFF;
  if (address <= 0xA0FFFF) {
    if (SystemFlags.Z80State & 6) return;
    uint32_t z = address & 0x7FFF;
    Z80Pages[z >> 12].WriteByte(z, data);
    return;
  }
  if (address == 0xA11100) return BusRequest(data & 1);
  if (address == 0xA11200) return Z80ResetLine(data & 1);
  if (address >= 0xA10000 && address <= 0xA1000D) return IoPortWrite<false>(address, data);
  if (address < 0xA130F1) return;
  if (address == 0xA130F1) return SramControl(data);
  if (address <= 0xA130FF) BankRegister(address, data);
}

void Main68kIoWriteWord(uint32_t address, uint32_t data) {
  data &= 0xFFFF;
  if (address <= 0xA0FFFF) {
    if (SystemFlags.Z80State & 6) return;
    uint32_t z = address & 0x7FFF;
    Z80Pages[z >> 12].WriteByte(z, data & 0xFF);
    return;
  }
  if (address == 0xA11100) return BusRequest((data >> 8) & 1);
  if (address == 0xA11200) return Z80ResetLine((data >> 8) & 1);
  if (address >= 0xA10000 && address <= 0xA1000D) return IoPortWrite<true>(address, data);
  if (address == 0xA130F0) return SramControl(data);
  if (address >= 0xA130F2 && address <= 0xA130FF) BankRegister(address, data >> 8);
}

// ---- VDP and PSG ports ---------------------------------------------------------

uint32_t Main68kVdpReadByte(uint32_t address) {
  return VdpPortReadByte(VdpPortOfMain68kRead(address));
}

uint32_t Main68kVdpReadWord(uint32_t address) {
  const uint32_t port = VdpPortOfMain68kRead(address);
  if (port < 4) return VdpReadData() & 0xFFFF;
  return VdpPortReadWord(port);
}

void Main68kVdpWriteByte(uint32_t address, uint32_t data) {
  VdpPortWriteByte(VdpPortOfMain68k(address), data);
}

void Main68kVdpWriteWord(uint32_t address, uint32_t data) {
  if (address <= 0xC00003)
    VdpWriteDataWord(data & 0xFFFF);
  else if (address <= 0xC00007)
    VdpWriteControl(data & 0xFFFF);
}

// ---- The Genesis set ------------------------------------------------------------
namespace {
// Slots 0-15 (0x000000-0x7FFFFF): ROM bank n in slot n.
template <size_t... Bank>
constexpr void FillRomBanks(Main68kHandlerSet& s, std::index_sequence<Bank...>) {
  ((s.Read[Bank] = {Main68kRomReadByte<Bank>, Main68kRomReadWord<Bank>, ReadKind::kMemory}), ...);
}

constexpr Main68kHandlerSet MakeGenesisSet() {
  Main68kHandlerSet s{};
  FillRomBanks(s, std::make_index_sequence<16>{});
  // Bank 4 (0x200000-0x27FFFF) holds the SRAM: the battery RAM or the ROM
  // below it, as the SRAM control register (a write) chooses.
  s.Read[4] = {Main68kSramReadByte, Main68kSramReadWord, ReadKind::kMemory};
  for (int i = 16; i < 32; ++i) s.Read[i] = kMain68kUnmappedSlot;
  // 0xA00000-0xA7FFFF: the Z80 side, the version and controller ports, the
  // Z80 bus request (its read toggles), the bank registers.
  s.Read[20] = {Main68kIoReadByte, Main68kIoReadWord, ReadKind::kSideEffects};
  // 0xC00000-0xC7FFFF: the VDP and PSG ports.
  s.Read[24] = {Main68kVdpReadByte, Main68kVdpReadWord, ReadKind::kVdpPorts};
  for (int i = 28; i < 32; ++i)  // 0xE00000-0xFFFFFF: work RAM
    s.Read[i] = {Main68kRamReadByte, Main68kRamReadWord, ReadKind::kMemory};
  for (int i = 0; i < 10; ++i) {  // 0x000000-0x9FFFFF: the CPU never changes the ROM
    s.WriteByte[i] = Main68kSramWriteByte;
    s.WriteWord[i] = Main68kSramWriteWord;
    s.PatchWriteByte[i] = Main68kSramWriteByte;
  }
  s.PatchWriteByte[0] = s.PatchWriteByte[1] = Main68kRomPatchWriteByte;  // 0x000000-0x1FFFFF
  s.PatchWriteByte[2] = Main68kSramPatchWriteByte;                       // 0x200000-0x2FFFFF
  s.PatchWriteByte[3] = s.PatchWriteByte[4] = s.PatchWriteByte[5] = Main68kRomPatchWriteByte;
  s.WriteByte[10] = s.PatchWriteByte[10] = Main68kIoWriteByte;  // 0xA00000-0xAFFFFF
  s.WriteWord[10] = Main68kIoWriteWord;
  s.WriteByte[11] = s.PatchWriteByte[11] = Main68kWriteIgnore;
  s.WriteWord[11] = Main68kWriteIgnore;
  s.WriteByte[12] = s.PatchWriteByte[12] = Main68kVdpWriteByte;  // 0xC00000-0xCFFFFF
  s.WriteWord[12] = Main68kVdpWriteWord;
  s.WriteByte[13] = s.PatchWriteByte[13] = Main68kWriteIgnore;
  s.WriteWord[13] = Main68kWriteIgnore;
  for (int i = 14; i < 16; ++i) {
    s.WriteByte[i] = s.PatchWriteByte[i] = Main68kRamWriteByte;
    s.WriteWord[i] = Main68kRamWriteWord;
  }
  return s;
}

constexpr Main68kBusTables MakeEmptyTables() {
  Main68kBusTables t{};
  for (uint32_t i = 0; i < 32; ++i) t.MapRead(i, kMain68kUnmappedSlot);
  for (int i = 0; i < 16; ++i)
    t.PatchWriteByte[i] = t.WriteByte[i] = t.WriteWord[i] = Main68kWriteIgnore;
  return t;
}
}  // namespace

constinit const std::array<Main68kReadHandler, 16> Main68kRomByteReaders =
    RomByteReaders(std::make_index_sequence<16>{});
constinit const Main68kHandlerSet GenesisHandlerSet = MakeGenesisSet();
Main68kBusTables Main68kBusMap = MakeEmptyTables();

void SelectMainMemoryMap(uint32_t system) {
  uint8_t s = static_cast<uint8_t>(system);
  SelectedMainMemoryMap = s;
  if (s == 0)
    for (uint8_t w = 0; w < 8; ++w) MainBusLatches.GenesisBankRegisters[w] = w;
  const Main68kHandlerSet& set = s == 0   ? GenesisHandlerSet
                                 : s == 1 ? MarsHandlerSet
                                          : CdHandlerSet;
  for (int i = 0; i < 32; ++i) Main68kBusMap.MapRead(i, set.Read[i]);
  for (int i = 0; i < 16; ++i) {
    Main68kBusMap.WriteByte[i] = set.WriteByte[i];
    Main68kBusMap.WriteWord[i] = set.WriteWord[i];
    Main68kBusMap.PatchWriteByte[i] = s == 0 ? set.PatchWriteByte[i] : set.WriteByte[i];
  }
  if (s == 1) {
    // 0x780000-0x7FFFFF reads as unmapped: the frame-buffer-0 readers kept in
    // that slot only serve as copy sources for the 32X mapping.
    Main68kBusMap.MapRead(15, set.Read[12]);
  }
}

void RestoreGenesisBankWindows() {
  if (SelectedMainMemoryMap != 0) return;
  MainBusLatches.GenesisBankRegisters[0] = 0;
  for (uint32_t w = 1; w < 8; ++w) InstallBankWindow(w, MainBusLatches.GenesisBankRegisters[w]);
}

// ---- Accessors -----------------------------------------------------------------
namespace {
// The write, then the active patch codes that meet it are written again. Out
// of line, so that the write without an active code is only the bus
// handler's call.
[[gnu::noinline]] void WriteThenFilterPatches(Main68kWriteHandler write, uint32_t address,
                                              uint32_t data, int size) {
  write(address, data);
  Shell.PatchFilterRamWrite(address, size);
}
}  // namespace

// Without an active patch code the write is all there is (no bus handler
// changes the patch codes, so the count is the same before and after it).
void Main68kWriteByte(uint32_t address, uint32_t data) {
  address &= 0xFFFFFF;
  const Main68kWriteHandler write = Main68kBusMap.WriteByte[(address >> 20) & 15];
  if (PatchCodeCount != 0) return WriteThenFilterPatches(write, address, data & 0xFF, 1);
  write(address, data & 0xFF);
}
void Main68kWriteWord(uint32_t address, uint32_t data) {
  address &= 0xFFFFFF;
  const Main68kWriteHandler write = Main68kBusMap.WriteWord[(address >> 20) & 15];
  if (PatchCodeCount != 0) return WriteThenFilterPatches(write, address, data & 0xFFFF, 2);
  write(address, data & 0xFFFF);
}
void Main68kWriteByteHooked(uint32_t address, uint32_t data) {
  if (Main68kHooks.Active) {
    Main68kHooks.Record = {address, 0, data};
    Main68kHooks.Dispatch(CpuHookEvent::kWriteByte);
  }
  uint32_t a = address & 0xFFFFFF;
  Main68kBusMap.PatchWriteByte[(a >> 20) & 15](a, data & 0xFF);
}

// ---- Peeks ------------------------------------------------------------------------
namespace {
// The Genesis set's readers that have no side effects: ROM banks, SRAM,
// work RAM and the unmapped readers (everything but the I/O and VDP slots).
bool QuietReader(Main68kReadHandler h, bool word) {
  for (int i = 0; i < 32; ++i) {
    if (i == 20 || i == 24) continue;
    if (h == (word ? GenesisHandlerSet.Read[i].Word : GenesisHandlerSet.Read[i].Byte)) return true;
  }
  return false;
}

uint32_t PeekIoByte(uint32_t address) {
  if (address <= 0xA0FFFF) {
    if (SystemFlags.Z80State & 6) return 0;
    return Z80PeekByte(address & 0x7FFF);
  }
  if (address == 0xA11100) return BusStatus();
  if (address > 0xA1000D) return 0;
  return IoPortRead<false, true>(address);
}
}  // namespace

uint32_t Main68kPeekByte(uint32_t address) {
  address &= 0xFFFFFF;
  Main68kReadHandler h = Main68kBusMap.ByteReader((address >> 19) & 31);
  if (QuietReader(h, false)) return h(address) & 0xFF;
  if (h == Main68kIoReadByte) return PeekIoByte(address);
  if (h == Main68kMarsIoReadByte) return Main68kMarsPeekIo(address, false);
  if (h == Main68kCdIoReadByte) return Main68kCdPeekIo(address, false);
  // The other readers of the 32X and CD sets have no side effects.
  if ((SelectedMainMemoryMap == 1 || SelectedMainMemoryMap == 2) && (address >> 19) != 24) return h(address) & 0xFF;
  return 0;
}

uint32_t Main68kPeekWord(uint32_t address) {
  address &= 0xFFFFFF;
  Main68kReadHandler h = Main68kBusMap.WordReader((address >> 19) & 31);
  if (QuietReader(h, true)) return h(address) & 0xFFFF;
  if (h == Main68kIoReadWord) {
    if (address == 0xA11100) return BusStatus() << 8 | (MainBusLatches.BusReadToggle ^ 0xFFu);
    if (address >= 0xA10000 && address <= 0xA1000D) return IoPortRead<true, true>(address);
    return PeekIoByte(address);
  }
  if (h == Main68kMarsIoReadWord) return Main68kMarsPeekIo(address, true);
  if (h == Main68kCdIoReadWord) return Main68kCdPeekIo(address, true);
  // The other readers of the 32X and CD sets have no side effects.
  if ((SelectedMainMemoryMap == 1 || SelectedMainMemoryMap == 2) && (address >> 19) != 24) return h(address) & 0xFFFF;
  return 0;
}

uint32_t Main68kGenesisIoPeek(uint32_t address, bool word) {
  address &= 0xFFFFFF;
  if (!word) return PeekIoByte(address);
  if (address == 0xA11100) return BusStatus() << 8 | (MainBusLatches.BusReadToggle ^ 0xFFu);
  if (address >= 0xA10000 && address <= 0xA1000D) return IoPortRead<true, true>(address);
  return PeekIoByte(address);
}
