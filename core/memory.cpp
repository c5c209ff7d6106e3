/*
 * Holds the one definition of each machine memory; all start zeroed except VersionRegBits.
 */
#include "core/memory.h"

alignas(16) uint8_t RomBuffer[kRomBufferSize];
uint32_t RomSize;
alignas(16) uint8_t Main68kRam[kMain68kRamSize];
alignas(16) uint8_t Z80Ram[kZ80RamSize];
uint8_t Sram[kSramSize];
SramStateRecord SramState;
uint8_t VersionRegBits = 0x20;
