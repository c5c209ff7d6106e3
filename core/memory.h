// The cartridge image, the main work RAM, the Z80 RAM and the cartridge save
// RAM. RomBuffer holds the file's byte order right after loading and 16-bit
// words in host byte order once a system runs (the byte at address a is
// buffer byte a ^ 1); Main68kRam always has the host word layout.
#pragma once
#include <cstdint>

constexpr uint32_t kRomBufferSize = 0x800000;
extern uint8_t RomBuffer[kRomBufferSize];
extern uint32_t RomSize;

constexpr uint32_t kMain68kRamSize = 0x10000;
extern uint8_t Main68kRam[kMain68kRamSize];

constexpr uint32_t kZ80RamSize = 0x2000;
extern uint8_t Z80Ram[kZ80RamSize];

// Cartridge save RAM: bytes in address order, SRAM address a is byte
// a - SramStart. The bounds are compared unsigned with the 24-bit address.
constexpr uint32_t kSramSize = 0x10000;
extern uint8_t Sram[kSramSize];
struct SramStateRecord {
  int32_t SramStart = 0;     // first address, always even
  int32_t SramEnd = 0;       // last address, always odd
  int32_t SramEnabled = 0;   // mapped over the ROM between the bounds
  int32_t SramWritable = 0;  // accepts writes
  int32_t SramTiny = 0;      // spans at most 2 bytes: reads return 0
};
extern SramStateRecord SramState;

// Bits 0-5 of the version register at 0xA10001 (0x20 after every start).
extern uint8_t VersionRegBits;
