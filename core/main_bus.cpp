// Placeholder bus until the Genesis memory map lands: ROM reads only.
#include "core/main_bus.h"

#include "core/memory.h"

uint32_t Main68kReadByte(uint32_t address) {
  address &= 0xFFFFFF;
  return address < kRomBufferSize ? RomBuffer[address ^ 1] : 0;
}
uint32_t Main68kReadWord(uint32_t address) {
  address &= 0xFFFFFE;
  return address < kRomBufferSize ? (RomBuffer[address ^ 1] << 8) | RomBuffer[address] : 0;
}
void Main68kWriteByte(uint32_t, uint32_t) {}
void Main68kWriteWord(uint32_t, uint32_t) {}
void Main68kWriteByteHooked(uint32_t, uint32_t) {}
