// Polls of a counter that moves with the cycle count (as the VDP's H and V
// counters do) crossed to the pass whose read ends them: slice by slice a
// run with the shortcut ends with the registers, flags, cycles, last access
// and memory of a run without it, for every form of the poll, slices of
// several lengths, interrupts between slices, and loops the shortcut must
// leave alone (three other instructions, a write, a location that is no counter).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/main_bus.h"
#include "core/shortcuts.h"
#include "core/memory.h"
#include "cpu/m68k/m68k.h"
#include "cpu/m68k/wait_loops.h"
#include "support/case_name.h"
#include "tests/m68k/main_instance.h"

namespace {

// A slow counter at 0xC00008 (one step every 700 cycles) and a fast one at
// 0xC00009 (every 3 cycles); the word at 0xC00008 is both. The other ports
// read as the fast one, but only the two are named counters.
uint32_t SlowAt(uint32_t odometer) { return (odometer / 700) & 0xFF; }
uint32_t FastAt(uint32_t odometer) { return (odometer / 3) & 0xFF; }
uint32_t CounterByte(uint32_t a) {
  a &= 0xFFFFFF;
  if (a == 0xC00008) return SlowAt(M68kReadOdometer());
  if (a == 0xC00009) return FastAt(M68kReadOdometer());
  return FastAt(M68kReadOdometer());  // another port: moving too, but named no counter
}
uint32_t CounterWord(uint32_t a) {
  if ((a & 0xFFFFFF) == 0xC00008) return SlowAt(M68kReadOdometer()) << 8 | FastAt(M68kReadOdometer());
  return 0x5A5A;
}
uint32_t FakeCounterAt(uint32_t a, uint32_t size, uint32_t odometer, uint32_t* steady) {
  a &= 0xFFFFFF;
  const uint32_t slow = 700 - odometer % 700, fast = 3 - odometer % 3;
  if (size == 1 && a == 0xC00008) {
    if (steady) *steady = slow;
    return SlowAt(odometer);
  }
  if (size == 1 && a == 0xC00009) {
    if (steady) *steady = fast;
    return FastAt(odometer);
  }
  if (size == 2 && a == 0xC00008) {
    if (steady) *steady = std::min(slow, fast);
    return SlowAt(odometer) << 8 | FastAt(odometer);
  }
  return kNotACounter;
}

struct SliceEnd {
  m68k_test::RunEnd cpu;
  uint32_t ram;
  bool operator==(const SliceEnd&) const = default;
};

struct Case {
  const char* name;
  std::vector<uint32_t> loop;  // at 0x200, its branch back last
  int slice;
  int irqAt;    // before this slice level 4 is requested (-1: never)
  bool skips;   // the shortcut crosses passes
};

// After the loop: D6 counts the waits into work RAM, D7 steps the value
// some loops wait for, then back to 0x200.
const std::vector<uint32_t> kAfter = {0x5286,                  // ADDQ.L #1,D6
                                      0x23C6, 0x00FF, 0x0010,  // MOVE.L D6,(0xFF0010).L
                                      0x5207,                  // ADDQ.B #1,D7
                                      0x4EF8, 0x0200};         // JMP (0x200).W

const Case kCases[] = {
    {"CMP.B (A0),D7 / BNE", {0xBE10, 0x66FC}, 488, -1, true},
    {"CMP.B 9(A1),D7 / BNE, slices a few passes long", {0xBE29, 0x0009, 0x66FA}, 61, -1, true},
    {"CMPI.B #n,(xxx).L / BNE", {0x0C39, 0x0003, 0x00C0, 0x0008, 0x66F6}, 488, -1, true},
    {"CMP.B 9(A1),D7 / BNE on the fast counter", {0xBE29, 0x0009, 0x66FA}, 301, -1, true},
    {"CMP.B 8(A1),D7 / BHI", {0xBE29, 0x0008, 0x62FA}, 3001, -1, true},
    {"MOVE.B (A0),D1 / CMP.B D7,D1 / BNE", {0x1210, 0xB207, 0x66FA}, 488, 40, true},
    {"MOVE.B (A0),D1 / CMP.B D1,D7 / BNE", {0x1210, 0xBE01, 0x66FA}, 488, -1, true},
    {"MOVE.B (xxx).L,D2 / CMPI.B #n,D2 / BCS", {0x1439, 0x00C0, 0x0009, 0x0C02, 0x0090, 0x65F4}, 488, 30, true},
    {"MOVE.B (xxx).L,D2 / CMP.B #n,D2 / BCS", {0x1439, 0x00C0, 0x0009, 0xB43C, 0x00C0, 0x65F4}, 1000, -1, true},
    {"TST.B 1(A0) / BMI", {0x4A28, 0x0001, 0x6BFA}, 488, -1, true},
    {"BTST #6,(xxx).L / BEQ", {0x0839, 0x0006, 0x00C0, 0x0009, 0x67F6}, 488, -1, true},
    {"MOVE.B (A0),D1 / BTST #1,D1 / BNE", {0x1210, 0x0801, 0x0001, 0x66F8}, 700, -1, true},
    {"MOVE.W (A0),D4 / ANDI.W #0x0F00,D4 / BNE", {0x3810, 0x0244, 0x0F00, 0x66F8}, 488, 25, true},
    {"MOVE.W (A0),D4 / ANDI.W #0x0180,D4 / BEQ, the mask in both bytes", {0x3810, 0x0244, 0x0180, 0x67F8}, 488, -1,
     true},
    {"MOVE.W (A0),D4 / BTST #9,D4 / BEQ", {0x3810, 0x0804, 0x0009, 0x67F8}, 700, 25, true},
    {"MOVE.W (A0),D4 / BTST #7,D4 / BEQ", {0x3810, 0x0804, 0x0007, 0x67F8}, 488, -1, true},
    {"CMP.W (A0),D5 / BHI.W", {0xBA50, 0x6200, 0xFFFC}, 488, -1, true},
    // Conditions that look at N and V: the flags of the compare in full.
    {"CMP.B 9(A1),D7 / BGT", {0xBE29, 0x0009, 0x6EFA}, 488, -1, true},
    {"CMP.B 9(A1),D7 / BVC", {0xBE29, 0x0009, 0x68FA}, 300, -1, true},
    {"CMPI.B #n,(xxx).L / BLT", {0x0C39, 0x0040, 0x00C0, 0x0009, 0x6DF6}, 488, 30, true},
    {"MOVE.B 1(A0),D1 / CMP.B D1,D7 / BLE", {0x1228, 0x0001, 0xBE01, 0x6FF8}, 488, -1, true},
    {"MOVE.W (A0),D4 / CMPI.W #n,D4 / BGE", {0x3810, 0x0C44, 0x0340, 0x6CF8}, 700, -1, true},
    {"MOVE.B 1(A0),D1 / BTST #1,D1 / BPL, N of the read", {0x1228, 0x0001, 0x0801, 0x0001, 0x6AF6}, 488, -1,
     true},
    {"a poll of another port", {0xBE29, 0x000A, 0x66FA}, 488, -1, false},
    {"MOVE.W (A0),D4 / ANDI.W #0xFF00,D4 / CMPI.W #0x0300,D4 / BNE",
     {0x3810, 0x0244, 0xFF00, 0x0C44, 0x0300, 0x66F4}, 488, 25, true},
    {"MOVE.B (A0),D5 / ANDI.B #0x0F,D5 / CMPI.W #0x0503,D5 / BCS, the upper byte kept",
     {0x1A10, 0x0205, 0x000F, 0x0C45, 0x0503, 0x65F4}, 700, -1, true},
    {"three instructions", {0x1210, 0x5201, 0xB207, 0x66F8}, 488, -1, false},
    {"ANDI then a compare of another register", {0x3810, 0x0244, 0xFF00, 0x0C45, 0x0500, 0x66F4}, 488, -1, false},
    {"a poll that writes", {0x1210, 0x13C1, 0x00FF, 0x0020, 0xB207, 0x66F4}, 488, -1, false},
};

std::vector<SliceEnd> RunCase(const Case& k, bool shortcut, uint64_t& skipped) {
  M68kContext c{};
  c.Sr = 0x2000;
  c.A[7] = 0xFFFF00;
  c.A[0] = 0xC00008;
  c.A[1] = 0xC00000;
  c.D[5] = 0x0500;
  c.D[7] = 2;
  c.Pc = 0x200;
  m68k_test::StartMainInstance(c);
  uint32_t a = 0x200;
  for (uint32_t w : k.loop) m68k_test::RomPoke16(a, w), a += 2;
  for (uint32_t w : kAfter) m68k_test::RomPoke16(a, w), a += 2;
  // Level 4: D7 moves on.
  m68k_test::RomCode(0x300, {0x5A07,    // ADDQ.B #5,D7
                             0x4E73});  // RTE
  m68k_test::RomPoke16(0x70, 0x0000);
  m68k_test::RomPoke16(0x72, 0x0300);
  m68k::gCounterSites<m68k::MainTraits> = {};
  M68kShortcuts.SkipCounterPolls = shortcut;
  const uint64_t before = m68k::gCounterPassesSkipped<m68k::MainTraits>;
  std::vector<SliceEnd> out;
  uint32_t target = 0;
  for (int i = 0; i < 120; ++i) {
    if (i == k.irqAt) M68kSetIrq(4, -1);
    target += static_cast<uint32_t>(k.slice);
    M68kRun(target);
    SliceEnd e{m68k_test::TakeRunEnd(), 0};
    std::memcpy(&e.ram, &Main68kRam[0x10], 4);
    out.push_back(e);
  }
  skipped = m68k::gCounterPassesSkipped<m68k::MainTraits> - before;
  return out;
}

class CounterPolls : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    saved_ = M68kShortcuts;
    saved24_ = Main68kBusMap.ReadSlot(24);
    Main68kBusMap.MapRead(24, {CounterByte, CounterWord, ReadKind::kCounter});
    // The cartridge's first 4 MB as the machine maps them (the vectors).
    for (int slot = 0; slot < 8; ++slot) {
      savedRom_[slot] = Main68kBusMap.ReadSlot(slot);
      Main68kBusMap.MapRead(slot, GenesisHandlerSet.Read[slot]);
    }
    // The counter shortcut alone.
    ShortcutSwitches::Only(*FindShortcut("M68kShortcuts.SkipCounterPolls")).Apply();
    M68kShortcuts.CounterAt = FakeCounterAt;
  }
  void TearDown() override {
    m68k::gCounterSites<m68k::MainTraits> = {};
    M68kShortcuts = saved_;
    Main68kBusMap.MapRead(24, saved24_);
    for (int slot = 0; slot < 8; ++slot) Main68kBusMap.MapRead(slot, savedRom_[slot]);
  }
  ShortcutSwitchesKept kept_;
  M68kShortcutsRecord saved_;
  Main68kReadSlot saved24_;
  Main68kReadSlot savedRom_[8];
};

TEST_P(CounterPolls, EndEverySliceAsRunningEveryPass) {
  const Case& k = GetParam();
  uint64_t skippedOff = 0, skippedOn = 0;
  const std::vector<SliceEnd> plain = RunCase(k, false, skippedOff);
  const std::vector<SliceEnd> fast = RunCase(k, true, skippedOn);
  EXPECT_EQ(skippedOff, 0u);
  if (k.skips)
    EXPECT_GT(skippedOn, 0u) << "no pass was crossed";
  else
    EXPECT_EQ(skippedOn, 0u);
  // The loops end now and then (the waits are counted).
  EXPECT_GT(plain.back().cpu.d[6], 0u);
  ASSERT_EQ(plain.size(), fast.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    const m68k_test::RunEnd& a = plain[i].cpu;
    const m68k_test::RunEnd& b = fast[i].cpu;
    ASSERT_EQ(plain[i].ram, fast[i].ram) << "slice " << i;
    ASSERT_TRUE(a == b) << "slice " << i << ": pc " << std::hex << a.pc << "/" << b.pc << " odometer "
                        << a.odometer << "/" << b.odometer << " sr " << a.sr << "/" << b.sr << " d1 " << a.d[1]
                        << "/" << b.d[1] << " d4 " << a.d[4] << "/" << b.d[4] << " d6 " << a.d[6] << "/" << b.d[6]
                        << " d7 " << a.d[7] << "/" << b.d[7] << " last " << a.lastAccess << "/" << b.lastAccess;
  }
}

// Code rewritten in work RAM at a decided site: the new loop (no counter
// poll) runs as it is.
TEST_F(CounterPolls, CodeRewrittenAtASiteIsDecidedAgain) {
  auto run = [](bool shortcut) {
    M68kContext c{};
    c.Sr = 0x2700;
    c.A[7] = 0xFFFF00;
    c.A[0] = 0xC00008;
    c.D[7] = 0x40;
    c.Pc = 0xFF0100;
    m68k_test::StartMainInstance(c);
    auto poke = [](uint32_t a, uint32_t v) {
      Main68kRam[(a & 0xFFFF) ^ 1] = static_cast<uint8_t>(v >> 8);
      Main68kRam[((a + 1) & 0xFFFF) ^ 1] = static_cast<uint8_t>(v);
    };
    poke(0xFF0100, 0xBE10);  // CMP.B (A0),D7
    poke(0xFF0102, 0x66FC);  // BNE.S 0xFF0100
    poke(0xFF0104, 0x4E71);  // NOP (then the loop again)
    poke(0xFF0106, 0x60F8);  // BRA.S 0xFF0100
    m68k::gCounterSites<m68k::MainTraits> = {};
    M68kShortcuts.SkipCounterPolls = shortcut;
    std::vector<uint32_t> out;
    uint32_t target = 0;
    for (int i = 0; i < 80; ++i) {
      if (i == 40) poke(0xFF0100, 0x5247);  // ADDQ.W #1,D7: the loop now counts
      target += 488;
      M68kRun(target);
      M68kContext s;
      M68kGetState(&s);
      out.insert(out.end(), {s.Pc, s.D[7], s.Odometer, s.Sr});
    }
    return out;
  };
  EXPECT_EQ(run(false), run(true));
}

INSTANTIATE_TEST_SUITE_P(Forms, CounterPolls, ::testing::ValuesIn(kCases), kivo_test::CaseName{});

}  // namespace
