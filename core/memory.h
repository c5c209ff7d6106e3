// The cartridge image and the main work RAM, both 16-bit words in host byte
// order once a system runs (the byte at address a is buffer byte a ^ 1).
#pragma once
#include <cstdint>

constexpr uint32_t kRomBufferSize = 0x800000;
extern uint8_t RomBuffer[kRomBufferSize];
extern uint32_t RomSize;

constexpr uint32_t kMain68kRamSize = 0x10000;
extern uint8_t Main68kRam[kMain68kRamSize];

constexpr uint32_t kZ80RamSize = 0x2000;
extern uint8_t Z80Ram[kZ80RamSize];
