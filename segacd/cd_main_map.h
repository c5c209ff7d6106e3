// The main 68000's memory map while the CD add-on runs: the BIOS, the
// program-RAM window, word RAM (with the cell-image view in 1M modes), the
// RAM cartridge and the gate-array registers at 0xA12000-0xA1202F.
#pragma once
#include <cstdint>

// Set while the main fetch list has the CD layout (entry 2 word RAM, entry 3
// the program-RAM window); the word-RAM and bank updates touch it only then.
extern bool MainFetchListHasCdLayout;

// ResetMain68k for the CD: the main CPU's fetch list in the CD layout (BIOS,
// work RAM and its mirrors, word RAM, the program-RAM window), the bank at 0,
// the 68000 reset and the CD handler set selected.
void ResetMain68kCd();

// The handlers of the CD handler set.
uint32_t Main68kCdBiosReadByte(uint32_t address);
uint32_t Main68kCdBiosReadWord(uint32_t address);
uint32_t Main68kPrgRamReadByte(uint32_t address);
uint32_t Main68kPrgRamReadWord(uint32_t address);
void Main68kPrgRamWriteByte(uint32_t address, uint32_t data);
void Main68kPrgRamWriteWord(uint32_t address, uint32_t data);
uint32_t Main68kWordRamReadByte(uint32_t address);
uint32_t Main68kWordRamReadWord(uint32_t address);
void Main68kWordRamWriteByte(uint32_t address, uint32_t data);
void Main68kWordRamWriteWord(uint32_t address, uint32_t data);
uint32_t Main68kRamCartSizeReadByte(uint32_t address);
uint32_t Main68kRamCartSizeReadWord(uint32_t address);
uint32_t Main68kRamCartReadByte(uint32_t address);
uint32_t Main68kRamCartReadWord(uint32_t address);
void Main68kRamCartWriteByte(uint32_t address, uint32_t data);
void Main68kRamCartWriteWord(uint32_t address, uint32_t data);
uint32_t Main68kRamCartEnableReadByte(uint32_t address);
uint32_t Main68kRamCartEnableReadWord(uint32_t address);
void Main68kRamCartEnableWriteByte(uint32_t address, uint32_t data);
void Main68kRamCartEnableWriteWord(uint32_t address, uint32_t data);
uint32_t Main68kCdIoReadByte(uint32_t address);
uint32_t Main68kCdIoReadWord(uint32_t address);
void Main68kCdIoWriteByte(uint32_t address, uint32_t data);
void Main68kCdIoWriteWord(uint32_t address, uint32_t data);
// The I/O area of the CD set (0xA00000-0xA7FFFF) as the tools see it: what
// the main CPU would read, without the host-data advance, the 0xA11100
// toggle or the ports' side effects.
uint32_t Main68kCdPeekIo(uint32_t address, bool word);
