// The main 68000 bus below 0xE00000: handler tables switched per system
// (Genesis, 32X, CD), filled from one handler set at every main 68000 reset.
// The 68000 core answers 0xE00000-0xFFFFFF from Main68kRam itself; the
// accessors below serve every address for the other callers (Z80 window,
// tools, patch codes).
#pragma once
#include <array>
#include <cstdint>

#include "core/bus_kinds.h"
#include "core/vdp_ports.h"

// Handlers receive the address already reduced to 24 bits.
using Main68kReadHandler = uint32_t (*)(uint32_t address);
using Main68kWriteHandler = void (*)(uint32_t address, uint32_t data);

// A 512 KB read slot: its two readers and what their reads are (a slot that
// names no kind is a device's, whose reads have side effects). The kind
// travels with the readers wherever a slot is copied.
struct Main68kReadSlot {
  Main68kReadHandler Byte = nullptr;
  Main68kReadHandler Word = nullptr;
  ReadKind Kind = ReadKind::kSideEffects;
};

// One system's tables: reads by 512 KB slot (address bits 23-19), writes by
// 1 MB slot (bits 23-20). PatchWriteByte exists in the Genesis set only
// (null in the others, whose write-byte table serves patch writes too).
struct Main68kHandlerSet {
  Main68kReadSlot Read[32];
  Main68kWriteHandler WriteByte[16];
  Main68kWriteHandler PatchWriteByte[16];
  Main68kWriteHandler WriteWord[16];
};

// The current tables. A read slot is mapped whole (MapRead), so that its
// kind always comes with its readers.
class Main68kBusTables {
 public:
  constexpr void MapRead(uint32_t slot, const Main68kReadSlot& s) {
    ReadByte_[slot] = s.Byte;
    ReadWord_[slot] = s.Word;
    ReadKind_[slot] = s.Kind;
    Status_[slot] = s.Kind == ReadKind::kVdpPorts ? kVdpStatusPorts
                    : s.Kind == ReadKind::kStatus ? VdpPortTest{0, 0}
                                                  : VdpPortTest{};
  }
  constexpr Main68kReadSlot ReadSlot(uint32_t slot) const {
    return {ReadByte_[slot], ReadWord_[slot], ReadKind_[slot]};
  }
  Main68kReadHandler ByteReader(uint32_t slot) const { return ReadByte_[slot]; }
  Main68kReadHandler WordReader(uint32_t slot) const { return ReadWord_[slot]; }
  ReadKind KindOf(uint32_t slot) const { return ReadKind_[slot]; }
  // Whether a read at address is a status read (its kind kStatus, as
  // Main68kReadKind would give it), from the slot's kind in one test.
  bool StatusAt(uint32_t address) const {
    const VdpPortTest& t = Status_[(address >> 19) & 31];
    return (address & t.mask) == t.value;
  }

  Main68kWriteHandler PatchWriteByte[16];
  Main68kWriteHandler WriteByte[16];
  Main68kWriteHandler WriteWord[16];

 private:
  Main68kReadHandler ReadByte_[32] = {};
  Main68kReadHandler ReadWord_[32] = {};
  ReadKind ReadKind_[32] = {};
  VdpPortTest Status_[32] = {};
};
extern Main68kBusTables Main68kBusMap;

extern const Main68kHandlerSet GenesisHandlerSet;
// The CD set (segacd/segacd.h) and the 32X set (mars/mars.h) come with those
// add-ons.

// The byte reader of ROM bank n (512 KB at file offset n * 0x80000), the one
// every window showing that bank holds: it reads the buffer and nothing else.
extern const std::array<Main68kReadHandler, 16> Main68kRomByteReaders;

uint32_t Main68kReadByteUnmapped(uint32_t address);
uint32_t Main68kReadWordUnmapped(uint32_t address);
void Main68kWriteIgnore(uint32_t address, uint32_t data);
inline constexpr Main68kReadSlot kMain68kUnmappedSlot = {
    Main68kReadByteUnmapped, Main68kReadWordUnmapped, ReadKind::kUnmapped};
// A set that maps nothing: every read 0, every write dropped.
constexpr Main68kHandlerSet MakeUnmappedHandlerSet() {
  Main68kHandlerSet s{};
  for (int i = 0; i < 32; ++i) s.Read[i] = kMain68kUnmappedSlot;
  for (int i = 0; i < 16; ++i) s.WriteByte[i] = s.WriteWord[i] = Main68kWriteIgnore;
  return s;
}

// 0 Genesis, 1 32X, any other value (low byte) the CD.
void SelectMainMemoryMap(uint32_t system);

// Reads through the bus table (inline: the 68000 reads through them).
inline uint32_t Main68kReadByte(uint32_t address) {
  address &= 0xFFFFFF;
  return Main68kBusMap.ByteReader((address >> 19) & 31)(address);
}
inline uint32_t Main68kReadWord(uint32_t address) {
  address &= 0xFFFFFF;
  return Main68kBusMap.WordReader((address >> 19) & 31)(address);
}
void Main68kWriteByte(uint32_t address, uint32_t data);
void Main68kWriteWord(uint32_t address, uint32_t data);
// The patch-code writer: hook record and byte-write hook first (instruction
// address 0), then the patch table's write; ROM is writable this way.
void Main68kWriteByteHooked(uint32_t address, uint32_t data);

// Side-effect-free reads for the tools that only look (debuggers, RAM tools,
// scripts): what the 68000 would read from the ROM (bank windows in force),
// SRAM, work RAM, the Z80 side and the I/O registers, without advancing or
// clearing anything (no lag-flag clear, no 0xA11100 toggle). The VDP ports
// read 0 here: the VDP offers its own peeks.
uint32_t Main68kPeekByte(uint32_t address);
uint32_t Main68kPeekWord(uint32_t address);
// The peek of the Genesis I/O area (Z80 window, 0xA11100, ports), for the
// 32X set's I/O peek.
uint32_t Main68kGenesisIoPeek(uint32_t address, bool word);

// The Genesis bank registers 0xA130F2-0xA130FF: entry w (1-7) holds the
// value (0-31) in force in read window w, w itself after every switch to the
// Genesis set (entry 0 stays 0: window 0 has no register). The windows are
// table slots, not state: a state records these values and, once loaded,
// RestoreGenesisBankWindows re-installs the windows they name (nothing when
// another system's set is selected).
// The bank registers and the Z80 bus latches below, one record.
struct MainBusLatchRecord {
  uint8_t GenesisBankRegisters[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  uint8_t BusRequestLatch = 0;  // the Z80 had its bus when the last request came
  uint8_t BusReadToggle = 0;    // low half of a word read of 0xA11100
};
extern MainBusLatchRecord MainBusLatches;
void RestoreGenesisBankWindows();

// The Z80 bus arbitration and its readback.

// The Z80 cycle point (absolute, this frame) that matches the 68000 odometer
// value t within the current line.
uint32_t Z80PointOfMain68kCycle(uint32_t t);

// What a read at address is, as the current tables route it (the VDP ports
// answer for themselves). Inline: the shortcuts ask it on their hot paths.
inline ReadKind Main68kReadKind(uint32_t address) {
  const ReadKind k = Main68kBusMap.KindOf((address >> 19) & 31);
  return k == ReadKind::kVdpPorts ? VdpPortRead(VdpPortOfMain68kRead(address)) : k;
}

// Genesis set handlers reused by the other sets.
uint32_t Main68kIoReadByte(uint32_t address);
uint32_t Main68kIoReadWord(uint32_t address);
void Main68kIoWriteByte(uint32_t address, uint32_t data);
void Main68kIoWriteWord(uint32_t address, uint32_t data);
uint32_t Main68kVdpReadByte(uint32_t address);
uint32_t Main68kVdpReadWord(uint32_t address);
void Main68kVdpWriteByte(uint32_t address, uint32_t data);
void Main68kVdpWriteWord(uint32_t address, uint32_t data);
uint32_t Main68kRamReadByte(uint32_t address);
uint32_t Main68kRamReadWord(uint32_t address);
void Main68kRamWriteByte(uint32_t address, uint32_t data);
void Main68kRamWriteWord(uint32_t address, uint32_t data);
