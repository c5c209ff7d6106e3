// The YM2612's groups of the state block: the 512 register bytes (replayed
// through the register interface on load) and the chip record, whose 5328-byte
// image the chip writes and reads field by field itself (its rate tables are
// stored as indices, never as host positions).
#include <cstdint>

#include "core/state_layout.h"
#include "sound/ym2612.h"

namespace sl = state_layout;

void Ym2612StateFields(StateIo& io) {
  uint8_t regs[kYm2612RegImageSize];
  static uint8_t chip[kYm2612StateSize];  // the emulation thread's only
  if (io.Saving()) {
    Ym2612GetRegs(regs);
    Ym2612SaveState(chip);
  }
  io.Seek(sl::kYm2612Registers);
  io.Bytes(regs, sizeof regs);
  io.Seek(sl::kYm2612Chip);
  io.Bytes(chip, sizeof chip);
  if (io.Loading() && io.Ok()) {
    Ym2612RestoreRegs(regs);
    Ym2612LoadState(chip);
  }
}
