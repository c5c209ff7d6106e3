// The 68000's and the Z80's maps walked address by address, in steps of
// their regions: every answer the shortcuts take from a region's kinds
// (a read that may be repeated, a counter's value, a writer that leaves the
// fetched code alone) is checked against what the region's own handlers do,
// so that a region given a wrong kind fails here.
#include "core/bus_kinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/main_bus.h"
#include "core/memory.h"
#include "core/system.h"
#include "core/vdp_ports.h"
#include "core/z80_map.h"
#include "cpu/m68k/m68k.h"
#include "cpu/z80/z80.h"
#include "rerecord/state_block.h"
#include "support/shell/state_machine.h"

namespace {

std::vector<uint8_t> State() {
  std::vector<uint8_t> block(StateBlockSize());
  block.resize(StateBuild(block.data(), block.size()));
  return block;
}

uint32_t Main68kRead(uint32_t a, uint32_t size) {
  return size == 1 ? Main68kReadByte(a) : Main68kReadWord(a);
}

// The addresses of the 68000's map: four in each 512 KB slot (a status
// port's offset among them), and every port of the VDP's block with some
// beyond it.
std::vector<uint32_t> Main68kAddresses() {
  std::vector<uint32_t> out;
  for (uint32_t slot = 0; slot < 32; ++slot)
    for (uint32_t offset : {0x0u, 0x4u, 0x1234u, 0x7FFFEu}) out.push_back(slot << 19 | offset);
  for (uint32_t port = 0; port < 0x40; ++port) out.push_back(0xC00000 + port);
  // The I/O registers: the version and controller ports, the Z80's bus
  // request and reset, the SRAM control and the bank registers.
  for (uint32_t a = 0xA10000; a < 0xA10020; ++a) out.push_back(a);
  for (uint32_t a : {0xA11100u, 0xA11101u, 0xA11200u, 0xA11201u}) out.push_back(a);
  for (uint32_t a = 0xA130F0; a < 0xA13100; ++a) out.push_back(a);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// The Z80's: the first bytes of every 256-byte page and every VDP port.
std::vector<uint32_t> Z80Addresses() {
  std::vector<uint32_t> out;
  for (uint32_t page = 0; page < 0x100; ++page)
    for (uint32_t offset : {0x0u, 0x1u, 0x82u}) out.push_back(page << 8 | offset);
  for (uint32_t port = 0; port < 0x20; ++port) out.push_back(0x7F00 + port);
  return out;
}

class BusKinds : public ::testing::Test {
 protected:
  void SetUp() override {
    state_test::InitOnce();
    ASSERT_EQ(state_test::Start(state_test::SomeRom()), 1);
    for (uint32_t n = 0; n < 30; ++n) state_test::RunFrame(n);
  }
};

TEST_F(BusKinds, Main68kReadsAnswerAsTheirHandlers) {
  const M68kShortcutsRecord& o = M68kShortcuts;
  // The VDP set to read VRAM, so that a read of the data port steps it.
  Main68kWriteWord(0xC00004, 0x0000);
  Main68kWriteWord(0xC00004, 0x0000);
  int pollables = 0, counters = 0;
  for (const uint32_t a : Main68kAddresses())
    for (const uint32_t size : {1u, 2u}) {
      if (size == 2 && (a & 1)) continue;
      SCOPED_TRACE(testing::Message() << std::hex << "0x" << a << " size " << size);
      const ReadKind kind = Main68kReadKind(a);
      uint32_t key = 0;
      const bool pollable = o.PollableRead(a, size);
      ASSERT_EQ(o.PollableKey(a, size, &key), pollable);
      // The quick test of the slot agrees with the kinds.
      EXPECT_EQ(pollable, size == 2 && kind == ReadKind::kStatus);
      if (pollable) {
        EXPECT_EQ(key, o.PollKey(a, size));
        ++pollables;
      }
      // A read that may be repeated changes nothing but the watched bytes,
      // which the loop brings back, and gives the same again.
      if (pollable || ReadsPlainly(kind)) {
        const std::vector<uint8_t> before = State();
        const uint32_t watched = VdpStatusWatched();
        const uint32_t first = Main68kRead(a, size);
        if (pollable) VdpStatusWatched() = watched;
        EXPECT_EQ(State(), before) << "the read changed the machine";
        EXPECT_EQ(Main68kRead(a, size), first);
        if (pollable) VdpStatusWatched() = watched;
        if (kind == ReadKind::kUnmapped) {
          EXPECT_EQ(first, 0u);
        }
      }
      // A counter gives at each cycle count what the handler reads then,
      // and its read changes nothing.
      uint32_t steady = 0;
      if (o.CounterAt(a, size, M68kReadOdometer(), &steady) == kNotACounter) continue;
      ++counters;
      for (int step = 0; step < 40; ++step) {
        M68kRun(M68kReadOdometer() + 1 + 23 * step);
        const uint32_t now = M68kReadOdometer();
        const std::vector<uint8_t> before = State();
        ASSERT_EQ(o.CounterAt(a, size, now, &steady), Main68kRead(a, size)) << "at " << now;
        EXPECT_EQ(State(), before) << "the counter's read changed the machine";
        EXPECT_GE(steady, 1u);
        // Through the cycles it is steady for, it stays.
        EXPECT_EQ(o.CounterAt(a, size, now + steady - 1, nullptr),
                  o.CounterAt(a, size, now, nullptr));
      }
    }
  // The status word (at two offsets) and the HV counter (its two bytes and
  // its word).
  EXPECT_EQ(pollables, 2);
  EXPECT_EQ(counters, 3);
}

TEST_F(BusKinds, Z80ReadsAndWritersAnswerAsTheirHandlers) {
  const Z80ShortcutsRecord& o = Z80Shortcuts;
  const uint32_t savedBase = Z80BankBase;
  // The window on work RAM, the cartridge, the Z80's own side and the VDP.
  for (const uint32_t base : {0xFF8000u, 0x000000u, 0xA00000u, 0xC00000u}) {
    Z80BankBase = base;
    for (const uint32_t a : Z80Addresses())
      for (const uint32_t size : {1u, 2u}) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << "0x" << a << " size " << size << " window 0x" << base);
        if (!o.PollableRead(a, size)) continue;
        const std::vector<uint8_t> before = State();
        const uint32_t first = size == 1 ? Z80ReadByte(a) : Z80ReadWord(a);
        EXPECT_EQ(State(), before) << "the read changed the machine";
        EXPECT_EQ(size == 1 ? Z80ReadByte(a) : Z80ReadWord(a), first);
      }
  }
  Z80BankBase = savedBase;
  // A chip's page (its writes named as leaving the fetched code alone)
  // writes no byte of the RAM the Z80 runs from, the window pointed at the Z80's own side included
  // (the 68000 holding the Z80's bus, so that its window reaches the RAM).
  Main68kWriteWord(0xA11100, 0x0100);
  Main68kWriteWord(0xA11200, 0x0100);
  int safe = 0;
  for (const uint32_t a : Z80Addresses()) {
    const Z80Page& page = Z80Pages[a >> 12];
    for (const bool word : {false, true}) {
      if (page.Write != WriteKind::kChip) continue;
      ++safe;
      SCOPED_TRACE(testing::Message() << std::hex << "0x" << a << (word ? " word" : " byte"));
      std::vector<uint8_t> ram(Z80Ram, Z80Ram + kZ80RamSize);
      Z80BankBase = 0xA00000;  // (the bank register's writes move it)
      if (word)
        Z80WriteWord(a, 0xA55A);
      else
        Z80WriteByte(a, 0x5A);
      EXPECT_EQ(std::vector<uint8_t>(Z80Ram, Z80Ram + kZ80RamSize), ram);
    }
  }
  Z80BankBase = savedBase;
  EXPECT_GT(safe, 0);
}

}  // namespace
