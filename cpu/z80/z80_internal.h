// Declarations shared inside the Z80 core: flag bits, the memory paths,
// flag tables, the dispatch tables and the interrupt step.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>

#include "cpu/z80/z80.h"
#include "cpu/hooks.h"

namespace z80 {

constexpr uint8_t kS = 0x80, kZ = 0x40, kY = 0x20, kH = 0x10, kX = 0x08, kPV = 0x04, kN = 0x02, kC = 0x01;
constexpr uint8_t kXY = kY | kX;

// Eight bytes as one word, in host order (comparisons of code and memory).
inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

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
  uint32_t branchPc = 0xFFFFFFFFu, head = 0;
  uint16_t rest = 0;
  bool kept = false;
};
extern LoopGate LoopGates[32];
// A back branch, its cycles charged, that TrySkipWaitLoop would only count
// off as resting: counts it off and answers true (no call needed). A count
// below zero or a signal (Flow) leaves it to TrySkipWaitLoop.
[[gnu::always_inline]] inline bool LoopResting(int32_t count, uint32_t flow, uint32_t head, uint32_t branchPc) {
  LoopGate& g = LoopGates[(branchPc ^ (branchPc >> 5)) & 31];
  if (g.rest == 0 || g.kept || g.branchPc != branchPc || g.head != head || count < 0 || flow) return false;
  --g.rest;
  return true;
}
// A NOP at z.Pc about to run, not charged yet: crosses the NOP run from
// there as far as the slice reaches (at least the one NOP).
void RunNops(Z80Context& z);
inline bool WaitLoopShortcuts() { return Z80Shortcuts.SkipWaitLoops && !Z80Hooks.Active; }
// The back branches call TrySkipWaitLoop for either kind of wait-loop shortcut.
inline bool LoopProbes() {
  return (Z80Shortcuts.SkipWaitLoops || Z80Shortcuts.ResumeWaitLoops || Z80Shortcuts.StreamLoops) && !Z80Hooks.Active;
}
// Streaming loops: a short loop that works on every pass is kept as a line
// of its instructions (z80_stream_loops.cpp) and run by the interpreter's own
// handlers, taken from that line rather than fetched (RunStreamLine in
// z80_ops.cpp).
//
// The main-table instructions the stream runner runs, by opcode: their
// length in bytes, 0 for the others (the prefixes; HALT, DI and EI, which
// signal the loop; the calls, returns and restarts, which go through the
// stack out of the line).
constexpr uint32_t StreamOpLength(uint32_t op) {
  const uint32_t x = op >> 6, y = (op >> 3) & 7, w = op & 7;
  if (op == 0xCB || op == 0xDD || op == 0xED || op == 0xFD || op == 0x76 || op == 0xF3 || op == 0xFB) return 0;
  if (x == 3 && (w == 0 || w == 4 || w == 7 || op == 0xC9 || op == 0xCD || op == 0xE9)) return 0;
  if (x == 0) {
    if (w == 0) return y >= 2 ? 2 : 1;        // DJNZ, JR; NOP, EX AF,AF'
    if (w == 1) return (y & 1) == 0 ? 3 : 1;  // LD rp,nn; ADD HL,rp
    if (w == 2) return y >= 4 ? 3 : 1;        // the (nn) forms; the (BC), (DE) forms
    if (w == 6) return 2;                     // LD r,n
    return 1;
  }
  if (x == 3) {
    if (w == 2 || op == 0xC3) return 3;      // JP cc,nn; JP nn
    if (w == 6 || op == 0xD3 || op == 0xDB) return 2;  // ALU n; OUT (n),A; IN A,(n)
  }
  return 1;
}
// Whether such an instruction is a branch (JR, DJNZ, JP, each form).
constexpr bool StreamOpBranches(uint32_t op) {
  return op == 0x10 || op == 0x18 || (op & 0xE7) == 0x20 || op == 0xC3 || (op & 0xC7) == 0xC2;
}
// Whether such an instruction writes memory.
constexpr bool StreamOpStores(uint32_t op) {
  return op == 0x02 || op == 0x12 || op == 0x22 || op == 0x32 || op == 0x34 || op == 0x35 || op == 0x36 ||
         (op >= 0x70 && op <= 0x77 && op != 0x76) || (op & 0xCF) == 0xC5 || op == 0xE3;
}
constexpr uint32_t kStreamSteps = 24;  // instructions of a line, at most
constexpr uint32_t kStreamCode = 64;   // code bytes of a line, at most
constexpr uint8_t kNoStreamStep = 0xFF;
// One instruction of a line: its bytes (the opcode first) and address.
struct StreamStep {
  uint8_t bytes[3];
  uint16_t pc;
};
// A loop as a line of instructions from its head to its branch back (the
// last of them), all in one fetch page: its code bytes as decoded, and by offset from the head the
// instruction that starts there.
struct StreamLine {
  uint32_t head = 0;
  const uint8_t* page = nullptr;  // the fetch page of its code
  uint32_t length = 0;            // code bytes from the head
  uint8_t code[kStreamCode];
  uint32_t steps = 0;
  StreamStep step[kStreamSteps];
  uint8_t stepAt[kStreamCode];
};
// The last write handler FetchSafeWriter named as changing no fetched
// memory, and the query that named it.
struct FetchSafeMemo {
  Z80WriteHandler writer = nullptr;
  bool (*by)(Z80WriteHandler) = nullptr;
};
extern FetchSafeMemo StreamSafeWriter;
// Whether the line's code still stands after a write through a page
// handler (a handler FetchSafeWriter names, or the bytes compared).
bool StreamCodeKept(const StreamLine& line, Z80WriteHandler writer);
// Runs the line from its instruction step (the Z80 at its PC, the count not
// below zero, no listener, nothing parked or signalled) by the interpreter's
// handlers: as far as the slice's check after an instruction lets it, or to
// the first instruction after which the PC is not one of the line's, a page
// handler asked for a reset, parked cycles, signalled or registered a
// listener, or a write reached the line's code.
void RunStreamLine(Z80Context& z, const StreamLine& line, uint32_t step);
// The runs of lines (RunStreamLine calls) since the start.
extern uint64_t StreamLineRuns;

// At a back branch to head (taken, its cycles charged) of a loop the probe
// found doing work on every pass, runs the loop's line as far as the slice
// reaches and answers true; false (nothing done) when the loop is not one.
bool RunStreamLoop(Z80Context& z, uint32_t head, uint32_t branchPc);
// At a slice start (no listener, nothing parked, no signal) on an
// instruction of a kept line (MayResumeStreamLoop): runs it from there
// (the slice may go on in the interpreter where it stops with cycles left).
void ResumeStreamLoop(Z80Context& z);
// By the low byte of the PC: that PC plus 0x10000 when it is an instruction
// of a kept line, else 0.
extern uint32_t StreamPcs[256];
// Set once a line has been kept (until the records are dropped): the one
// test a slice start makes while there is none.
extern bool StreamLoopsDecoded;
inline bool MayResumeStreamLoop(const Z80Context& z) {
  return StreamLoopsDecoded && StreamPcs[z.Pc & 0xFF] == (z.Pc | 0x10000u);
}
void ForgetStreamLoops();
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
