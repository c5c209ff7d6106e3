// The console address map of the memory tools and the script memory library:
// console addresses as the main 68000 sees them (plus the 32X SDRAM as the
// SH2s see it) mapped onto the emulated memories, read and written as
// big-endian values of 1 to 4 bytes. Reads look straight into the memory
// buffers, so watching never changes emulation.
#pragma once
#include <cstdint>

#include "mars/mars.h"  // kMarsSdramSize

// The memories that the add-ons bring; their started flags (CdStarted,
// Started32x) make the ranges present. The CD's are its program and word
// RAM; the 32X's SDRAM is null until that add-on lands. While a pointer is
// null its range reports invalid and reads as 0, whatever the flags say.
struct ToolAddonMemories {
  uint8_t* CdProgramRam = nullptr;  // 512 KB, 16-bit words in host order
  uint8_t* CdWordRam2M = nullptr;   // 256 KB: the 2M image (word-RAM modes 0 and 1)
  uint8_t* CdWordRam1M = nullptr;   // 256 KB: the two 1M banks one after the other (modes 2, 3)
  const uint32_t* CdWordRamMode = nullptr;  // the current word-RAM mode (0-3)
  uint8_t* MarsSdram = nullptr;     // 256 KB, big-endian
};
extern ToolAddonMemories AddonMemories;

constexpr uint32_t kCdProgramRamSize = 0x80000;
constexpr uint32_t kCdWordRamSize = 0x40000;

// One contiguous memory of the map: its console address, its size, the host
// byte of console address a is Host[(a - Address) ^ Swap].
struct ConsoleMemory {
  uint32_t Address = 0;
  uint32_t Size = 0;
  uint8_t* Host = nullptr;
  uint32_t Swap = 0;
  bool Writable = false;
};

// An address above 0xFEFFFFFF cut to its low 24 bits (sign-extended 68000
// addresses such as 0xFFFF8000 mean 0xFF8000).
inline uint32_t CutConsoleAddress(uint32_t address) {
  return address > 0xFEFFFFFFu ? address & 0xFFFFFFu : address;
}

// The memory that holds the (cut) address, in map order (68000 RAM, Z80 RAM,
// the CD's program and word RAM, the ROM, the 32X SDRAM); false when none.
bool FindConsoleMemory(uint32_t address, ConsoleMemory& memory);

// True for RAM: 68000 and Z80 RAM, and the add-ons' RAM while they run; the
// ROM is not valid.
bool RamIsValidAddress(uint32_t address);
// A big-endian value of size (1-4) bytes; 0 when no memory holds the address.
// The memory is chosen by the first byte; bytes past that memory's end read 0.
uint32_t RamReadValue(uint32_t address, int size);
// Writes the low size bytes of value big-endian into the RAM holding the
// address (never the ROM), then reports the write to the script hooks; false
// with nothing written or reported for other addresses. Bytes past the
// memory's end are dropped.
bool RamWriteValue(uint32_t address, uint32_t value, int size);

// Where RamWriteValue reports its writes (the script host's write hooks:
// the cut address and the size). Null while no script host listens.
extern void (*RamWriteReport)(uint32_t address, int size);
