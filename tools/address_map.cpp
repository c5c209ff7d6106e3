/*
 * Resolves a console address to a host buffer and an offset, then moves values of 1 to 4 bytes
 * through that mapping. Validity checks, reads and writes all go through FindConsoleMemory, so
 * they agree on which ranges exist at that moment. A write also passes through WriteMachineMemory
 * and is then announced through RamWriteReport.
 */
#include "tools/address_map.h"

#include <algorithm>

#include "core/memory.h"
#include "core/outside_writes.h"
#include "core/system.h"
#include "cpu/z80/z80.h"
#include "segacd/cd_memory.h"

ToolAddonMemories AddonMemories{PrgRam, WordRam.Image2M, &WordRam.Bank[0][0], &WordRamMode, nullptr};
void (*RamWriteReport)(uint32_t address, int size);

bool FindConsoleMemory(uint32_t address, ConsoleMemory& m) {
  const uint32_t a = CutConsoleAddress(address);
  auto set = [&](uint32_t base, uint32_t size, uint8_t* host, uint32_t swap, bool writable) {
    m = ConsoleMemory{base, size, host, swap, writable};
    return true;
  };
  if (a >= 0xFF0000 && a <= 0xFFFFFF) return set(0xFF0000, kMain68kRamSize, Main68kRam, 1, true);
  if (a >= 0xA00000 && a <= 0xA01FFF) return set(0xA00000, kZ80RamSize, Z80Ram, 0, true);
  if (SystemFlags.CdStarted) {
    if (a >= 0x020000 && a <= 0x09FFFF)
      return AddonMemories.CdProgramRam && set(0x020000, kCdProgramRamSize, AddonMemories.CdProgramRam, 1, true);
    if (a >= 0x200000 && a <= 0x23FFFF) {
      // The mode is read at each lookup, so one address can move to the other buffer between
      // calls. Bit 1 decides: modes 2 and 3 take the 1M banks, 0 and 1 the 2M image.
      const uint32_t mode = AddonMemories.CdWordRamMode ? *AddonMemories.CdWordRamMode : 0;
      uint8_t* host = (mode & 2) ? AddonMemories.CdWordRam1M : AddonMemories.CdWordRam2M;
      return host && set(0x200000, kCdWordRamSize, host, 1, true);
    }
  }
  const uint32_t romSize = RomSize < kRomBufferSize ? RomSize : kRomBufferSize;
  // Tested after the CD ranges: with the CD started, 0x020000 means program RAM even when the ROM
  // is larger.
  if (a < romSize) return set(0, romSize, RomBuffer, 1, false);
  if (SystemFlags.Started32x && a >= 0x06000000 && a <= 0x0603FFFF)
    return AddonMemories.MarsSdram && set(0x06000000, kMarsSdramSize, AddonMemories.MarsSdram, 0, true);
  return false;
}

bool RamIsValidAddress(uint32_t address) {
  ConsoleMemory m;
  return FindConsoleMemory(address, m) && m.Writable;
}

uint32_t RamReadValue(uint32_t address, int size) {
  if (size < 1 || size > 4) return 0;
  ConsoleMemory m;
  const uint32_t a = CutConsoleAddress(address);
  if (!FindConsoleMemory(a, m)) return 0;
  uint32_t v = 0;
  for (int i = 0; i < size; ++i) {
    const uint32_t o = a - m.Address + static_cast<uint32_t>(i);
    // Four bytes at 0xFFFFFE holding 12 34 give 0x12340000, since the last two offsets lie past
    // the end.
    v = v << 8 | (o < m.Size ? m.Host[o ^ m.Swap] : 0u);
  }
  return v;
}

bool RamWriteValue(uint32_t address, uint32_t value, int size) {
  if (size < 1 || size > 4) return false;
  ConsoleMemory m;
  const uint32_t a = CutConsoleAddress(address);
  if (!FindConsoleMemory(a, m) || !m.Writable) return false;
  // Big-endian, cut at the end of the memory.
  const uint32_t at = a - m.Address;
  uint8_t bytes[4];
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * (size - 1 - i)));
  if (at < m.Size) {
    const uint32_t length = std::min<uint32_t>(static_cast<uint32_t>(size), m.Size - at);
    WriteMachineMemory(m.Host, at, bytes, length, m.Swap);
  }
  // The report carries the requested size, even when the write was cut short.
  if (RamWriteReport) RamWriteReport(a, size);
  return true;
}
