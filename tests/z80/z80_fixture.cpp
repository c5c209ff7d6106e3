/*
 * Backs the Z80 tests with one flat memory array and one event log. The page handlers and the hook
 * listener both append to gEvents, so page calls and hook events appear in the order they
 * happened. SetUp gives each test zeroed memory, an empty log and no callbacks, then applies the
 * layout between Z80Init and Z80Reset. A test may then call ConsoleLayout to replace the windows
 * before it runs code.
 */
#include "z80_fixture.h"

#include <cstring>

#include "cpu/hooks.h"

namespace z80test {

std::vector<Event> gEvents;
bool gLog = true;
uint8_t gMem[0x10000];
std::function<void(uint32_t, uint32_t)> gOnPageWrite;
std::function<void(uint32_t)> gOnExec;

namespace {
// The log keeps the address as the core passed it; only the array index is cut to 16 bits.
uint32_t PageReadByte(uint32_t a) {
  if (gLog) gEvents.push_back({'R', a, 1});
  return gMem[a & 0xFFFF];
}
uint32_t PageReadWord(uint32_t a) {
  if (gLog) gEvents.push_back({'R', a, 2});
  return gMem[a & 0xFFFF] | (gMem[(a + 1) & 0xFFFF] << 8);
}
void PageWriteByte(uint32_t a, uint32_t v) {
  if (gLog) gEvents.push_back({'W', a, v});
  gMem[a & 0xFFFF] = static_cast<uint8_t>(v);
  if (gOnPageWrite) gOnPageWrite(a, v);
}
// Stores the low byte first and wraps, so a word at FFFF puts its high byte at 0000. The callback
// runs last and therefore sees the new bytes in gMem.
void PageWriteWord(uint32_t a, uint32_t v) {
  if (gLog) gEvents.push_back({'W', a, v});
  gMem[a & 0xFFFF] = static_cast<uint8_t>(v);
  gMem[(a + 1) & 0xFFFF] = static_cast<uint8_t>(v >> 8);
  if (gOnPageWrite) gOnPageWrite(a, v);
}
}  // namespace

void FlatLayout(Z80Context& z, Z80ReadHandler readByte, Z80ReadHandler readWord, Z80WriteHandler writeByte,
                Z80WriteHandler writeWord) {
  Z80SetFastRam(&z, gMem, 0xFFFF, 0x7FFF);
  Z80SetFetch(&z, 0x00, 0xFF, gMem);
  Z80SetReadByte(&z, 0x80, 0xFF, readByte);
  Z80SetReadWord(&z, 0x80, 0xFF, readWord);
  Z80SetWriteByte(&z, 0x80, 0xFF, writeByte);
  Z80SetWriteWord(&z, 0x80, 0xFF, writeWord);
}

void Z80Test::SetUp() {
  std::memset(gMem, 0, sizeof(gMem));
  gEvents.clear();
  gLog = true;
  gOnPageWrite = nullptr;
  gOnExec = nullptr;
  Z80Init(&z);
  FlatLayout(z, PageReadByte, PageReadWord, PageWriteByte, PageWriteWord);
  Z80Reset(&z);
}

void Z80Test::TearDown() {
  // The callbacks are globals and outlive the test, so they are dropped here before anything they
  // captured by reference goes away.
  gOnPageWrite = nullptr;
  gOnExec = nullptr;
}

void Z80Test::ConsoleLayout() {
  // The mask folds both halves onto the same 8 KB: 2005 & 1FFF is 0005.
  Z80SetFastRam(&z, gMem, 0x1FFF, 0x3FFF);
  Z80SetFetch(&z, 0x00, 0x1F, gMem);
  Z80SetFetch(&z, 0x20, 0x3F, gMem);
  Z80SetReadByte(&z, 0x40, 0xFF, PageReadByte);
  Z80SetReadWord(&z, 0x40, 0xFF, PageReadWord);
  Z80SetWriteByte(&z, 0x40, 0xFF, PageWriteByte);
  Z80SetWriteWord(&z, 0x40, 0xFF, PageWriteWord);
}

void Z80Test::Put(uint32_t address, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) gMem[address++ & 0xFFFF] = b;
}

std::vector<uint32_t> Z80Test::ExecPcs() const {
  std::vector<uint32_t> pcs;
  for (const auto& e : gEvents)
    if (e.kind == 'x') pcs.push_back(e.address);
  return pcs;
}

}  // namespace z80test

using z80test::gEvents;
using z80test::gLog;

namespace {

// The tests listen to every Z80 event.
void Listen(CpuHookEvent event, uint32_t address, uint32_t size) {
  switch (event) {
    case CpuHookEvent::kExec:
      // The exec event is logged before the callback runs, and the callback runs even when gLog is
      // off.
      if (gLog) gEvents.push_back({'x', address, 0});
      if (z80test::gOnExec) z80test::gOnExec(address);
      break;
    case CpuHookEvent::kReadByte:
    case CpuHookEvent::kReadWord:
      if (gLog) gEvents.push_back({'r', address, size});
      break;
    default:
      if (gLog) gEvents.push_back({'w', address, size});
      break;
  }
}
// The comma expression installs the listener during static initialization; the bool exists only to
// carry that side effect.
const bool gListening = (Z80Hooks = {true, Listen}, true);

}  // namespace
