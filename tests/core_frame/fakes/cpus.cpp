// Recording fakes of the 68000 and the Z80.
#include <cstring>

#include "cpu/m68k/m68k.h"
#include "cpu/z80/z80.h"
#include "fakes/trace.h"
#include "video/vdp/vdp.h"

using fake::Log;

namespace {
M68kContext g_context;
}

uint32_t M68kInit() {
  Log("68k init");
  return 0;
}
// Moves the odometer instead of executing code. DuringRun comes first, so the log line shows the
// odometer as that callback left it. A call whose target is not ahead is logged too, but leaves
// the odometer alone.
uint32_t M68kRun(uint32_t target) {
  if (fake::DuringRun) fake::DuringRun(target);
  // The signed casts print a target below zero as a negative number. The mask keeps the status
  // bits that the line sequence changes: 0x80, 8 and 4.
  Log("68k run " + std::to_string(static_cast<int32_t>(target)) + " from " +
      std::to_string(static_cast<int32_t>(fake::Odometer68k)) + " status " +
      fake::Hex(Vdp.Status & 0x8C));
  // Comparing the signed difference survives wrap-around: from 0xFFFFFFF0 to 0x10 is 32 cycles
  // ahead.
  if (static_cast<int32_t>(target - fake::Odometer68k) <= 0) return M68K_RUN_TARGET_NOT_AHEAD;
  fake::Odometer68k = target + fake::Overshoot68k;
  return M68K_RUN_SLICE_OUT;
}
void M68kForgetShortcutRecords() {}
uint32_t M68kReset() {
  Log("68k reset");
  return 0;
}
uint32_t M68kSetIrq(uint32_t level, int32_t) {
  Log("68k irq " + std::to_string(level));
  return 0;
}
void M68kFlushIrq() {}
uint32_t M68kStateSize() { return sizeof(M68kContext); }
uint32_t M68kGetState(M68kContext* d) {
  // The live odometer is kept outside the context, so it is copied in before a save, and
  // M68kSetState copies it back out after a load. Without both steps a restored state would resume
  // at the wrong cycle.
  g_context.Odometer = fake::Odometer68k;
  std::memcpy(d, &g_context, sizeof g_context);
  return 0;
}
uint32_t M68kSetState(const M68kContext* s) {
  std::memcpy(&g_context, s, sizeof g_context);
  fake::Odometer68k = g_context.Odometer;
  return 0;
}
uint32_t M68kFetchWord(uint32_t) { return 0; }
uint32_t M68kReadOdometer() { return fake::Odometer68k; }
// Reads and zeroes in one step, so a frame's targets can count from 0. M68kReadOdometer leaves no
// trace, this one does.
uint32_t M68kTakeOdometer() {
  Log("68k take");
  uint32_t o = fake::Odometer68k;
  fake::Odometer68k = 0;
  return o;
}
uint32_t M68kOdometerControl(uint32_t take) {
  return take ? M68kTakeOdometer() : M68kReadOdometer();
}
uint32_t M68kEndSlice() { return 0; }
void M68kBurnCycles(int32_t) {}
void M68kAddCycles(int32_t c) {
  Log("68k add " + std::to_string(c));
  fake::Odometer68k += static_cast<uint32_t>(c);
}
uint32_t M68kReadPc() { return 0; }
// Hands out a reference into the stored context, so a write through it shows up in the next
// M68kGetState.
uint8_t& M68kMainInterruptByte() { return g_context.Interrupts[0]; }

// The Z80 record keeps the pages the core installs, for inspection.
Z80Context MainZ80;

void Z80Init(Z80Context* z) {
  // This wipes the page tables as well, so handlers and fetch pages must be installed after the
  // init.
  std::memset(z, 0, sizeof *z);
  fake::OdometerZ80 = 0;
  Log("z80 init");
}
void Z80Reset(Z80Context*) { Log("z80 reset"); }
void Z80ForgetShortcutRecords() {}
uint32_t Z80OutsideChanges = 0;
void Z80SetFastRam(Z80Context* z, uint8_t* buffer, uint32_t mask, uint32_t limit) {
  z->FastRam = buffer;
  z->FastRamMask = mask;
  z->FastRamLimit = limit;
}
// Both ends are inclusive page numbers, and host belongs to the first page: with first 0x20, page
// 0x21 gets host + 256. The 32-bit counter lets a range that ends at page 0xFF finish.
void Z80SetFetch(Z80Context* z, uint32_t first, uint32_t last, uint8_t* host) {
  for (uint32_t p = first & 0xFF; p <= (last & 0xFF); ++p)
    z->FetchPages[p] = host + (p - (first & 0xFF)) * 256;
}
void Z80SetReadByte(Z80Context* z, uint32_t first, uint32_t last, Z80ReadHandler h) {
  for (uint32_t p = first & 0xFF; p <= (last & 0xFF); ++p) z->ReadBytePages[p] = h;
}
void Z80SetReadWord(Z80Context* z, uint32_t first, uint32_t last, Z80ReadHandler h) {
  for (uint32_t p = first & 0xFF; p <= (last & 0xFF); ++p) z->ReadWordPages[p] = h;
}
void Z80SetWriteByte(Z80Context* z, uint32_t first, uint32_t last, Z80WriteHandler h) {
  for (uint32_t p = first & 0xFF; p <= (last & 0xFF); ++p) z->WriteBytePages[p] = h;
}
void Z80SetWriteWord(Z80Context* z, uint32_t first, uint32_t last, Z80WriteHandler h) {
  for (uint32_t p = first & 0xFF; p <= (last & 0xFF); ++p) z->WriteWordPages[p] = h;
}
void Z80ClearOdometer(Z80Context*) {
  Log("z80 clear");
  fake::OdometerZ80 = 0;
}
uint32_t Z80ReadOdometer(const Z80Context*) { return fake::OdometerZ80; }
// Lands exactly on the target, with no overshoot. The comparison is unsigned, unlike the one in
// M68kRun.
int32_t Z80Exec(Z80Context*, uint32_t target) {
  Log("z80 exec " + std::to_string(static_cast<int32_t>(target)));
  if (target <= fake::OdometerZ80) return -1;
  fake::OdometerZ80 = target;
  return 0;
}
// Moves the odometer without a run; its own log word lets a test tell a Z80 that was held from one
// that executed.
void Z80SetOdometer(Z80Context*, uint32_t value) {
  Log("z80 set " + std::to_string(static_cast<int32_t>(value)));
  fake::OdometerZ80 = value;
}
void Z80Irq(Z80Context*, uint32_t vector) { Log("z80 irq " + std::to_string(vector)); }
void Z80ClearState(Z80Context*) { Log("z80 clearstate"); }

// For the tests: the handler the core installed on a 256-byte page.
Z80ReadHandler FakeZ80PageReadByte(uint32_t page) { return MainZ80.ReadBytePages[page & 0xFF]; }
Z80WriteHandler FakeZ80PageWriteByte(uint32_t page) { return MainZ80.WriteBytePages[page & 0xFF]; }
Z80ReadHandler FakeZ80PageReadWord(uint32_t page) { return MainZ80.ReadWordPages[page & 0xFF]; }
Z80WriteHandler FakeZ80PageWriteWord(uint32_t page) { return MainZ80.WriteWordPages[page & 0xFF]; }
uint8_t* FakeZ80PageFetch(uint32_t page) { return MainZ80.FetchPages[page & 0xFF]; }

M68kShortcutsRecord M68kShortcuts;
Z80ShortcutsRecord Z80Shortcuts;
