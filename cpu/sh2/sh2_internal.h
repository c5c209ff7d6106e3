// Helpers shared by the SH2 core, its instruction handlers and its on-chip
// modules. Not part of the interface.
#pragma once
#include "cpu/sh2/sh2.h"

namespace sh2_detail {

// ---- Memory access through the handler tables ----
inline uint32_t ReadB(Sh2Context* c, uint32_t a) { return c->ReadByteHandlers[a >> 24](a, c); }
inline uint32_t ReadW(Sh2Context* c, uint32_t a) { return c->ReadWordHandlers[a >> 24](a, c); }
inline uint32_t ReadL(Sh2Context* c, uint32_t a) { return c->ReadLongHandlers[a >> 24](a, c); }
inline void WriteB(Sh2Context* c, uint32_t a, uint32_t d) { c->WriteByteHandlers[a >> 24](a, d, c); }
inline void WriteW(Sh2Context* c, uint32_t a, uint32_t d) { c->WriteWordHandlers[a >> 24](a, d, c); }
inline void WriteL(Sh2Context* c, uint32_t a, uint32_t d) { c->WriteLongHandlers[a >> 24](a, d, c); }

inline uint32_t SignByte(uint32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(v))); }
inline uint32_t SignWord(uint32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }

// ---- SR ----
inline uint32_t GetSr(const Sh2Context* c) {
  return c->SrT | (c->SrS << 1) | (c->SrImask << 4) | (c->SrMq << 8);
}
inline void SetSr(Sh2Context* c, uint32_t sr) {
  uint32_t e = Sh2SrTable[sr & 0x3F3];
  c->SrT = static_cast<uint8_t>(e);
  c->SrS = static_cast<uint8_t>(e >> 8);
  c->SrImask = static_cast<uint8_t>(e >> 16);
  c->SrMq = static_cast<uint8_t>(e >> 24);
}

// ---- Opcode fields and conditional branches ----
inline uint32_t N(uint32_t op) { return (op >> 8) & 15; }
inline uint32_t M(uint32_t op) { return (op >> 4) & 15; }
inline uint32_t Disp8(uint32_t op) { return SignByte(op) * 2; }
// BT / BF (no delay slot): 1 cycle on to the next instruction, 3 more when
// taken to the target.
inline void BranchNotTaken(Sh2Context* c) {
  c->CycleCounter -= 1;
  c->Pc += 2;
}
inline void BranchTaken(Sh2Context* c, uint32_t op) {
  c->Pc += Disp8(op) + 4;
  c->CycleCounter -= 4;
}

// ---- Poll loops (sh2_poll_loop.cpp) ----
// Called on BT (OnT) or BF taken back from the branch (its cycles charged):
// the passes of a poll loop that would only repeat are crossed in one step.
template <bool OnT>
void TryPollLoop(Sh2Context* c, uint32_t op);

// ---- Stopping a run ----
// The rest of the slice counts as used and nothing parked is added back.
inline void Stop(Sh2Context* c) {
  c->CycleCounter = -1;
  c->Stopping = 1;
}

// ---- Fetch regions ----
// Makes list entry i the current region.
void InstallRegion(Sh2Context* c, int i);
// The lookup of a computed target: v is the target + 4. Returns -1 when v lies
// in the current region, the list index of the first region that holds it, or
// -2 when none does.
int FindRegion(const Sh2Context* c, uint32_t v);
// Marks the CPU outside every fetch region with the PC v and stops the run.
void EnterOutsideFetch(Sh2Context* c, uint32_t v);
// Jumps to a computed target (Pc := target + 4 in the region that holds it);
// false (and the CPU stopped, OutsideFetch) when no region holds it.
bool JumpTo(Sh2Context* c, uint32_t target);
// The instruction at address a lies outside the current region's memory:
// looks for a region whose memory holds it and makes it current. False (and
// the CPU stopped, OutsideFetch) when there is none.
bool RefetchRegion(Sh2Context* c, uint32_t a);

// Fetches the instruction at address a; false when the CPU stopped instead.
inline bool Fetch(Sh2Context* c, uint32_t a, uint32_t* op) {
  uint32_t off = a - c->FetchBase;
  if (off >= c->FetchLimit) {
    if (!RefetchRegion(c, a)) return false;
    off = a - c->FetchBase;
  }
  const uint8_t* p = c->FetchHost + off;
  *op = (static_cast<uint32_t>(p[0]) << 8) | p[1];
  return true;
}

// Reads the halfword at address a from the current region's memory; false
// when it lies outside it.
inline bool PeekRegionWord(const Sh2Context* c, uint32_t a, uint32_t* w) {
  uint32_t off = a - c->FetchBase;
  if (off >= c->FetchLimit) return false;
  const uint8_t* p = c->FetchHost + off;
  *w = (static_cast<uint32_t>(p[0]) << 8) | p[1];
  return true;
}

// ---- Interrupts ----
void Sh2AcceptInterrupt(Sh2Context* c, uint32_t level, uint32_t vector);
// Accepts the pending interrupt when its level is above the mask.
void CheckInterrupt(Sh2Context* c);
// Sets the count aside so that the slice ends after the running instruction.
inline void Park(Sh2Context* c) {
  c->ParkedCycles += c->CycleCounter;
  c->CycleCounter = 0;
}

// ---- Loop shortcuts (sh2_loop_shortcuts.cpp) ----
// Called on a BRA to itself (0xAFFE), or on a BRA back to the instruction
// before it (0xAFFD), the PC that of the BRA: when the loop is an endless
// idle loop (NOP in the slot, and NOP before for 0xAFFD), turns it until the
// slice ends and returns true; false, with nothing done, otherwise.
bool TryBraSelfIdle(Sh2Context* c);
bool TryBraPrevIdle(Sh2Context* c);

// Called on a BF/S back (opcode op) once it is taken and its slot has run,
// the CPU at the top of the loop: makes at once what the execution loop
// would run of a copy loop with a bulk form until the slice or the loop
// ends (sh2_loop_shortcuts.cpp).
void TryCopyLoop(Sh2Context* c, uint32_t op);
// Called at the start of a run, before its first instruction: when the CPU
// is inside the copy loop last met (a slice end cut a pass), goes on with it
// as TryCopyLoop does, from the boundary where it stands. True when it made
// anything; the count may then be below 0, and the run ends at once.
bool ResumeCopyLoop(Sh2Context* c);

// ---- Instruction handlers that the core needs by name ----
void Sh2OpIllegal(Sh2Context* c, uint32_t op);
void Sh2SlotOpIllegal(Sh2Context* c, uint32_t op);

// ---- On-chip ----
void IoInit(Sh2Context* c, int isSlave);
void IoReset(Sh2Context* c);
void AdvanceTimers(Sh2Context* c);

}  // namespace sh2_detail
