// Declarations shared inside the Z80 core: flag bits, the memory paths,
// flag tables, the dispatch tables and the interrupt step.
#pragma once
#include <array>
#include <cstdint>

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
// the VDP ports, the window on 68000 space).
inline uint32_t RdB(Z80Context& z, uint32_t a) {
  if (Z80Hooks.Active) Z80Hooks.Dispatch(CpuHookEvent::kReadByte, a, 1);
  if (a <= z.FastRamLimit) return z.FastRam[a & z.FastRamMask];
  return z.ReadBytePages[a >> 8](a) & 0xFF;
}
inline uint32_t RdW(Z80Context& z, uint32_t a) {
  if (Z80Hooks.Active) Z80Hooks.Dispatch(CpuHookEvent::kReadWord, a, 2);
  if (a <= z.FastRamLimit) {
    uint32_t o = a & z.FastRamMask;
    return z.FastRam[o] | (z.FastRam[(o + 1) & z.FastRamMask] << 8);
  }
  return z.ReadWordPages[a >> 8](a) & 0xFFFF;
}
inline void WrB(Z80Context& z, uint32_t a, uint32_t v) {
  if (a <= z.FastRamLimit) {
    uint32_t o = a & z.FastRamMask;
    z.FastRam[o] = static_cast<uint8_t>(v);
    if (Z80Hooks.Active) Z80Hooks.Dispatch(CpuHookEvent::kWriteByte, o, 1);
  } else {
    z.WriteBytePages[a >> 8](a, v & 0xFF);
    if (Z80Hooks.Active) Z80Hooks.Dispatch(CpuHookEvent::kWriteByte, a, 1);
  }
}
inline void WrW(Z80Context& z, uint32_t a, uint32_t v) {
  if (a <= z.FastRamLimit) {
    uint32_t o = a & z.FastRamMask;
    z.FastRam[o] = static_cast<uint8_t>(v);
    z.FastRam[(o + 1) & z.FastRamMask] = static_cast<uint8_t>(v >> 8);
    if (Z80Hooks.Active) Z80Hooks.Dispatch(CpuHookEvent::kWriteWord, o, 2);
  } else {
    z.WriteWordPages[a >> 8](a, v & 0xFFFF);
    if (Z80Hooks.Active) Z80Hooks.Dispatch(CpuHookEvent::kWriteWord, a, 2);
  }
}
inline void Push(Z80Context& z, uint32_t v) {
  z.SP = static_cast<uint16_t>(z.SP - 2);
  WrW(z, z.SP, v);
}
inline uint32_t Pop(Z80Context& z) {
  uint32_t v = RdW(z, z.SP);
  z.SP = static_cast<uint16_t>(z.SP + 2);
  return v;
}

// Wait loops (z80_wait_loops.cpp), called by a branch taken back from
// branchPc to head (its cycles charged); the run goes on from head.
void TrySkipWaitLoop(Z80Context& z, uint32_t head, uint32_t branchPc);
// A NOP at z.Pc about to run, not charged yet: crosses the NOP run from
// there as far as the slice reaches (at least the one NOP).
void RunNops(Z80Context& z);
inline bool WaitLoopShortcuts() { return Z80Shortcuts.SkipWaitLoops && !Z80Hooks.Active; }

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

// Interrupt check at slice start and at a slice-end resumption.
void Z80ServiceInterrupts(Z80Context& z);
// Applies a reset requested while Z80Exec ran.
void Z80ApplyPendingReset(Z80Context& z);
