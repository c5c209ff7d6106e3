#include "core/z80_map.h"

#include <cstring>

#include "core/main_bus.h"
#include "core/memory.h"
#include "core/system.h"
#include "core/vdp_ports.h"
#include "sound/sound.h"
#include "video/vdp/vdp.h"

uint32_t Z80BankBase = 0xFF8000;

uint32_t Z80NullReadByte(uint32_t) { return 0; }
uint32_t Z80NullReadWord(uint32_t) { return 0; }
void Z80NullWrite(uint32_t, uint32_t) {}

uint32_t Z80RamReadByte(uint32_t address) { return Z80Ram[address & 0x1FFF]; }
uint32_t Z80RamReadWord(uint32_t address) {
  uint32_t a = address & 0x1FFF;
  return Z80Ram[a] | static_cast<uint32_t>(Z80Ram[(a + 1) & 0x1FFF]) << 8;
}
// The 68000's writes through its window (the Z80's own go through its RAM
// window and not through these).
void Z80RamWriteByte(uint32_t address, uint32_t data) {
  Z80MemoryWrittenOutside();
  Z80Ram[address & 0x1FFF] = static_cast<uint8_t>(data);
}
void Z80RamWriteWord(uint32_t address, uint32_t data) {
  Z80MemoryWrittenOutside();
  uint32_t a = address & 0x1FFF;
  Z80Ram[a] = static_cast<uint8_t>(data);
  Z80Ram[(a + 1) & 0x1FFF] = static_cast<uint8_t>(data >> 8);
}

uint32_t Z80YmReadByte(uint32_t address) { return Ym2612ReadStatus(address & 3) & 0xFF; }
uint32_t Z80YmReadWord(uint32_t address) { return Ym2612ReadStatus(address & 3) & 0xFF; }
void Z80YmWriteByte(uint32_t address, uint32_t data) { Ym2612Write(address & 3, data & 0xFF); }
void Z80YmWriteWord(uint32_t address, uint32_t data) {
  uint32_t p = address & 3;
  Ym2612Write(p, data & 0xFF);
  Ym2612Write((p + 1) & 3, (data >> 8) & 0xFF);
}

uint32_t Z80BankRegReadByte(uint32_t) { return 0; }
uint32_t Z80BankRegReadWord(uint32_t) { return 0; }
// The window base is loaded one bit per write, lowest address bit first.
void Z80BankRegWrite(uint32_t address, uint32_t data) {
  if ((address & 0xFFFF) > 0x60FF) return;
  Z80BankBase = ((Z80BankBase & 0xFF0000) >> 1) | ((data & 1) << 23);
}

namespace {
// The port offset of a Z80 address from 0x7F00; 0xFF (no port) below it.
uint32_t VdpPort(uint32_t address) {
  uint32_t a = address & 0x7FFF;
  return a >= 0x7F00 ? a - 0x7F00 : 0xFF;
}
}  // namespace

uint32_t Z80VdpReadByte(uint32_t address) { return VdpPortReadByte(VdpPort(address)); }
uint32_t Z80VdpReadWord(uint32_t address) { return VdpPortReadWord(VdpPort(address)); }
void Z80VdpWriteByte(uint32_t address, uint32_t data) { VdpPortWriteByte(VdpPort(address), data); }
void Z80VdpWriteWord(uint32_t address, uint32_t data) {
  uint32_t a = address & 0x7FFF;
  if (a == 0x7F11)
    PsgWrite(data & 0xFF);
  else if (a >= 0x7F00 && a <= 0x7F03)
    VdpWriteDataWord(data & 0xFFFF);
}

namespace {
// The last ROM bank the window met: its reader and where the bank starts in
// the buffer. A read whose slot holds that reader takes the byte from the
// buffer directly; any other reader (RAM, I/O, the VDP, unmapped, SRAM, the
// add-ons' mappers) is called as the 68000 bus would call it.
struct WindowRomBank {
  Main68kReadHandler Reader = nullptr;
  const uint8_t* Base = nullptr;
};
WindowRomBank LastWindowRom;
// The last reader the window met that is no ROM bank's (the list of ROM
// bank readers is fixed, so it needs no search again).
Main68kReadHandler LastWindowOther = nullptr;

[[gnu::noinline]] uint32_t WindowReadThrough(Main68kReadHandler reader, uint32_t m) {
  if (reader == LastWindowOther) return reader(m) & 0xFF;
  LastWindowOther = reader;
  for (uint32_t bank = 0; bank < 16; ++bank)
    if (reader == Main68kRomByteReaders[bank]) {
      LastWindowRom = {reader, RomBuffer + bank * 0x80000};
      LastWindowOther = nullptr;
      break;
    }
  return reader(m) & 0xFF;
}

inline uint32_t WindowReadByte(uint32_t m) {
  m &= 0xFFFFFF;
  const Main68kReadHandler reader = Main68kBusMap.ByteReader(m >> 19);
  if (reader == LastWindowRom.Reader) return LastWindowRom.Base[(m & 0x7FFFF) ^ 1];
  return WindowReadThrough(reader, m);
}
}  // namespace

uint32_t Z80BankReadByte(uint32_t address) { return WindowReadByte(Z80BankBase + (address & 0x7FFF)); }
uint32_t Z80BankReadWord(uint32_t address) {
  const uint32_t m = (Z80BankBase + (address & 0x7FFF)) & 0xFFFFFF;
  const uint32_t o = m & 0x7FFFF;
  // Both bytes in one slot holding the last ROM bank: two buffer bytes.
  if (o != 0x7FFFF && Main68kBusMap.ByteReader(m >> 19) == LastWindowRom.Reader)
    return LastWindowRom.Base[o ^ 1] | static_cast<uint32_t>(LastWindowRom.Base[(o + 1) ^ 1]) << 8;
  const uint32_t low = WindowReadByte(m);
  return low | WindowReadByte(m + 1) << 8;
}
void Z80BankWriteByte(uint32_t address, uint32_t data) {
  Main68kWriteByte(Z80BankBase + (address & 0x7FFF), data & 0xFF);
}
void Z80BankWriteWord(uint32_t address, uint32_t data) {
  uint32_t m = Z80BankBase + (address & 0x7FFF);
  Main68kWriteByte(m, data & 0xFF);
  Main68kWriteByte(m + 1, (data >> 8) & 0xFF);
}

namespace {
constexpr Z80Page kRamPage = {Z80RamReadByte,  Z80RamReadWord,    Z80RamWriteByte,
                              Z80RamWriteWord, ReadKind::kMemory, WriteKind::kMemory};
constexpr Z80Page kWindowPage = {Z80BankReadByte,  Z80BankReadWord,   Z80BankWriteByte,
                                 Z80BankWriteWord, ReadKind::kWindow, WriteKind::kWindow};
}  // namespace

constinit const Z80Page Z80Pages[16] = {
    // 0x0000-0x3FFF: the 8 KB RAM, twice
    kRamPage,
    kRamPage,
    kRamPage,
    kRamPage,
    // 0x4000-0x5FFF: the YM2612 ports; its status changes only at line
    // starts (the timers) and by writes, and a read of it changes nothing
    {Z80YmReadByte, Z80YmReadWord, Z80YmWriteByte, Z80YmWriteWord, ReadKind::kSteady,
     WriteKind::kChip},
    {Z80YmReadByte, Z80YmReadWord, Z80YmWriteByte, Z80YmWriteWord, ReadKind::kSteady,
     WriteKind::kChip},
    // 0x6000-0x6FFF: the bank register (write only: it moves the window)
    {Z80BankRegReadByte, Z80BankRegReadWord, Z80BankRegWrite, Z80BankRegWrite, ReadKind::kUnmapped,
     WriteKind::kChip},
    // 0x7000-0x7FFF: the VDP and PSG ports from 0x7F00
    {Z80VdpReadByte, Z80VdpReadWord, Z80VdpWriteByte, Z80VdpWriteWord, ReadKind::kVdpPorts,
     WriteKind::kChip},
    // 0x8000-0xFFFF: the window onto the 68000's bus at Z80BankBase
    kWindowPage,
    kWindowPage,
    kWindowPage,
    kWindowPage,
    kWindowPage,
    kWindowPage,
    kWindowPage,
    kWindowPage};

int InitZ80Map() {
  Z80Init(&MainZ80);
  Z80SetFastRam(&MainZ80, Z80Ram, kZ80RamSize - 1, 0x3FFF);
  Z80SetFetch(&MainZ80, 0x00, 0x1F, Z80Ram);
  Z80SetFetch(&MainZ80, 0x20, 0x3F, Z80Ram);
  // The context's 256-byte pages take the handlers of their 4 KB page.
  for (uint32_t page = 0; page < 16; ++page) {
    const uint32_t first = page << 4, last = first | 0xF;
    Z80SetReadByte(&MainZ80, first, last, Z80Pages[page].ReadByte);
    Z80SetReadWord(&MainZ80, first, last, Z80Pages[page].ReadWord);
    Z80SetWriteByte(&MainZ80, first, last, Z80Pages[page].WriteByte);
    Z80SetWriteWord(&MainZ80, first, last, Z80Pages[page].WriteWord);
  }
  ResetZ80Bus();
  return 1;
}

void ResetZ80Bus() {
  std::memset(Z80Ram, 0, sizeof Z80Ram);
  Z80MemoryWrittenOutside();
  Z80ForgetShortcutRecords();
  SystemFlags.Z80State &= 1;
  Z80BankBase = 0xFF8000;
  LineTiming.BusRequestCycle = 0;
  MainBusLatches.BusRequestLatch = 0;
  Z80Reset(&MainZ80);
}

uint32_t Z80ReadByte(uint32_t address) {
  return Z80Pages[(address & 0xF000) >> 12].ReadByte(address & 0x7FFF) & 0xFF;
}
uint32_t Z80ReadWord(uint32_t address) {
  return Z80Pages[(address & 0xF000) >> 12].ReadWord(address & 0x7FFF) & 0xFFFF;
}
void Z80WriteByte(uint32_t address, uint32_t data) {
  Z80Pages[(address & 0xF000) >> 12].WriteByte(address & 0x7FFF, data & 0xFF);
}
void Z80WriteWord(uint32_t address, uint32_t data) {
  Z80Pages[(address & 0xF000) >> 12].WriteWord(address & 0x7FFF, data & 0xFFFF);
}

uint32_t Z80PeekByte(uint32_t address) {
  uint32_t a = address & 0xFFFF;
  if (a < 0x4000) return Z80Ram[a & 0x1FFF];
  if (a >= 0x8000) return Main68kPeekByte(Z80BankBase + (a & 0x7FFF)) & 0xFF;
  return 0;
}

namespace {

// What the Z80's shortcuts ask of its reads and writes, derived from the
// kinds of the pages (the RAM the CPU answers for itself).

// A read the Z80's loops may repeat inside a slice: one that changes nothing
// and that only its own writes could change while it runs. Through the
// window, the 68000's memory (the 68000 does not run inside a Z80 slice).
bool PollableZ80Read(uint32_t address, uint32_t size) {
  ReadKind kind = Z80Pages[(address >> 12) & 15].Read;
  if (kind == ReadKind::kVdpPorts) kind = VdpPortRead(VdpPort(address));
  if (kind == ReadKind::kWindow) {
    if (!Z80Shortcuts.PollBankWindow) return false;
    for (uint32_t i = 0; i < size; ++i)
      if (!ReadsPlainly(Main68kReadKind(Z80BankBase + ((address + i) & 0x7FFF)))) return false;
    return true;
  }
  return kind == ReadKind::kSteady || ReadsPlainly(kind);
}

const bool kZ80WaitLoopsBound = [] {
  Z80Shortcuts.PollableRead = PollableZ80Read;
  return true;
}();

}  // namespace
