// The PCM sound chip as the sub bus sees it, until the chip is built: its
// 64 KB wave RAM and register writes are kept (the control register selects
// the wave-RAM bank); it produces no sound.
#pragma once
#include <cstdint>

constexpr uint32_t kPcmWaveRamSize = 0x10000;
extern uint8_t PcmWaveRam[kPcmWaveRamSize];
struct PcmRegistersRecord {
  uint8_t Registers[9];
  uint8_t Bank;  // 0-15, the 4 KB wave-RAM bank of the sub bus window
};
extern PcmRegistersRecord PcmRegisters;

void PcmWriteRegister(uint32_t reg, uint32_t value);
// Channel ch's integer play address (0 while no sample plays).
uint32_t PcmChannelAddress(uint32_t ch);
void PcmReset();
