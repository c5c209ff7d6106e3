// The main instance's longer polling loops taken in one step: a run with the
// shortcut gives, slice by slice, the registers, cycles, memory and device
// state of a run without it, where the loop keeps repeating, where what it
// reads changes between slices, where an interrupt arrives in the middle of
// a slice, and where the loop writes or reads a location it may not repeat.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/main_bus.h"
#include "core/shortcuts.h"
#include "core/memory.h"
#include "cpu/m68k/m68k.h"
#include "cpu/m68k/repeat_slices.h"
#include "tests/m68k/main_instance.h"

namespace {

// A device word at 0xC00004 standing for a status port: a read gives the word
// and clears its bit 5 (as the sprite collision bit of a status read).
struct FakeStatus {
  uint32_t word = 0;
  uint32_t key = 7;     // what else the read depends on
  uint32_t toggle = 0;  // bits every read flips (as the status's high byte)
};
FakeStatus gStatus;

uint32_t FakeReadWord(uint32_t a) {
  if ((a & 0xFFFFFE) != 0xC00004) return 0xFFFF;
  const uint32_t w = gStatus.word ^ gStatus.key << 8;  // the key shows in the word read
  gStatus.word = (gStatus.word & ~0x20u) ^ gStatus.toggle;
  return w & 0xFFFF;
}
// 0xC00006 is a port whose read may not be repeated.
bool FakePollable(uint32_t address, uint32_t size) { return size == 2 && address == 0xC00004; }
uint32_t FakeKey(uint32_t, uint32_t) { return gStatus.key; }

// RESETs the program ran (what a RESET does outside the CPU).
uint32_t gResets = 0;
void CountReset() { ++gResets; }

// What one slice ends with.
struct SliceEnd {
  uint32_t d[8], a[8], pc, sr, odometer, lastAccess, status, ram, resets;
  bool operator==(const SliceEnd&) const = default;
};

// kShort: the short form (a status read, a bit test, a branch back).
// kRamShort: a short loop testing a work RAM byte. kLong: kPure with more
// instructions in a pass than are kept one by one. kRamCmpLong / kRamCmpInd:
// a short loop comparing a register with the work RAM counter (CMP.L
// (xxx).L,Dn with a word branch; CMP.W (An),Dn), left when it reaches 12.
// kShortOtherPort: the short form on the port whose read may not be
// repeated, with a word branch (never proven: it rests ever longer).
// kInnerDelay: kPure with a delay loop inside, a pass of more instructions
// than a probe runs. kReset: kPure with a RESET (never run by a probe).
enum class Body {
  kPure,
  kWrites,
  kOtherPort,
  kShort,
  kRamShort,
  kLong,
  kRamCmpLong,
  kRamCmpInd,
  kShortOtherPort,
  kInnerDelay,
  kReset,
  kTasInd
};

struct Case {
  const char* name;
  Body body;
  uint32_t status;  // the status word at the start
  int slice;        // cycles per slice
  int slices;
  int flipStatusAt;     // before this slice the status bit 0 flips (-1: never)
  int bumpRamAt;        // before this slice the counter in work RAM goes up (-1: never)
  int irqAt;            // before this slice interrupt level 4 is requested (-1: never)
  int keyAt;            // before this slice the port's key changes (-1: never)
  bool skips;           // the shortcut takes passes in one step
  uint32_t turns = 0;   // status bits that flip before every slice
  uint32_t toggle = 0;  // status bits every read flips
  bool stirD7 = false;  // D7 (which no loop reads) is set anew before every slice
  int patchAt = -1;     // before this slice the word at patchAddress becomes patchWord
  uint32_t patchAddress = 0;
  uint16_t patchWord = 0;
  int d0HighAt = -1;  // before this slice D0's high word (which a word read keeps) changes
};

const Case kCases[] = {
    {"repeats to every slice end", Body::kPure, 0x0000, 488, 40, -1, -1, -1, -1, true},
    {"the first read clears a bit", Body::kPure, 0x0020, 488, 40, -1, -1, -1, -1, true},
    {"slices shorter than a pass", Body::kPure, 0x0000, 37, 200, -1, -1, -1, -1, false},
    {"long slices", Body::kPure, 0x0001, 3000, 20, -1, -1, -1, -1, true},
    {"the status changes between slices", Body::kPure, 0x0000, 488, 40, 12, -1, -1, -1, true},
    {"the port's key changes between slices", Body::kPure, 0x0000, 488, 40, -1, -1, -1, 7, true},
    {"work RAM changes between slices", Body::kPure, 0x0000, 488, 40, -1, 9, -1, -1, true},
    {"work RAM changes until the loop ends", Body::kPure, 0x0000, 488, 60, -1, 5, -1, -1, true},
    {"an interrupt handler changes what the loop reads", Body::kPure, 0x0000, 488, 60, -1, -1, 17,
     -1, true},
    {"an interrupt at a slice not a pass apart", Body::kPure, 0x0001, 301, 60, -1, -1, 23, -1,
     true},
    {"the status takes turns between two words", Body::kPure, 0x0000, 488, 60, -1, -1, -1, -1, true,
     0x0004},
    {"the path through the loop takes turns", Body::kPure, 0x0000, 488, 60, -1, -1, -1, -1, true,
     0x0001},
    {"a short loop with the status taking turns", Body::kShort, 0x0000, 488, 60, 41, -1, -1, -1,
     true, 0x0004},
    {"a short loop, an interrupt and its end", Body::kShort, 0x0020, 488, 60, 33, -1, 20, -1, true,
     0x0004},
    {"a short work RAM poll while the status takes turns", Body::kRamShort, 0x0000, 488, 60, -1, 25,
     -1, -1, true, 0x0004},
    {"a work RAM poll ended by an interrupt", Body::kRamShort, 0x0000, 301, 60, -1, -1, 31, -1,
     true, 0x0024},
    {"a bit the read clears set again between slices", Body::kShort, 0x0000, 488, 60, -1, -1, -1,
     -1, true, 0x0020},
    {"a bit the read clears set again, the longer loop", Body::kPure, 0x0000, 488, 60, -1, -1, -1,
     -1, true, 0x0020},
    {"a short loop, the port's key changing", Body::kShort, 0x0000, 488, 60, -1, -1, -1, 21, true,
     0x0020},
    {"a short loop whose reads take turns", Body::kShort, 0x0000, 488, 60, -1, -1, -1, -1, true,
     0x0004, 0xFF00},
    {"reads taking turns, slices not a pass apart", Body::kShort, 0x0000, 301, 60, 40, -1, 22, -1,
     true, 0x0020, 0xFF00},
    {"a longer loop whose reads take turns", Body::kPure, 0x0000, 488, 60, -1, 17, -1, -1, true,
     0x0004, 0xFF00},
    {"reads taking turns, the longer loop, slices not a pass apart", Body::kPure, 0x0000, 301, 80,
     40, 13, 29, -1, true, 0x0020, 0xFF00},
    {"a pass of many instructions, slices not a pass apart", Body::kLong, 0x0000, 1201, 80, 40, 13,
     29, -1, true, 0x0020, 0xFF00},
    {"long slices ending inside pairs of passes", Body::kPure, 0x0001, 2999, 30, -1, -1, -1, 11,
     true, 0x0004, 0xFF00},
    {"a compare with work RAM until it matches", Body::kRamCmpLong, 0x0000, 488, 60, -1, 4, -1, -1,
     true, 0x0004},
    {"a compare through An, an interrupt ending it", Body::kRamCmpInd, 0x0000, 301, 80, -1, 9, 37,
     -1, true, 0x0020},
    {"a loop that writes", Body::kWrites, 0x0000, 488, 40, -1, -1, -1, -1, false},
    {"a loop reading another port", Body::kOtherPort, 0x0000, 488, 40, -1, -1, -1, -1, false},
    {"a pass of more instructions than a probe runs", Body::kInnerDelay, 0x0000, 3000, 40, -1, -1, -1, -1,
     false},
    {"a loop with a RESET", Body::kReset, 0x0000, 488, 40, -1, -1, -1, -1, false},
    {"a TAS of work RAM through An", Body::kTasInd, 0x0000, 488, 60, -1, 9, -1, -1, false},
    {"a short loop reading another port, resting ever longer", Body::kShortOtherPort, 0x0000, 488, 400, -1, -1,
     97, -1, false},
    {"a short loop reading another port, its code changed while it rests", Body::kShortOtherPort, 0x0000, 301,
     400, -1, -1, 211, -1, false, 0, 0, false, 150, 0x204, 0x0004},
};

// head 0x200: the status port, a work RAM long, a bit test and arithmetic
// to a compare with D4, branched back over 28 bytes while lower.
void LoadProgram(Body body) {
  if (body == Body::kRamShort) {
    m68k_test::RomCode(0x200, {0x4A39, 0x00FF, 0x0013,  // TST.B (0xFF0013).L
                               0x67F8,                  // BEQ.S 0x200
                               0x5286,                  // ADDQ.L #1,D6
                               0x60FC});                // BRA.S -4
  } else if (body == Body::kRamCmpLong) {
    m68k_test::RomCode(0x200, {0xB8B9, 0x00FF, 0x0010,  // CMP.L (0xFF0010).L,D4
                               0x6600, 0xFFF8,          // BNE.W 0x200
                               0x5286,                  // ADDQ.L #1,D6
                               0x60FC});                // BRA.S -4
  } else if (body == Body::kRamCmpInd) {
    m68k_test::RomCode(0x200, {0x41F9, 0x00FF, 0x0012,  // LEA (0xFF0012).L,A0
                               0xB850,                  // CMP.W (A0),D4
                               0x66FC,                  // BNE.S 0x206
                               0x5286,                  // ADDQ.L #1,D6
                               0x60FC});                // BRA.S -4
  } else if (body == Body::kTasInd) {
    m68k_test::RomCode(0x200, {0x41F9, 0x00FF, 0x0013,  // LEA (0xFF0013).L,A0
                               0x4AD0,                  // TAS (A0)
                               0x67FC,                  // BEQ.S 0x206
                               0x5286,                  // ADDQ.L #1,D6
                               0x60FC});                // BRA.S -4
  } else if (body == Body::kShortOtherPort) {
    m68k_test::RomCode(0x200, {0x3039, 0x00C0, 0x0006,  // MOVE.W (0xC00006).L,D0
                               0x0800, 0x0000,          // BTST #0,D0
                               0x6600, 0xFFF4,          // BNE.W 0x200
                               0x5286,                  // ADDQ.L #1,D6
                               0x60FC});                // BRA.S -4
  } else if (body == Body::kShort) {
    m68k_test::RomCode(0x200, {0x3039, 0x00C0, 0x0004,  // MOVE.W (0xC00004).L,D0
                               0x0800, 0x0000,          // BTST #0,D0
                               0x67F4,                  // BEQ.S 0x200
                               0x5286,                  // ADDQ.L #1,D6
                               0x60FC});                // BRA.S -4
  } else {
    const uint32_t port = body == Body::kOtherPort ? 0x0006 : 0x0004;
    std::vector<uint16_t> code = {
        0x3039, 0x00C0, static_cast<uint16_t>(port),  // MOVE.W (0xC0000x).L,D0
        0x2239, 0x00FF, 0x0010,                       // MOVE.L (0xFF0010).L,D1
        0x0800, 0x0000,                               // BTST #0,D0
        0x6702,                                       // BEQ.S +2
        0xD281,                                       // ADD.L D1,D1
        0x2001,                                       // MOVE.L D1,D0
        0xD081};                                      // ADD.L D1,D0
    if (body == Body::kWrites)
      code.insert(code.end(), {0x33C0, 0x00FF, 0x0020});  // MOVE.W D0,(0xFF0020).L
    else if (body == Body::kInnerDelay)
      code.insert(code.end(), {0x743B,            // MOVEQ #59,D2
                               0x51CA, 0xFFFE});  // DBRA D2,*
    else if (body == Body::kReset)
      code.push_back(0x4E70);  // RESET
    else
      code.insert(code.end(), body == Body::kLong ? 15 : 3, 0x4E71);  // NOPs
    // CMP.L D4,D0, BCS.S 0x200
    code.push_back(0xB084);
    code.push_back(static_cast<uint16_t>(0x6500 | ((0x100 - 2 * (code.size() + 1)) & 0xFF)));
    code.insert(code.end(), {0x5286,    // ADDQ.L #1,D6
                             0x60FC});  // BRA.S -4
    for (size_t i = 0; i < code.size(); ++i) m68k_test::RomPoke16(0x200 + 2 * i, code[i]);
  }
  // Level 4: the counter goes up.
  m68k_test::RomCode(0x300, {0x52B9, 0x00FF, 0x0010,  // ADDQ.L #1,(0xFF0010).L
                             0x4E73});                // RTE
  m68k_test::RomPoke16(0x70, 0x0000);
  m68k_test::RomPoke16(0x72, 0x0300);
}

std::vector<SliceEnd> RunCase(const Case& k, bool shortcut, uint64_t& skipped,
                              bool repeatSlices = false, uint64_t* repeated = nullptr) {
  M68kContext c{};
  c.Sr = 0x2000;
  c.A[7] = 0xFFFF00;
  c.Pc = 0x200;
  c.D[4] = 12;
  c.ResetCallback = CountReset;
  m68k_test::StartMainInstance(c);
  LoadProgram(k.body);
  gStatus = FakeStatus{};
  gStatus.word = k.status;
  gStatus.toggle = k.toggle;
  gResets = 0;
  M68kShortcuts.SkipPollingLoops = shortcut;
  M68kShortcuts.SkipWaitLoops = shortcut;
  M68kShortcuts.RepeatSlices = repeatSlices;
  const uint64_t before = m68k::gLoopPassesSkipped<m68k::MainTraits>;
  const uint64_t repeatedBefore = m68k::gSlicesRepeated<m68k::MainTraits>;
  std::vector<SliceEnd> out;
  uint32_t target = 0;
  for (int i = 0; i < k.slices; ++i) {
    if (i == k.flipStatusAt) gStatus.word ^= 1;
    gStatus.word ^= k.turns;
    if (i == k.irqAt) M68kSetIrq(4, -1);
    if (i == k.keyAt) gStatus.key ^= 0x20;
    if (k.bumpRamAt > 0 && i > 0 && i % k.bumpRamAt == 0)
      ++Main68kRam[0x12];  // the long's low byte (host order)
    if (k.stirD7 || i == k.d0HighAt) {
      M68kContext s;
      M68kGetState(&s);
      if (k.stirD7) s.D[7] = 0x1000u + static_cast<uint32_t>(i);
      if (i == k.d0HighAt) s.D[0] = (s.D[0] & 0xFFFFu) | 0x5A5A0000u;
      M68kSetState(&s);
    }
    if (i == k.patchAt) m68k_test::RomPoke16(k.patchAddress, k.patchWord);
    target += static_cast<uint32_t>(k.slice);
    M68kRun(target);
    const m68k_test::RunEnd r = m68k_test::TakeRunEnd();
    SliceEnd e{};
    std::memcpy(e.d, r.d, sizeof e.d);
    std::memcpy(e.a, r.a, sizeof e.a);
    e.pc = r.pc, e.sr = r.sr, e.odometer = r.odometer, e.lastAccess = r.lastAccess;
    e.status = gStatus.word;
    e.ram =
        Main68kRam[0x12] | Main68kRam[0x13] << 8 | Main68kRam[0x20] << 16 | Main68kRam[0x21] << 24;
    e.resets = gResets;
    out.push_back(e);
  }
  skipped = m68k::gLoopPassesSkipped<m68k::MainTraits> - before;
  if (repeated) *repeated = m68k::gSlicesRepeated<m68k::MainTraits> - repeatedBefore;
  return out;
}

class StatusPort : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each case starts with nothing kept from the cases before it.
    m68k::gSlices<m68k::MainTraits> = {};
    m68k::gLoopSites<m68k::MainTraits> = {};
    saved_ = M68kShortcuts;
    savedSlot_ = Main68kBusMap.ReadSlot(24);
    Main68kBusMap.MapRead(24, {savedSlot_.Byte, FakeReadWord, savedSlot_.Kind});
    // The cartridge's first 4 MB as the machine maps them (the vectors).
    for (int slot = 0; slot < 8; ++slot) {
      savedRom_[slot] = Main68kBusMap.ReadSlot(slot);
      Main68kBusMap.MapRead(slot, GenesisHandlerSet.Read[slot]);
    }
    // No shortcut but those a case switches on.
    ShortcutSwitches::AllOff().Apply();
    M68kShortcuts.PollableRead = FakePollable;
    M68kShortcuts.PollKey = FakeKey;
    M68kShortcuts.PollableKey = nullptr;  // the two above are asked
    M68kShortcuts.Watch = &gStatus.word;
    M68kShortcuts.WatchSize = 2;
  }
  void TearDown() override {
    // Nothing kept on the fake port outlives the case.
    m68k::gSlices<m68k::MainTraits> = {};
    M68kShortcuts = saved_;
    Main68kBusMap.MapRead(24, savedSlot_);
    for (int slot = 0; slot < 8; ++slot) Main68kBusMap.MapRead(slot, savedRom_[slot]);
  }
  ShortcutSwitchesKept kept_;
  M68kShortcutsRecord saved_;
  Main68kReadSlot savedSlot_;
  Main68kReadSlot savedRom_[8];
};

class PollingLoops : public StatusPort, public ::testing::WithParamInterface<Case> {};

void ExpectSameSlices(const std::vector<SliceEnd>& plain, const std::vector<SliceEnd>& fast,
                      const char* what) {
  ASSERT_EQ(plain.size(), fast.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    const SliceEnd& a = plain[i];
    const SliceEnd& b = fast[i];
    if (a == b) continue;
    ADD_FAILURE() << what << ": slice " << i << " differs: pc " << std::hex << a.pc << "/" << b.pc
                  << " odometer " << a.odometer << "/" << b.odometer << " d0 " << a.d[0] << "/"
                  << b.d[0] << " d1 " << a.d[1] << "/" << b.d[1] << " sr " << a.sr << "/" << b.sr
                  << " last " << a.lastAccess << "/" << b.lastAccess << " status " << a.status
                  << "/" << b.status << " ram " << a.ram << "/" << b.ram << " resets " << a.resets << "/"
                  << b.resets;
    break;
  }
}

TEST_P(PollingLoops, RunLikeEveryPass) {
  const Case& k = GetParam();
  uint64_t skippedOff = 0, skippedOn = 0, skippedRepeating = 0, repeated = 0;
  const std::vector<SliceEnd> plain = RunCase(k, false, skippedOff);
  const std::vector<SliceEnd> fast = RunCase(k, true, skippedOn);
  const std::vector<SliceEnd> repeating = RunCase(k, true, skippedRepeating, true, &repeated);
  EXPECT_EQ(skippedOff, 0u);
  if (k.skips) {
    EXPECT_GT(skippedOn, 0u) << "the loop was not taken in one step";
  } else {
    EXPECT_EQ(skippedOn, 0u);
    EXPECT_EQ(repeated, 0u);
  }
  ExpectSameSlices(plain, fast, "loops taken in one step");
  ExpectSameSlices(plain, repeating, "slices repeated whole");
}

// A short wait whose slices start from a few states again and again: the
// slices after the first few are repeated whole, ending as running them does.
struct RepeatCase {
  const char* name;
  Body body;
  int slice;
  uint32_t turns;   // status bits that flip before every slice
  uint32_t toggle;  // status bits every read flips
  int flipStatusAt;
  int irqAt;
  int keyAt;
  uint64_t repeats;  // at least this many of the 200 slices are repeated whole
  int patchAt = -1;  // as in Case: the loop's code rewritten before this slice
  uint32_t patchAddress = 0;
  uint16_t patchWord = 0;
  int d0HighAt = -1;
};

const RepeatCase kRepeatCases[] = {
    {"a status wait", Body::kShort, 488, 0x0004, 0, -1, -1, -1, 100},
    {"a status wait whose reads take turns", Body::kShort, 488, 0x0004, 0xFF00, -1, -1, -1, 100},
    {"a status wait that ends", Body::kShort, 301, 0x0004, 0xFF00, 150, -1, -1, 1},
    {"a status wait and an interrupt", Body::kShort, 488, 0x0004, 0x0020, -1, 140, -1, 1},
    {"a status wait, the port's key changing", Body::kShort, 488, 0x0004, 0, -1, -1, 120, 50},
    {"a work RAM wait", Body::kRamShort, 488, 0x0004, 0, -1, 170, -1, 1},
    {"a work RAM compare", Body::kRamCmpLong, 488, 0x0004, 0, -1, -1, -1, 100},
    {"a work RAM compare through An", Body::kRamCmpInd, 301, 0x0020, 0, -1, 160, -1, 1},
    // The code of a kept slice rewritten, so that the wait ends: in its
    // second eight bytes (the bit tested), in its first (CMP.L to D0, which
    // matches).
    {"a status wait whose bit test is rewritten", Body::kShort, 488, 0x0004, 0, -1, -1, -1, 60,
     120, 0x208, 0x0002},
    {"a work RAM compare whose register is rewritten", Body::kRamCmpLong, 488, 0x0004, 0, -1, -1,
     -1, 60, 90, 0x200, 0xB0B9},
    // A register the body names, in a part its read leaves, changed.
    {"a status wait, D0's high word changed", Body::kShort, 488, 0x0004, 0, -1, -1, -1, 30, -1, 0,
     0, 70},
};

class RepeatedSlices : public StatusPort, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(RepeatedSlices, EndLikeRunningThem) {
  const RepeatCase& r = GetParam();
  Case k{};
  k.name = r.name;
  k.body = r.body;
  k.status = 0;
  k.slice = r.slice;
  k.slices = 200;
  k.flipStatusAt = r.flipStatusAt;
  k.bumpRamAt = -1;
  k.irqAt = r.irqAt;
  k.keyAt = r.keyAt;
  k.skips = true;
  k.turns = r.turns;
  k.toggle = r.toggle;
  k.patchAt = r.patchAt;
  k.patchAddress = r.patchAddress;
  k.patchWord = r.patchWord;
  k.d0HighAt = r.d0HighAt;
  uint64_t skipped = 0, repeated = 0;
  const std::vector<SliceEnd> plain = RunCase(k, false, skipped);
  const std::vector<SliceEnd> fast = RunCase(k, true, skipped, true, &repeated);
  EXPECT_GE(repeated, r.repeats) << "slices were not repeated whole";
  ExpectSameSlices(plain, fast, "slices repeated whole");
  // A register the loop does not name changes between slices: the kept
  // slices still hold and leave it as it is.
  k.stirD7 = true;
  const std::vector<SliceEnd> plainStirred = RunCase(k, false, skipped);
  const std::vector<SliceEnd> fastStirred = RunCase(k, true, skipped, true, &repeated);
  EXPECT_GE(repeated, r.repeats) << "slices were not repeated whole with D7 changing";
  ExpectSameSlices(plainStirred, fastStirred, "slices repeated whole, D7 changing");
}

// Delay loops (a DBcc branching to itself or back over NOPs) counted off in
// one step, the pass that leaves the loop with them where it fits: slice by
// slice the registers, pc, SR and cycles of running every pass.
struct DelayCase {
  const char* name;
  std::vector<uint16_t> code;  // at 0x200, ending in a branch back to 0x200
  int slice;
  int slices;
};

const DelayCase kDelayCases[] = {
    {"DBF to itself, ten passes", {0x323C, 0x000A, 0x51C9, 0xFFFE, 0x5286, 0x60F4}, 488, 40},
    {"DBF to itself, slices shorter than the loop", {0x323C, 0x000A, 0x51C9, 0xFFFE, 0x5286, 0x60F4},
     37, 200},
    {"DBF to itself, slices ending near the last pass",
     {0x323C, 0x000A, 0x51C9, 0xFFFE, 0x5286, 0x60F4}, 119, 120},
    {"DBF over two NOPs", {0x323C, 0x0005, 0x4E71, 0x4E71, 0x51C9, 0xFFFA, 0x5286, 0x60F0}, 301, 60},
    {"DBF over a NOP, a count of 1", {0x7201, 0x4E71, 0x51C9, 0xFFFC, 0x5286, 0x60F4}, 53, 120},
    {"a long count across slices", {0x323C, 0x012C, 0x51C9, 0xFFFE, 0x5286, 0x60F4}, 488, 60},
    {"DBEQ with Z clear, the high word kept",
     {0x223C, 0x1234, 0x0007, 0x7001, 0x57C9, 0xFFFE, 0x5286, 0x60F0}, 211, 80},
};

// Slice by slice, the ends of a run without a shortcut and one with it.
void ExpectSameRunEnds(const std::vector<m68k_test::RunEnd>& plain, const std::vector<m68k_test::RunEnd>& fast) {
  ASSERT_EQ(plain.size(), fast.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    const m68k_test::RunEnd& a = plain[i];
    const m68k_test::RunEnd& b = fast[i];
    ASSERT_TRUE(a == b) << "slice " << i << " differs: pc " << std::hex << a.pc << "/" << b.pc << " odometer "
                        << a.odometer << "/" << b.odometer << " d1 " << a.d[1] << "/" << b.d[1] << " d6 " << a.d[6]
                        << "/" << b.d[6] << " last " << a.lastAccess << "/" << b.lastAccess;
  }
}

class DelayLoops : public StatusPort, public ::testing::WithParamInterface<DelayCase> {};

std::vector<m68k_test::RunEnd> RunDelay(const DelayCase& k, bool shortcut) {
  M68kContext c{};
  c.Sr = 0x2700;
  c.A[7] = 0xFFFF00;
  c.Pc = 0x200;
  m68k_test::StartMainInstance(c);
  for (size_t i = 0; i < k.code.size(); ++i) m68k_test::RomPoke16(0x200 + 2 * i, k.code[i]);
  M68kShortcuts.SkipDelayLoops = shortcut;
  std::vector<m68k_test::RunEnd> out;
  uint32_t target = 0;
  for (int i = 0; i < k.slices; ++i) {
    target += static_cast<uint32_t>(k.slice);
    M68kRun(target);
    out.push_back(m68k_test::TakeRunEnd());
  }
  return out;
}

TEST_P(DelayLoops, RunLikeEveryPass) {
  const DelayCase& k = GetParam();
  const std::vector<m68k_test::RunEnd> plain = RunDelay(k, false);
  const std::vector<m68k_test::RunEnd> fast = RunDelay(k, true);
  ASSERT_EQ(plain.size(), fast.size());
  EXPECT_GT(plain.back().d[6], 2u) << "the program does not leave the loop";
  ExpectSameRunEnds(plain, fast);
}

// Loops whose first instruction makes no access, interrupted at the start
// of every slice by a handler that changes nothing: passes taken in one step
// from the RTE's stack read as the last access, and (with a register changed
// before every slice, as a tool would) loops probed again after interrupts,
// probes that start from it. A slice that ends inside a pass before the
// pass's read ends with the last access of the pass before it, as running
// the pass leaves it.
struct QuietHeadCase {
  const char* name;
  std::vector<uint16_t> code;  // at 0x200, then ADDQ.L #1,D6 and BRA.S -4
  bool longLoop;               // SkipPollingLoops (else SkipWaitLoops)
  int slice;
  bool stirD7 = true;          // D7 changed before every slice
};

// NOP / MOVE.L (0xFF0010).L,D1 / NOPs / CMP.L D4,D1 / BCS.S 0x200
const std::vector<uint16_t> kQuietLong = {0x4E71, 0x2239, 0x00FF, 0x0010, 0x4E71, 0x4E71, 0x4E71, 0xB284, 0x65EE};
// BTST #0,D0 / TST.B (0xFF0013).L / BEQ.S 0x200
const std::vector<uint16_t> kQuietShort = {0x0800, 0x0000, 0x4A39, 0x00FF, 0x0013, 0x67F4};

const QuietHeadCase kQuietHeadCases[] = {
    {"a longer loop, slices of a line", kQuietLong, true, 488},
    {"a longer loop, slices a few passes long", kQuietLong, true, 301},
    {"a longer loop, long slices", kQuietLong, true, 3002},
    {"a short poll, slices of a line", kQuietShort, false, 488},
    {"a short poll, slices a few passes long", kQuietShort, false, 301},
    {"a short poll, long slices", kQuietShort, false, 3002},
    {"a short poll, no register changed", kQuietShort, false, 301, false},
    {"a short poll, no register changed, slices of a line", kQuietShort, false, 488, false},
    {"a longer loop, no register changed", kQuietLong, true, 301, false},
};

class QuietHeads : public StatusPort, public ::testing::WithParamInterface<QuietHeadCase> {};

std::vector<m68k_test::RunEnd> RunQuietHead(const QuietHeadCase& k, bool shortcut) {
  M68kContext c{};
  c.Sr = 0x2000;
  c.A[7] = 0xFFFF00;
  c.Pc = 0x200;
  c.D[4] = 12;
  m68k_test::StartMainInstance(c);
  uint32_t a = 0x200;
  for (uint16_t w : k.code) m68k_test::RomPoke16(a, w), a += 2;
  m68k_test::RomCode(a, {0x5286,    // ADDQ.L #1,D6
                         0x60FC});  // BRA.S -4
  m68k_test::RomCode(0x300, {0x4E73});  // RTE
  m68k_test::RomPoke16(0x72, 0x0300);
  (k.longLoop ? M68kShortcuts.SkipPollingLoops : M68kShortcuts.SkipWaitLoops) = shortcut;
  std::vector<m68k_test::RunEnd> out;
  uint32_t target = 0;
  for (int i = 0; i < 60; ++i) {
    if (i > 0) M68kSetIrq(4, -1);
    if (i > 0 && k.stirD7) {
      M68kContext s;
      M68kGetState(&s);
      s.D[7] = static_cast<uint32_t>(i);
      M68kSetState(&s);
    }
    target += static_cast<uint32_t>(k.slice);
    M68kRun(target);
    out.push_back(m68k_test::TakeRunEnd());
  }
  return out;
}

TEST_P(QuietHeads, EndWithTheLastAccessOfRunningThem) {
  const QuietHeadCase& k = GetParam();
  const uint64_t before = m68k::gLoopPassesSkipped<m68k::MainTraits>;
  const std::vector<m68k_test::RunEnd> plain = RunQuietHead(k, false);
  const std::vector<m68k_test::RunEnd> fast = RunQuietHead(k, true);
  EXPECT_GT(m68k::gLoopPassesSkipped<m68k::MainTraits>, before) << "no pass was taken in one step";
  ExpectSameRunEnds(plain, fast);
}

// The machine's pollable reads asked in one call answer as its two calls do:
// the VDP status word while the VDP's reader is mapped, nothing else.
TEST(PollableKey, AnswersAsPollableReadAndPollKey) {
  const M68kShortcutsRecord& o = M68kShortcuts;
  ASSERT_NE(o.PollableKey, nullptr);
  ASSERT_NE(o.PollableRead, nullptr);
  ASSERT_NE(o.PollKey, nullptr);
  const Main68kReadSlot saved = Main68kBusMap.ReadSlot(24);
  struct Read {
    uint32_t address, size;
    bool pollable;  // with the VDP's reader mapped
  };
  const Read kReads[] = {{0xC00004, 2, true}, {0xC00006, 2, true},  {0xC00004, 1, false},
                         {0xC00008, 2, false}, {0xC00000, 2, false}, {0xFF0000, 2, false}};
  for (const bool vdpMapped : {true, false}) {
    // A reader mapped without a kind is a device's: nothing is pollable.
    Main68kBusMap.MapRead(24, vdpMapped ? GenesisHandlerSet.Read[24]
                                        : Main68kReadSlot{Main68kVdpReadByte, FakeReadWord});
    for (const Read& r : kReads) {
      uint32_t key = 0xDEADBEEF;
      const bool one = o.PollableKey(r.address, r.size, &key);
      EXPECT_EQ(one, r.pollable && vdpMapped) << std::hex << r.address << " size " << r.size;
      EXPECT_EQ(one, o.PollableRead(r.address, r.size)) << std::hex << r.address;
      if (one) {
        EXPECT_EQ(key, o.PollKey(r.address, r.size)) << std::hex << r.address;
      }
    }
  }
  Main68kBusMap.MapRead(24, saved);
}

// A case's name as a test name.
template <class C>
std::string CaseName(const ::testing::TestParamInfo<C>& info) {
  std::string name = info.param.name;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, DelayLoops, ::testing::ValuesIn(kDelayCases),
                         CaseName<DelayCase>);

INSTANTIATE_TEST_SUITE_P(Cases, RepeatedSlices, ::testing::ValuesIn(kRepeatCases),
                         CaseName<RepeatCase>);

INSTANTIATE_TEST_SUITE_P(Cases, PollingLoops, ::testing::ValuesIn(kCases),
                         CaseName<Case>);

INSTANTIATE_TEST_SUITE_P(Cases, QuietHeads, ::testing::ValuesIn(kQuietHeadCases), CaseName<QuietHeadCase>);

}  // namespace
