// The sub 68000's groups of the CD part: D0-D7, A0-A7, PC, SR, USP, SSP, the
// odometer and the eight interrupt bytes (the pending-level mask and the
// vector of each level), and the run-time words after SR.
#include "segacd/cd_state.h"
#include "segacd/sub68k.h"

namespace cl = cd_state_layout;

void Sub68kStateFields(StateIo& io) {
  M68kContext c;
  Sub68kGetState(&c);

  // A7 is the active stack pointer, OtherSp the other one.
  const bool super = (c.Sr & 0x2000u) != 0;
  uint32_t usp = super ? c.OtherSp : c.A[7];
  uint32_t ssp = super ? c.A[7] : c.OtherSp;
  io.Seek(cl::kSubData);
  io.Array(c.D);
  io.Seek(cl::kSubAddress);
  io.Array(c.A);
  io.Seek(cl::kSubPc);
  io.Field(c.Pc);
  io.Seek(cl::kSubSr);
  io.Masked(c.Sr, 0xA71Fu);  // T, S, the interrupt mask and the condition codes
  io.Field(usp);
  io.Field(ssp);
  io.Field(c.Odometer);
  io.Seek(cl::kSubInterrupts);
  io.Array(c.Interrupts);

  // Run-time words, as the main 68000 keeps them: between frames no run is
  // active, and the host positions of the record are never stored.
  io.Seek(cl::kSubRunWords);
  io.Field(c.CyclesAsked);
  io.Field(c.Leftover);
  io.Field(c.FetchLow);
  io.Field(c.FetchHigh);
  io.Masked(c.XFlag, 1);
  io.Masked(c.RunState, 0);
  io.Masked(c.TraceFlag, 1);
  io.Skip(1);
  io.Field(c.SavedCount);
  io.Out<4>(uint32_t{0});  // SavedBase
  io.Out<4>(uint32_t{0});  // SavedPointer
  io.Field(c.LastAccessAddress);
  io.Array(c.Reserved);

  if (io.Loading() && io.Ok()) {
    c.OtherSp = (c.Sr & 0x2000u) ? usp : ssp;
    c.XFlag = static_cast<uint8_t>((c.Sr >> 4) & 1);
    Sub68kSetState(&c);
  }
}
