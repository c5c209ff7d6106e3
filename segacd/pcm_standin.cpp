/*
 * Keeps the last byte written to each register and the selected bank, while play addresses read as
 * 0 and nothing is rendered.
 */
#include "segacd/pcm_standin.h"

#include <cstring>

uint8_t PcmWaveRam[kPcmWaveRamSize];
PcmRegistersRecord PcmRegisters;

void PcmWriteRegister(uint32_t reg, uint32_t value) {
  if (reg > 8) return;
  PcmRegisters.Registers[reg] = static_cast<uint8_t>(value);
  if (reg == 7 && !(value & 0x40)) PcmRegisters.Bank = static_cast<uint8_t>(value & 0x0F);
}

uint32_t PcmChannelAddress(uint32_t) { return 0; }

void PcmReset() {
  std::memset(PcmWaveRam, 0, sizeof PcmWaveRam);
  PcmRegisters = {};
}
