// The parts of a 68000 context that both instances save alike, for the main
// 68000's groups of the state block and the sub 68000's of the CD part.
#pragma once
#include <cstdint>

#include "core/state_io.h"
#include "cpu/m68k/m68k.h"

// The two stack pointers as a state keeps them (A7 is the active one,
// OtherSp the other), and back into the context after a load.
struct M68kStackPointers {
  uint32_t Usp = 0, Ssp = 0;
  explicit M68kStackPointers(const M68kContext& c) {
    const bool super = (c.Sr & 0x2000u) != 0;
    Usp = super ? c.OtherSp : c.A[7];
    Ssp = super ? c.A[7] : c.OtherSp;
  }
  uint32_t Other(uint16_t sr) const { return (sr & 0x2000u) ? Usp : Ssp; }
};

// The 44 run-time bytes after SR, at the cursor. Between frames no run is
// active: the cached fetch bounds are found again at the start of every run,
// and the two host positions of the record are never stored.
void M68kRunWordFields(StateIo& io, M68kContext& c);
