#include "core/memory.h"

alignas(16) uint8_t RomBuffer[kRomBufferSize];
uint32_t RomSize;
alignas(16) uint8_t Main68kRam[kMain68kRamSize];
alignas(16) uint8_t Z80Ram[kZ80RamSize];
uint8_t Sram[kSramSize];
int32_t SramStart;
int32_t SramEnd;
int32_t SramEnabled;
int32_t SramWritable;
int32_t SramTiny;
uint8_t VersionRegBits = 0x20;
