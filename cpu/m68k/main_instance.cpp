// The main instance: the console's 68000. Its bus, work RAM and interrupt
// acknowledge are bound by the machine (core/m68k_binding.cpp).
#include "cpu/m68k/m68k.h"
#include "cpu/m68k/run.h"
#include "cpu/m68k/repeat_slices.h"

using Main = m68k::MainTraits;
// The context is one member of gCore. The running pc, the n, z, v and c flags and R sit beside it,
// so an access through MAIN_CTX does not reach them.
#define MAIN_CTX (m68k::gCore<Main>.ctx)

M68kShortcutsRecord M68kShortcuts;

uint32_t M68kInit() {
  m68k::BuildDispatchTable<Main>();
  return 0;
}
uint32_t M68kRun(uint32_t target) { return m68k::RunRepeatingSlices<Main>(target); }
uint32_t M68kReset() { return m68k::ResetImpl<Main>(); }
// Empties the records that loop skipping and slice repeating rely on. The totals returned by the
// three functions below are left alone and keep counting.
void M68kForgetShortcutRecords() {
  m68k::gLoopSites<Main> = {};
  m68k::gPollLoops<Main> = {};
  for (auto& pair : m68k::gPollTails<Main>) pair[0] = pair[1] = m68k::PollTail{};
  m68k::gSlices<Main> = {};
  m68k::gQuietBranch<Main> = {};
}
uint64_t M68kLoopPassesSkipped() { return m68k::gLoopPassesSkipped<Main>; }
uint64_t M68kCounterPassesSkipped() { return m68k::gCounterPassesSkipped<Main>; }
uint64_t M68kSlicesRepeated() { return m68k::gSlicesRepeated<Main>; }
uint32_t M68kSetIrq(uint32_t level, int32_t vector) { return m68k::SetIrqImpl<Main>(level, vector); }
void M68kFlushIrq() { m68k::FlushIrqImpl<Main>(); }
uint32_t M68kStateSize() { return sizeof(M68kContext); }
// Copies the context alone, byte for byte; destination must have room for M68kStateSize() bytes.
uint32_t M68kGetState(M68kContext* destination) {
  std::memcpy(destination, &MAIN_CTX, sizeof(M68kContext));
  return 0;
}
uint32_t M68kSetState(const M68kContext* source) {
  std::memcpy(&MAIN_CTX, source, sizeof(M68kContext));
  return 0;
}
uint32_t M68kFetchWord(uint32_t address) { return m68k::FetchWordImpl<Main>(address); }
uint32_t M68kReadOdometer() { return m68k::ReadOdometerImpl<Main>(); }
uint32_t M68kTakeOdometer() { return m68k::TakeOdometerImpl<Main>(); }
uint32_t M68kOdometerControl(uint32_t take) { return take ? M68kTakeOdometer() : M68kReadOdometer(); }
uint32_t M68kEndSlice() {
  m68k::EndSliceImpl<Main>();
  return 0;
}
void M68kBurnCycles(int32_t cycles) { m68k::BurnCyclesImpl<Main>(cycles); }
// Adjusts the odometer only, not the slice's remaining cycles. A negative count goes in as its
// 32-bit wrap: -4 is added as 0xFFFFFFFC.
void M68kAddCycles(int32_t cycles) { MAIN_CTX.Odometer += static_cast<uint32_t>(cycles); }
uint32_t M68kReadPc() { return m68k::ReadPcImpl<Main>(); }
// A reference into the live context, not a copy. STOP keeps its stopped bit in this same byte, so
// storing a whole new value replaces that bit too.
uint8_t& M68kMainInterruptByte() { return MAIN_CTX.Interrupts[0]; }
