// Declarations shared inside the Z80 core: flag bits, the memory paths,
// flag tables, the dispatch tables and the interrupt step.
#pragma once
#include <array>
#include <cstdint>

#include "cpu/loop_crossing.h"
#include "cpu/z80/z80.h"
#include "cpu/hooks.h"

namespace z80 {

constexpr uint8_t kS = 0x80, kZ = 0x40, kY = 0x20, kH = 0x10, kX = 0x08, kPV = 0x04, kN = 0x02, kC = 0x01;
constexpr uint8_t kXY = kY | kX;

// AF (or AF') as one word: F's bits 5 and 3 are those of FlagsXY.
inline uint32_t PackAf(uint8_t a, uint8_t f, uint8_t flagsXY) {
  return static_cast<uint32_t>(a) << 8 | (f & 0xD7u) | (flagsXY & kXY);
}

// Memory paths: the fast RAM window, else the page handlers. The read hook
// comes before every read with the Z80 address; the write hook after every
// write, with the RAM offset for a write into the RAM window and the Z80
// address for one through a page handler (the sound chip, the bank register,
// the VDP ports, the window on 68000 space). The paths through a page
// handler or with a listener are out of line, so that the RAM path of a
// handler makes no call.
uint32_t RdBSlow(Z80Context& z, uint32_t a);
uint32_t RdWSlow(Z80Context& z, uint32_t a);
void WrBSlow(Z80Context& z, uint32_t a, uint32_t v);
void WrWSlow(Z80Context& z, uint32_t a, uint32_t v);

[[gnu::always_inline]] inline uint32_t RdB(Z80Context& z, uint32_t a) {
  if (__builtin_expect(!Z80Hooks.Active && a <= z.FastRamLimit, 1)) return z.FastRam[a & z.FastRamMask];
  return RdBSlow(z, a);
}
[[gnu::always_inline]] inline uint32_t RdW(Z80Context& z, uint32_t a) {
  if (__builtin_expect(!Z80Hooks.Active && a <= z.FastRamLimit, 1)) {
    uint32_t o = a & z.FastRamMask;
    return z.FastRam[o] | (z.FastRam[(o + 1) & z.FastRamMask] << 8);
  }
  return RdWSlow(z, a);
}
[[gnu::always_inline]] inline void WrB(Z80Context& z, uint32_t a, uint32_t v) {
  if (__builtin_expect(!Z80Hooks.Active && a <= z.FastRamLimit, 1)) {
    z.FastRam[a & z.FastRamMask] = static_cast<uint8_t>(v);
    return;
  }
  WrBSlow(z, a, v);
}
[[gnu::always_inline]] inline void WrW(Z80Context& z, uint32_t a, uint32_t v) {
  if (__builtin_expect(!Z80Hooks.Active && a <= z.FastRamLimit, 1)) {
    uint32_t o = a & z.FastRamMask;
    z.FastRam[o] = static_cast<uint8_t>(v);
    z.FastRam[(o + 1) & z.FastRamMask] = static_cast<uint8_t>(v >> 8);
    return;
  }
  WrWSlow(z, a, v);
}
[[gnu::always_inline]] inline void Push(Z80Context& z, uint32_t v) {
  z.SP = static_cast<uint16_t>(z.SP - 2);
  WrW(z, z.SP, v);
}
[[gnu::always_inline]] inline uint32_t Pop(Z80Context& z) {
  uint32_t v = RdW(z, z.SP);
  z.SP = static_cast<uint16_t>(z.SP + 2);
  return v;
}

// Wait loops (z80_wait_loops.cpp), called by a branch taken back from
// branchPc to head (its cycles charged); the run goes on from head.
void TrySkipWaitLoop(Z80Context& z, uint32_t head, uint32_t branchPc);
// The loop sites by back branch ((branchPc ^ branchPc >> 5) & 31): a site
// whose last probes found nothing lets rest branches pass before the next
// probe; kept is set while the site has a kept pass (which a branch to it
// may still resume).
struct LoopGate {
  loops::SiteKey<0> key;
  loops::Rest rest;  // the rest after declined probes
  bool kept = false;
  uint8_t passes = 1;  // the passes a probe of it makes (two for a loop that writes)
  int32_t cost = 0;    // cycles of its last pass
};
extern loops::SiteTable<LoopGate, 32> LoopGates;
// A back branch, its cycles charged, that TrySkipWaitLoop would only count
// off as resting: counts it off and answers true (no call needed). A count
// below zero or a signal (Flow) leaves it to TrySkipWaitLoop.
[[gnu::always_inline]] inline bool LoopResting(int32_t count, uint32_t flow, uint32_t head, uint32_t branchPc) {
  LoopGate& g = LoopGates.Slot(branchPc ^ (branchPc >> 5));
  if (g.rest.passes == 0 || g.kept || !g.key.Is(branchPc, head) || count < 0 || flow) return false;
  --g.rest.passes;
  return true;
}
// A NOP at z.Pc about to run, not charged yet: crosses the NOP run from
// there as far as the slice reaches (at least the one NOP).
void RunNops(Z80Context& z);
inline bool WaitLoopShortcuts() { return Z80Shortcuts.SkipWaitLoops && !Z80Hooks.Active; }
// The back branches call TrySkipWaitLoop for either kind of wait-loop shortcut.
inline bool LoopProbes() {
  return (Z80Shortcuts.SkipWaitLoops || Z80Shortcuts.ResumeWaitLoops) && !Z80Hooks.Active;
}
// At a slice start (no listener, nothing parked, no signal): when the Z80
// stands on a kept loop pass that still holds, runs the slice to its end and
// answers true (the count is then below zero).
bool ResumeWaitLoop(Z80Context& z);
// Whether a kept pass has an instruction at z.Pc (the cheap first test):
// by the low byte of the PC, that PC plus 0x10000, or 0.
extern uint32_t KeptPcs[256];
inline bool MayResumeWaitLoop(const Z80Context& z) { return KeptPcs[z.Pc & 0xFF] == (z.Pc | 0x10000u); }

// Handler-to-loop signals (Z80Context::Flow).
constexpr uint32_t kFlowDirect = 1;  // dispatch the next instruction at once (EI, DI)
constexpr uint32_t kFlowStop = 2;    // end the slice now (HALT, a cut block repeat)
// The opcodes whose handler may signal the loop (HALT, DI, EI, and the
// prefixes that lead to them or to the block repeats).
constexpr bool MaySignal(uint32_t op) {
  return op == 0x76 || (op & 0xF7) == 0xF3 || op == 0xED || (op & 0xDF) == 0xDD;
}

}  // namespace z80

using Z80Handler = void (*)(Z80Context& z);

// The seven dispatch tables: main, CB, ED, DD, FD, DDCB, FDCB.
struct Z80OpcodeTableSet {
  Z80Handler Main[256];
  Z80Handler CB[256];
  Z80Handler ED[256];
  Z80Handler DD[256];
  Z80Handler FD[256];
  Z80Handler DDCB[256];
  Z80Handler FDCB[256];
};
extern const Z80OpcodeTableSet Z80OpcodeTables;

// Flag tables: S, Z and bits 5/3 of a value; the same with parity; INC and DEC
// flags by the operand before the operation; DAA by A + 256C + 512N + 1024H.
extern const std::array<uint8_t, 256> Z80SzTable;
extern const std::array<uint8_t, 256> Z80SzpTable;
extern const std::array<uint8_t, 256> Z80IncFlagTable;
extern const std::array<uint8_t, 256> Z80DecFlagTable;
extern const std::array<uint16_t, 2048> Z80DaaTable;

// The instruction loop of a slice (z80_ops.cpp), from the instruction op
// (fetched, its exec hook called); Hooked calls the exec hook before every
// instruction. Answers kZ80LoopStopped when the slice has ended, or the
// opcode of the next instruction when a listener came in while the plain
// loop ran: the hooked loop is to take over from there.
constexpr uint32_t kZ80LoopStopped = 0x100;
template <bool Hooked>
uint32_t Z80RunLoop(Z80Context& z, uint32_t op);

// Interrupt check at slice start and at a slice-end resumption.
void Z80ServiceInterrupts(Z80Context& z);
// Whether Z80ServiceInterrupts would take one: an NMI, or a maskable
// request with IFF2 set (both 4 when set).
inline bool Z80InterruptDue(const Z80Context& z) { return (z.ILine & (kZ80LineNmi | z.IFF2)) != 0; }
// Applies a reset requested while Z80Exec ran.
void Z80ApplyPendingReset(Z80Context& z);
