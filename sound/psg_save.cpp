// The PSG's groups of the state block: the eight saved registers (replayed
// through the port on load) and the chip record, 24 little-endian words.
#include <algorithm>

#include "core/state_layout.h"
#include "sound/psg.h"

namespace sl = state_layout;

namespace {

// The record at the cursor; loading keeps every field within its range and
// takes the steps from the running tables, so that a state of another rate
// keeps its pitch.
void PsgChipFields(StateIo& io) {
  PsgChip c = Psg;
  io.Masked(c.currentChannel, 3);
  io.Masked(c.currentRegister, 7);
  io.Array(c.registers);
  io.Array(c.counters);
  io.Array(c.steps);
  io.Array(c.levels);
  io.Field(c.noiseFeedback);
  io.Masked(c.noiseShift, 0x3FFFFu);
  if (!io.Loading() || !io.Ok()) return;
  // Tone dividers are 10 bits; a latch stores 4 bits into the volume and
  // noise registers (the noise register's bit 3 is kept, unused).
  for (int i = 0; i < 8; ++i) c.registers[i] &= (i & 1) || i == 6 ? 15 : 0x3FF;
  for (int ch = 0; ch < 3; ++ch) c.steps[ch] = PsgStepTable[c.registers[2 * ch]];
  c.steps[3] = (c.registers[6] & 3) == 3 ? static_cast<int32_t>(static_cast<uint32_t>(c.steps[2]) >> 1)
                                          : PsgNoiseStepTable[c.registers[6] & 3];
  for (int32_t& v : c.levels) v = std::clamp(v, 0, PsgVolumeTable[0]);
  if (c.noiseFeedback != 0x12000 && c.noiseFeedback != 0x8000) c.noiseFeedback = 0x8000;
  Psg = c;
}

}  // namespace

void PsgSaveState(uint8_t* block) {
  StateIo io = StateIo::Saver(block, kPsgStateSize);
  PsgChipFields(io);
}

void PsgLoadState(const uint8_t* block) {
  StateIo io = StateIo::Loader(block, kPsgStateSize);
  PsgChipFields(io);
}

void PsgStateFields(StateIo& io) {
  if (io.Saving()) PsgSaveRegs();
  int32_t saved[8];
  std::copy_n(PsgSavedRegs, 8, saved);
  io.Seek(sl::kPsgRegisters);
  io.Array<2>(saved);
  io.Seek(sl::kPsgChip);
  if (io.Loading()) {
    // The port replay first (it sets the latches), then the record itself.
    if (!io.Ok() || !io.Peek(sl::kPsgChip, kPsgStateSize)) return io.Fail("the image ends before the PSG");
    for (int i = 0; i < 8; ++i) PsgSavedRegs[i] = saved[i] & 0x3FF;
    PsgRestoreRegs();
  }
  PsgChipFields(io);
}
