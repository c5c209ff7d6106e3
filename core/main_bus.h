// The main 68000 bus below 0xE00000: handler tables switched per system.
// The 68000 core answers 0xE00000-0xFFFFFF from Main68kRam itself.
#pragma once
#include <cstdint>

uint32_t Main68kReadByte(uint32_t address);
uint32_t Main68kReadWord(uint32_t address);
void Main68kWriteByte(uint32_t address, uint32_t data);
void Main68kWriteWord(uint32_t address, uint32_t data);
// The patch-code writer: hooks first (instruction address 0), then the write.
void Main68kWriteByteHooked(uint32_t address, uint32_t data);
