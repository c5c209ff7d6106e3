// Stand-in for the main 68000 until the interpreter lands: it executes
// nothing and only keeps the time the frame functions give it.
#include <cstring>

#include "cpu/m68k/m68k.h"

namespace {
// The state the functions below share; a run moves only its Odometer, and Pc changes only through
// M68kSetState.
M68kContext g_main;
}

uint32_t M68kInit() { return 0; }
uint32_t M68kRun(uint32_t target) {
  // The signed difference keeps a target ahead across the 32-bit wrap: from 0xFFFFFFF0 to 0x10 is
  // 32 cycles.
  if (static_cast<int32_t>(target - g_main.Odometer) <= 0) return M68K_RUN_TARGET_NOT_AHEAD;
  g_main.Odometer = target;
  return M68K_RUN_SLICE_OUT;
}
uint32_t M68kReset() {
  g_main.Interrupts[0] = 0;
  g_main.Sr = 0x2700;
  return 0;
}
uint32_t M68kSetIrq(uint32_t level, int32_t) {
  // Replaces the level set before, and 0 clears it; no run takes it, so it stays until
  // overwritten.
  g_main.Interrupts[0] = static_cast<uint8_t>(level & 7);
  return 0;
}
void M68kFlushIrq() {}
uint32_t M68kStateSize() { return sizeof(M68kContext); }
uint32_t M68kGetState(M68kContext* d) { std::memcpy(d, &g_main, sizeof g_main); return 0; }
uint32_t M68kSetState(const M68kContext* s) { std::memcpy(&g_main, s, sizeof g_main); return 0; }
uint32_t M68kFetchWord(uint32_t) { return 0xFFFFFFFFu; }
uint32_t M68kReadOdometer() { return g_main.Odometer; }
// Targets passed to M68kRun after this count from zero.
uint32_t M68kTakeOdometer() { uint32_t o = g_main.Odometer; g_main.Odometer = 0; return o; }
uint32_t M68kOdometerControl(uint32_t take) { return take ? M68kTakeOdometer() : M68kReadOdometer(); }
uint32_t M68kEndSlice() { return 0; }
void M68kBurnCycles(int32_t) {}
// A negative count moves the time back: -4 adds 0xFFFFFFFC, which wraps.
void M68kAddCycles(int32_t c) { g_main.Odometer += static_cast<uint32_t>(c); }
uint32_t M68kReadPc() { return g_main.Pc; }
// The live byte: writes through it skip M68kSetIrq's mask.
uint8_t& M68kMainInterruptByte() { return g_main.Interrupts[0]; }
