// The main 68000's groups of the state block: the registers the way older
// readers find them (D0-D7, A0-A7, PC, SR, USP, SSP), the context from D0 to
// the interrupt bytes, SR again, and the run-time words after it.
#include "core/m68k_save.h"
#include "core/state_layout.h"
#include "cpu/m68k/m68k.h"

namespace sl = state_layout;

void Main68kStateFields(StateIo& io) {
  M68kContext c;
  M68kGetState(&c);

  M68kStackPointers sp(c);
  io.Seek(sl::kMain68kRegisters);
  io.Array(c.D);
  io.Array(c.A);
  io.Seek(sl::kMain68kPc);
  io.Field(c.Pc);
  io.Seek(sl::kMain68kSr);
  io.Field(c.Sr);
  io.Field(sp.Usp);
  io.Field(sp.Ssp);

  // The context image; it holds the same registers again and wins on load.
  io.Seek(sl::kMain68kContext);
  io.Array(c.D);
  io.Array(c.A);
  io.Field(c.OtherSp);
  io.Field(c.Pc);
  io.Field(c.Odometer);
  io.Array(c.Interrupts);
  io.Seek(sl::kMain68kContextSr);
  io.Masked(c.Sr, 0xA71Fu);  // T, S, the interrupt mask and the condition codes
  io.Skip(6);

  io.Seek(sl::kMain68kRunWords);
  M68kRunWordFields(io, c);

  if (io.Loading() && io.Ok()) {
    c.XFlag = static_cast<uint8_t>((c.Sr >> 4) & 1);
    M68kSetState(&c);
  }
}

void M68kRunWordFields(StateIo& io, M68kContext& c) {
  io.Field(c.CyclesAsked);
  io.Field(c.Leftover);
  io.Field(c.FetchLow);
  io.Field(c.FetchHigh);
  io.Masked(c.XFlag, 1);
  io.Masked(c.RunState, 0);  // a loaded context is never inside a run
  io.Masked(c.TraceFlag, 1);
  io.Skip(1);
  io.Field(c.SavedCount);
  io.Out<4>(uint32_t{0});  // SavedBase
  io.Out<4>(uint32_t{0});  // SavedPointer
  io.Field(c.LastAccessAddress);
  io.Array(c.Reserved);
}
