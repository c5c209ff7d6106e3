// The sub 68000's groups of the CD part: D0-D7, A0-A7, PC, SR, USP, SSP, the
// odometer and the eight interrupt bytes (the pending-level mask and the
// vector of each level), and the run-time words after SR.
#include "core/m68k_save.h"
#include "segacd/cd_state.h"
#include "segacd/sub68k.h"

namespace cl = cd_state_layout;

void Sub68kStateFields(StateIo& io) {
  M68kContext c;
  Sub68kGetState(&c);

  M68kStackPointers sp(c);
  io.Seek(cl::kSubData);
  io.Array(c.D);
  io.Seek(cl::kSubAddress);
  io.Array(c.A);
  io.Seek(cl::kSubPc);
  io.Field(c.Pc);
  io.Seek(cl::kSubSr);
  io.Masked(c.Sr, 0xA71Fu);  // T, S, the interrupt mask and the condition codes
  io.Field(sp.Usp);
  io.Field(sp.Ssp);
  io.Field(c.Odometer);
  io.Seek(cl::kSubInterrupts);
  io.Array(c.Interrupts);

  // Run-time words, as the main 68000 keeps them.
  io.Seek(cl::kSubRunWords);
  M68kRunWordFields(io, c);

  if (io.Loading() && io.Ok()) {
    c.OtherSp = sp.Other(c.Sr);
    c.XFlag = static_cast<uint8_t>((c.Sr >> 4) & 1);
    Sub68kSetState(&c);
  }
}
