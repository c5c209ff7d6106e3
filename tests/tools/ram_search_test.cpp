// The RAM search engine: every operator against a brute-force check over
// real and patterned memory, the cut rules, change counts, undo and redo,
// autosearch and the number reading of the window's boxes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <vector>

#include "core/memory.h"
#include "core/start.h"
#include "game.h"
#include "support/data.h"
#include "tools/address_map.h"
#include "tools/ram_search.h"

namespace {

// What the searchable memory looked like, laid out as the snapshots are:
// 68000 RAM bytes in address order, then Z80 RAM, then four spare zeros.
std::vector<uint8_t> Layout() {
  // The four spare zeros let a 4-byte read that starts at the last Z80 byte stay inside the
  // vector: it reaches three bytes past the end of Z80 RAM.
  std::vector<uint8_t> v(kMain68kRamSize + kZ80RamSize + 4, 0);
  // Main68kRam holds the two bytes of each 68000 word swapped, so address i is at index i ^ 1:
  // address 0 reads index 1 and address 1 reads index 0. Z80 RAM needs no such swap and is copied
  // as it stands.
  for (uint32_t i = 0; i < kMain68kRamSize; ++i) v[i] = Main68kRam[i ^ 1];
  std::memcpy(&v[kMain68kRamSize], Z80Ram, kZ80RamSize);
  return v;
}

struct Memory {
  // `snap` is where the memory starts in the vector that Layout() builds, so an address becomes a
  // position as snap + (address - start).
  uint32_t address, size, snap;
};
// The order and offsets must match Layout(): 68000 RAM first, with Z80 RAM right behind it at
// kMain68kRamSize. CheckSearch indexes both vectors through this table.
const Memory kMemories[] = {{0xFF0000, kMain68kRamSize, 0}, {0xA00000, kZ80RamSize, kMain68kRamSize}};

struct SearchCase {
  char size, type;
  int aligned;
  char compareTo, op;
  const char* value;  // the box of the compare-to mode
  const char* param;  // "Different By:" or "Modulo"
};

// Puts the same text in all the boxes that could hold it, because the compare-to mode and the
// operator decide which box is read. It only stores text: CompareValue and Parameter are filled by
// RamSearchReadCompareValue(), which has to be called after this, since assigning {} also clears
// the settings.
void Configure(const SearchCase& c) {
  auto& s = RamSearchSettings;
  s = {};
  s.Size = c.size;
  s.Type = c.type;
  s.AlignedOnly = c.aligned;
  s.CompareTo = c.compareTo;
  s.Operator = c.op;
  RamSearchInputs = {};
  RamSearchInputs.SpecificValue = c.value;
  RamSearchInputs.SpecificAddress = c.value;
  RamSearchInputs.ChangeCount = c.value;
  RamSearchInputs.DifferentBy = c.param;
  RamSearchInputs.Modulo = c.param;
}

// The comparison done the plain way, on 64-bit numbers.
bool Expected(const SearchCase& c, int64_t x, int64_t y, int64_t p, int bits, bool sg) {
  // Cuts a number to the item width and, for signed items, reads the top bit as the sign. With 8
  // bits, 200 is 0xC8, its top bit is set, and the result is 200 - 255 - 1 = -56.
  auto conv = [&](int64_t v) -> int64_t {
    const uint64_t mask = bits == 32 ? 0xFFFFFFFFull : (1ull << bits) - 1;
    uint64_t u = static_cast<uint64_t>(v) & mask;
    if (sg && (u >> (bits - 1)) & 1) return static_cast<int64_t>(u) - static_cast<int64_t>(mask) - 1;
    return static_cast<int64_t>(u);
  };
  // The compare value and the parameter go through the same conversion as the item, so an amount
  // of 200 is tested as -56 against signed bytes.
  x = conv(x), y = conv(y), p = conv(p);
  switch (c.op) {
    case '<': return x < y;
    case '>': return x > y;
    case 'l': return x <= y;
    case 'm': return x >= y;
    case '=': return x == y;
    case '!': return x != y;
    case 'd':
      // Only 32-bit differences wrap. 5 - 0xFFFFFFFB cut to 32 bits is 10, so those two match an
      // amount of 10. Narrower items compare the plain difference: bytes 250 and 4 give 246 and
      // -246, which do not match 10.
      if (bits == 32) return conv(x - y) == p || conv(y - x) == p;
      return x - y == p || y - x == p;
    default: {
      // A remainder by zero is undefined in C++, so a zero divisor matches nothing here.
      if (p == 0) return false;
      // A signed item of -4 with divisor 3 leaves -1, not 2, so it is found by a compare value of
      // -1.
      int64_t r = x % p;  // truncating, sign of x
      return conv(r) == y;
    }
  }
}

// Survivors by address after one search, checked against a brute-force pass
// over the two layouts (before and after).
void CheckSearch(const SearchCase& c, const std::vector<uint8_t>& before, const std::vector<uint8_t>& after) {
  // The caller must have reset the list, changed memory and refreshed exactly once: the
  // brute-force pass walks both memories whole, and a change count can then only be 0 or 1.
  // Configuring again is harmless, but it clears the parsed numbers, so the boxes have to be read
  // after it and before the expected set is worked out.
  Configure(c);
  ASSERT_TRUE(RamSearchReadCompareValue()) << "inputs " << c.value << " " << c.param;
  const int n = RamSearchItemBytes();
  const int step = RamSearchStep();
  // Hexadecimal items ('h') compare as unsigned, just as 'u' does.
  const bool sg = c.type == 's';
  std::set<uint32_t> expected;
  for (const Memory& m : kMemories) {
    // The step comes from the engine and can be smaller than the item: aligned 4-byte items start
    // at each even address, so neighbours overlap.
    for (uint32_t rel = 0; rel < m.size; rel += static_cast<uint32_t>(step)) {
      const uint32_t pos = m.snap + rel;
      int64_t x = 0, prev = 0;
      bool changed = false;
      for (int i = 0; i < n; ++i) {
        // Builds the value high byte first, as the 68000 reads it. An item may run past the end of
        // its memory and then takes the bytes that follow in the layout: a 4-byte item at FFFFFE
        // gets its low half from the first two Z80 RAM bytes.
        x = x << 8 | after[pos + i];
        prev = prev << 8 | before[pos + i];
        // Bytes past the end of the memory are part of the value but do not count as a change of
        // the item. For a word at FFFFFF only its first byte is looked at, as rel + 1 is already
        // 0x10000.
        if (rel + i < m.size && after[pos + i] != before[pos + i]) changed = true;
      }
      int64_t y = RamSearchSettings.CompareValue, p = RamSearchSettings.Parameter;
      bool pass;
      // Addresses compare as unsigned 32-bit numbers and change counts as unsigned 16-bit numbers,
      // whatever the item's size and type. Only the value modes use the item's own width and sign.
      if (c.compareTo == 'a') pass = Expected(c, m.address + rel, y, p, 32, false);
      else if (c.compareTo == 'n') pass = Expected(c, changed ? 1 : 0, y, p, 16, false);
      else pass = Expected(c, x, c.compareTo == 'r' ? prev : y, p, 8 * n, sg);
      if (pass) expected.insert(m.address + rel);
    }
  }
  // The expected set is complete by now; it relies on the settings and the layouts alone, so the
  // cuts made by the search cannot influence it.
  RamSearchDoSearch(sg);
  std::set<uint32_t> got;
  const uint32_t count = RamSearchItemCount();
  // The count worked out from the list and the published result count must agree after a search.
  ASSERT_EQ(static_cast<int32_t>(count), RamSearchResultCount);
  for (uint32_t i = 0; i < count; ++i) got.insert(RamSearchItemAt(i).Address);
  EXPECT_EQ(got.size(), expected.size());
  // Comparing inside EXPECT_TRUE makes a failure print the case that went wrong. EXPECT_EQ on the
  // two sets would print addresses out of sets that can hold tens of thousands.
  EXPECT_TRUE(got == expected) << "size " << c.size << " type " << c.type << " to " << c.compareTo << " op " << c.op;
}

// The columns are size, type, aligned, compare-to, operator, value and parameter. Each text must
// be valid for its size and type, because CheckSearch asserts that the boxes can be read. Values
// of type 'h' are hexadecimal, so "7f" is 127, and a negative amount for 'd' counts as positive,
// so "-5" searches for a difference of 5.
const SearchCase kCases[] = {
    {'b', 's', 1, 'r', '<', "", ""},     {'b', 'u', 1, 'r', '>', "", ""},    {'b', 's', 1, 'r', 'l', "", ""},
    {'b', 'h', 1, 'r', 'm', "", ""},     {'b', 'u', 1, 'r', '=', "", ""},    {'b', 'u', 1, 'r', '!', "", ""},
    {'b', 's', 1, 'r', 'd', "", "1"},    {'b', 'u', 1, 'r', 'd', "", "200"}, {'b', 's', 1, 'r', 'd', "", "200"},
    {'b', 's', 1, 's', '%', "1", "3"},   {'b', 's', 1, 's', '%', "-1", "3"}, {'b', 'u', 1, 's', '%', "0", "255"},
    {'b', 's', 1, 's', '=', "-1", ""},   {'b', 'u', 1, 's', '<', "16", ""},  {'b', 'h', 1, 's', '>', "7f", ""},
    {'w', 's', 1, 'r', '<', "", ""},     {'w', 'u', 1, 'r', '!', "", ""},    {'w', 's', 0, 'r', '=', "", ""},
    {'w', 'u', 0, 's', '>', "40000", ""}, {'w', 's', 1, 's', 'm', "-300", ""}, {'w', 's', 1, 'r', 'd', "", "2"},
    {'w', 'u', 1, 's', '%', "0", "16"},  {'w', 's', 1, 's', '%', "-1", "3"}, {'d', 's', 1, 'r', '<', "", ""},
    {'d', 'u', 0, 'r', 'l', "", ""},     {'d', 'h', 1, 's', '>', "80000000", ""},
    {'d', 's', 1, 's', '<', "0", ""},    {'d', 'u', 1, 'r', 'd', "", "-5"},  {'d', 's', 1, 's', '%', "0", "-1"},
    {'d', 's', 0, 's', '%', "-2", "7"},  {'b', 'u', 1, 'a', '<', "FF8000", ""},
    {'w', 'u', 1, 'a', 'm', "A00100", ""}, {'d', 's', 0, 'a', '%', "1", "2"}, {'b', 'u', 1, 'n', '=', "1", ""},
    {'w', 'u', 1, 'n', '!', "0", ""},    {'d', 'u', 0, 'n', '>', "0", ""},   {'b', 'u', 1, 'n', 'd', "0", "1"},
};

// The engine keeps its state in globals, so the fixture puts them back between tests.
class RamSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    RamSearchWindowOpen = true;
    // RamSearchInputs is not reset here. A test that reads the boxes has to fill them first, or it
    // would see the texts left by an earlier test.
    RamSearchSettings = {};
    // Drops window hooks set by an earlier test, such as the SetUndoButton one that records the
    // button states.
    RamSearchWindow = {};
  }
  void TearDown() override { RamSearchWindowOpen = false; }
  // Reset with the memory as it is, then refresh once with it as it is now.
  static void ResetThen(const std::function<void()>& change) {
    RamSearchReset();
    change();
    RamSearchUpdateValues();
  }
};

TEST_F(RamSearch, EveryOperatorOnPatternedMemoryMatchesAPlainCheck) {
  tools_test::StartLoopCartridge();
  // The seed is fixed and std::mt19937 gives the same sequence everywhere, so a failing case comes
  // back on the next run.
  std::mt19937 rng(1234);
  // Every second 256-byte block of 68000 RAM gets 0xFC plus 0 to 4, which wraps to give 0xFC to
  // 0xFF and 0. Those are -4 to 0 as signed bytes but mostly large as unsigned ones, so the two
  // readings order the memory differently.
  for (const SearchCase& c : kCases) {
    // Values close together, so that every operator keeps some and drops some.
    for (uint32_t i = 0; i < kMain68kRamSize; ++i) Main68kRam[i] = static_cast<uint8_t>(rng() % 5 + (i & 0x100 ? 0xFC : 0));
    for (uint32_t i = 0; i < kZ80RamSize; ++i) Z80Ram[i] = static_cast<uint8_t>(rng() % 4);
    // The size and alignment must be set before the reset, which counts the items by them.
    Configure(c);
    RamSearchReset();
    // Taken with nothing running since the reset, so it equals the memory that the engine has just
    // recorded as the previous values.
    const std::vector<uint8_t> before = Layout();
    // Steps of 1 to 3 bytes and additions of 0 to 2 leave a mix of changed and unchanged bytes,
    // often within one item.
    for (uint32_t i = 0; i < kMain68kRamSize; i += 1 + rng() % 3) Main68kRam[i] += static_cast<uint8_t>(rng() % 3);
    for (uint32_t i = 0; i < kZ80RamSize; i += 1 + rng() % 3) Z80Ram[i] -= static_cast<uint8_t>(rng() % 2);
    // One refresh makes the changed memory the current values and gives each changed item a count
    // of 1, which is what CheckSearch expects.
    RamSearchUpdateValues();
    CheckSearch(c, before, Layout());
  }
}

TEST_F(RamSearch, EveryOperatorOnARealGameMatchesAPlainCheck) {
  KIVO_REQUIRE_DATA("roms");
  const auto games = tools_test::GameFiles();
  ASSERT_FALSE(games.empty());
  for (const auto& game : games) {
    SCOPED_TRACE(game.filename().string());
    std::string error;
    ASSERT_TRUE(tools_test::StartGame(game, error)) << error;
    tools_test::RunFrames(40);
    // The game is not restarted between cases: each one resets the list and compares the next
    // single frame, so the cases see different memory.
    for (const SearchCase& c : kCases) {
      Configure(c);
      RamSearchReset();
      const std::vector<uint8_t> before = Layout();
      tools_test::RunFrames(1);
      RamSearchUpdateValues();
      CheckSearch(c, before, Layout());
    }
  }
}

TEST_F(RamSearch, FindsTheCountersThatARealGameAdvancesEveryFrame) {
  KIVO_REQUIRE_DATA("roms");
  int gamesWithCounter = 0;
  for (const auto& game : tools_test::GameFiles()) {
    SCOPED_TRACE(game.filename().string());
    std::string error;
    ASSERT_TRUE(tools_test::StartGame(game, error)) << error;
    tools_test::RunFrames(60);
    RamSearchSettings = {};
    RamSearchSettings.Type = 'u';
    RamSearchSettings.CompareTo = 'r';
    // Byte differences do not wrap, so a counter that passes from 255 to 0 during the rounds below
    // is dropped: the two values are 255 apart, not 1.
    RamSearchSettings.Operator = 'd';
    RamSearchInputs = {};
    RamSearchInputs.DifferentBy = "1";
    ASSERT_TRUE(RamSearchReadCompareValue());
    RamSearchReset();
    // Each round compares with the refresh before it, so a byte stays only if it moved by one, up
    // or down, in all the rounds so far. The loop ends early once the list is empty.
    for (int f = 0; f < 12 && RamSearchResultCount > 0; ++f) {
      tools_test::RunFrames(1);
      RamSearchUpdateValues();
      RamSearchDoSearch(false);
    }
    // Every survivor moves by exactly one on the next frames too.
    const uint32_t count = RamSearchItemCount();
    std::vector<uint32_t> addresses;
    for (uint32_t i = 0; i < count; ++i) addresses.push_back(RamSearchItemAt(i).Address);
    std::vector<uint32_t> values;
    // RamReadValue reads the live memory, so the values have to be collected before the next frame
    // runs.
    for (uint32_t a : addresses) values.push_back(RamReadValue(a, 1));
    tools_test::RunFrames(1);
    int steady = 0;
    for (size_t i = 0; i < addresses.size(); ++i) {
      const uint8_t d = static_cast<uint8_t>(RamReadValue(addresses[i], 1) - values[i]);
      // The difference is cut to 8 bits, so 1 means one up and 0xFF one down. Unlike the search
      // this wraps: going from 255 to 0 counts as one up.
      steady += d == 1 || d == 0xFF;
    }
    if (steady > 0) ++gamesWithCounter;
  }
  // One game with a counter is enough; a game where nothing survives is not a failure by itself.
  EXPECT_GT(gamesWithCounter, 0);
}

TEST_F(RamSearch, WithNoGameTheListIsEmpty) {
  tools_test::StartLoopCartridge();
  // Closing a cartridge that was started shows that the reset clears the regions rather than
  // finding none from the beginning.
  CloseRom();
  RamSearchReset();
  EXPECT_TRUE(RamSearchRegions().empty());
  EXPECT_EQ(RamSearchResultCount, 0);
  EXPECT_EQ(RamSearchItemCount(), 0u);
  // An item index outside the list gives address 0, so a caller does not have to check for an
  // empty list first.
  EXPECT_EQ(RamSearchItemAt(0).Address, 0u);
}

TEST_F(RamSearch, ResetLaysOutTheGenesisMemoriesAndCountsItemsPerStep) {
  tools_test::StartLoopCartridge();
  RamSearchReset();
  ASSERT_EQ(RamSearchRegions().size(), 2u);
  const RamSearchRegion& ram = RamSearchRegions().front();
  const RamSearchRegion& z80 = RamSearchRegions().back();
  EXPECT_EQ(ram.Address, 0xFF0000u);
  EXPECT_EQ(ram.Size, 0x10000u);
  EXPECT_EQ(ram.SnapOffset, 0u);
  EXPECT_EQ(z80.Address, 0xA00000u);
  EXPECT_EQ(z80.SnapOffset, 0x10000u);
  // Both memories together have 0x10000 + 0x2000 = 0x12000 bytes. Unaligned items start at each
  // byte whatever their size, giving 0x12000. Aligned words and 4-byte items both step by 2,
  // giving 0x9000.
  struct Case {
    char size;
    int aligned;
    int32_t count;
  } cases[] = {{'b', 1, 0x12000}, {'w', 1, 0x9000}, {'w', 0, 0x12000}, {'d', 1, 0x9000}, {'d', 0, 0x12000}};
  for (const Case& c : cases) {
    RamSearchSettings.Size = c.size;
    RamSearchSettings.AlignedOnly = c.aligned;
    // The item indices depend on the size and alignment, so the list has to be counted again after
    // either changes. The regions themselves stay as they are.
    RamSearchCountItems();
    EXPECT_EQ(RamSearchResultCount, c.count) << c.size << c.aligned;
  }
  RamSearchSettings.Size = 'w';
  RamSearchSettings.AlignedOnly = 1;
  RamSearchCountItems();
  // 68000 RAM holds 0x10000 / 2 = 0x8000 aligned words, items 0 to 0x7FFF, so item 0x8000 is the
  // first one in Z80 RAM.
  EXPECT_EQ(RamSearchItemAt(0x8000).Address, 0xA00000u);
  // An address inside a step belongs to that step's item: FF0003 is in the word at FF0002, item 1.
  // An address outside the listed memories gives -1.
  EXPECT_EQ(RamSearchItemOfAddress(0xFF0003), 1);
  EXPECT_EQ(RamSearchItemOfAddress(0xA00001), 0x8000);
  EXPECT_EQ(RamSearchItemOfAddress(0x123456), -1);
}

// The cut rules, through the elimination of chosen items from a fresh list.
TEST_F(RamSearch, EliminationCutsTrimsSplitsAndRemovesRegions) {
  tools_test::StartLoopCartridge();
  struct Region {
    uint32_t address, size, snap;
  };
  // Tracing "middle": cutting items 0x1000 and 0x1001 leaves 0x1000 bytes in front, and a second
  // region at FF1002 with 0x10000 - 0x1002 = 0xEFFE bytes. Its snapshot offset moves on by the
  // same 0x1002 as its address.
  struct Case {
    const char* what;
    std::vector<uint32_t> items;  // 1-byte item indices
    std::vector<Region> ram;      // the 68000 RAM regions left
  } cases[] = {
      {"head", {0}, {{0xFF0001, 0xFFFF, 1}}},
      {"tail", {0xFFFF}, {{0xFF0000, 0xFFFF, 0}}},
      {"middle", {0x1000, 0x1001}, {{0xFF0000, 0x1000, 0}, {0xFF1002, 0xEFFE, 0x1002}}},
      {"two holes", {0x10, 0x20}, {{0xFF0000, 0x10, 0}, {0xFF0011, 0xF, 0x11}, {0xFF0021, 0xFFDF, 0x21}}},
      {"everything", {}, {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    RamSearchSettings.Size = 'b';
    RamSearchReset();
    // The 65536 indices are filled in here, and c.items is also used below for the expected count,
    // which is why the loop takes the case by non-const reference.
    if (std::string(c.what) == "everything")
      for (uint32_t i = 0; i < 0x10000; ++i) c.items.push_back(i);
    // The indices count in the list as it is before the call. In "two holes" item 0x20 therefore
    // means FF0020, although item 0x10 is cut by the same call.
    RamSearchEliminate(c.items);
    std::vector<Region> left;
    for (const auto& r : RamSearchRegions())
      if (r.Address >= 0xFF0000) left.push_back({r.Address, r.Size, r.SnapOffset});
    ASSERT_EQ(left.size(), c.ram.size());
    for (size_t i = 0; i < left.size(); ++i) {
      EXPECT_EQ(left[i].address, c.ram[i].address);
      EXPECT_EQ(left[i].size, c.ram[i].size);
      EXPECT_EQ(left[i].snap, c.ram[i].snap);
    }
    // With 1-byte items each index removes one result from the full 0x12000.
    EXPECT_EQ(RamSearchResultCount, static_cast<int32_t>(0x12000 - c.items.size()));
    EXPECT_EQ(RamSearchRegions().back().Address, 0xA00000u);  // Z80 RAM untouched
  }
}

TEST_F(RamSearch, EliminationRunsSpanAdjacentRegionsAndKeepTheSnapshotPositions) {
  tools_test::StartLoopCartridge();
  RamSearchReset();
  RamSearchEliminate({0x100});          // regions [FF0000,FF0100) and [FF0101, ...)
  // The first cut renumbered the items, which is why 0x100 can be given again. Both cuts together
  // remove FF00FF to FF0101, leaving the first region 0xFF bytes long and the second starting at
  // FF0102.
  RamSearchEliminate({0xFF, 0x100});    // items FF00FF and FF0101: one run over both regions? no: not adjacent
  std::vector<uint32_t> addresses;
  for (const auto& r : RamSearchRegions()) addresses.push_back(r.Address);
  ASSERT_GE(addresses.size(), 3u);
  EXPECT_EQ(addresses[0], 0xFF0000u);
  EXPECT_EQ(RamSearchRegions().front().Size, 0xFFu);
  EXPECT_EQ(addresses[1], 0xFF0102u);
  EXPECT_EQ(std::next(RamSearchRegions().begin())->SnapOffset, 0x102u);
  // A value written at an address keeps meaning that address's snapshot byte.
  tools_test::PokeRam(0xFF0102, 0x77);
  RamSearchUpdateValues();
  // RamSearchCurrent is indexed by snapshot position, which cuts do not move, while item indices
  // close up over them. FF0102 is position 0x102 but item 0xFF, because only 0xFF items are left
  // in front of it.
  EXPECT_EQ(RamSearchCurrent[0x102], 0x77);
  EXPECT_EQ(RamSearchCurrentValue(static_cast<uint32_t>(RamSearchItemOfAddress(0xFF0102))), 0x77u);
}

TEST_F(RamSearch, AlignedWordsInAnOddRegionTestTheEvenByteAndCutTheWholeStep) {
  tools_test::StartLoopCartridge();
  std::memset(Main68kRam, 0, sizeof Main68kRam);
  RamSearchReset();
  // This must happen while the size is still one byte: item 0 is then FF0000 alone, and cutting it
  // is what makes the start odd.
  RamSearchEliminate({0});  // 68000 RAM now starts at the odd address FF0001
  RamSearchSettings.Size = 'w';
  RamSearchSettings.AlignedOnly = 1;
  RamSearchCountItems();
  EXPECT_EQ(RamSearchItemAt(0).Address, 0xFF0002u);
  // The first step covers FF0001 and FF0002, so both addresses map to item 0, whose value is the
  // word at the even one.
  EXPECT_EQ(RamSearchItemOfAddress(0xFF0001), 0);
  EXPECT_EQ(RamSearchItemOfAddress(0xFF0002), 0);
  tools_test::PokeRam(0xFF0002, 1);  // only the word at FF0002 becomes non-zero
  RamSearchUpdateValues();
  RamSearchSettings.Type = 'u';
  RamSearchSettings.CompareTo = 's';
  RamSearchSettings.Operator = '=';
  RamSearchInputs = {};
  // The word at FF0002 now reads 0x0100, so "equal to 0" drops item 0 and keeps the other words.
  // The cut takes whole steps, hence the region starts at FF0003 and its first word at FF0004.
  RamSearchInputs.SpecificValue = "0";
  ASSERT_TRUE(RamSearchReadCompareValue());
  RamSearchDoSearch(false);
  const RamSearchRegion& ram = RamSearchRegions().front();
  EXPECT_EQ(ram.Address, 0xFF0003u);  // the step FF0001-FF0002 was cut
  EXPECT_EQ(ram.SnapOffset, 3u);
  EXPECT_EQ(RamSearchItemAt(0).Address, 0xFF0004u);
}

TEST_F(RamSearch, DifferentByAndModuloConvertToTheItemType) {
  tools_test::StartLoopCartridge();
  // `before` is written ahead of the reset and `after` ahead of the refresh, so they become the
  // previous and current values of the item.
  struct Pair {
    uint32_t address;
    uint8_t before, after;
  };
  // The order of the two values does not matter, as both differences are tried: 44 - 100 is -56,
  // which is what 200 means for signed bytes. Bytes that are not listed stay 0, differ by 0 and
  // drop out.
  const Pair pairs[] = {{0xFF0010, 100, 44}, {0xFF0020, 10, 210}, {0xFF0030, 250, 4}, {0xFF0040, 4, 250}};
  struct Case {
    char type;
    const char* amount;
    std::vector<uint32_t> survivors;
  } cases[] = {
      {'s', "200", {0xFF0010, 0xFF0020}},  // 200 is -56 as a signed byte: 10 and 210 are 10 and -46
      {'u', "200", {0xFF0020}},            // unsigned: 200 itself
      {'u', "10", {}},                     // 250 and 4 are 246 apart, not 10 (no wrap for bytes)
      {'u', "246", {0xFF0030, 0xFF0040}},
  };
  for (const Case& c : cases) {
    std::memset(Main68kRam, 0, sizeof Main68kRam);
    for (const Pair& p : pairs) tools_test::PokeRam(p.address, p.before);
    RamSearchReset();
    for (const Pair& p : pairs) tools_test::PokeRam(p.address, p.after);
    RamSearchUpdateValues();
    RamSearchSettings = {};
    RamSearchSettings.Type = c.type;
    RamSearchSettings.CompareTo = 'r';
    RamSearchSettings.Operator = 'd';
    RamSearchInputs = {};
    RamSearchInputs.DifferentBy = c.amount;
    ASSERT_TRUE(RamSearchReadCompareValue());
    RamSearchDoSearch(c.type == 's');
    std::vector<uint32_t> got;
    // Leaves out Z80 RAM, whose addresses lie below FF0000, so the list compared holds 68000 RAM
    // only.
    for (uint32_t i = 0; i < RamSearchItemCount(); ++i)
      if (RamSearchItemAt(i).Address < 0xA00000 || RamSearchItemAt(i).Address >= 0xFF0000)
        got.push_back(RamSearchItemAt(i).Address);
    EXPECT_EQ(got, c.survivors) << c.type << " " << c.amount;
  }
  // Four-byte items wrap: 0xFFFFFFFB and 5 differ by 10.
  std::memset(Main68kRam, 0, sizeof Main68kRam);
  // In address order the four bytes go from FF FF FF FB to 00 00 00 05, high byte first, so the
  // low byte at FF0103 is the one that needs its own poke.
  for (int i = 0; i < 4; ++i) tools_test::PokeRam(0xFF0100 + i, 0xFF);
  tools_test::PokeRam(0xFF0103, 0xFB);
  RamSearchReset();
  for (int i = 0; i < 4; ++i) tools_test::PokeRam(0xFF0100 + i, 0);
  tools_test::PokeRam(0xFF0103, 5);
  RamSearchUpdateValues();
  RamSearchSettings = {};
  RamSearchSettings.Size = 'd';
  RamSearchSettings.Type = 'u';
  RamSearchSettings.CompareTo = 'r';
  RamSearchSettings.Operator = 'd';
  RamSearchInputs = {};
  RamSearchInputs.DifferentBy = "10";
  ASSERT_TRUE(RamSearchReadCompareValue());
  RamSearchDoSearch(false);
  ASSERT_GE(RamSearchItemCount(), 1u);
  EXPECT_EQ(RamSearchItemAt(0).Address, 0xFF0100u);
}

TEST_F(RamSearch, ChangeCountsGiveEachItemOneStepPerRefreshAndWrap) {
  tools_test::StartLoopCartridge();
  std::memset(Main68kRam, 0, sizeof Main68kRam);
  RamSearchSettings.Size = 'w';
  RamSearchSettings.AlignedOnly = 0;  // words at every address
  RamSearchReset();
  tools_test::PokeRam(0xFF0010, 1);
  tools_test::PokeRam(0xFF0011, 1);  // both bytes of the word at FF0010
  RamSearchUpdateValues();
  // The count is asked for by item index, so the address is turned into one first.
  auto count = [](uint32_t a) { return RamSearchChangeCount(static_cast<uint32_t>(RamSearchItemOfAddress(a))); };
  EXPECT_EQ(count(0xFF000F), 1u);  // holds FF0010
  EXPECT_EQ(count(0xFF0010), 1u);  // holds both, counted once
  EXPECT_EQ(count(0xFF0011), 1u);  // holds FF0011
  EXPECT_EQ(count(0xFF0012), 0u);
  EXPECT_EQ(RamSearchCellText(static_cast<uint32_t>(RamSearchItemOfAddress(0xFF0010)), 3), "1");
  // Each pass writes a new value before refreshing, so each refresh sees one change of the byte at
  // FF0020.
  for (int i = 0; i < 3; ++i) {
    tools_test::PokeRam(0xFF0020, static_cast<uint8_t>(i + 1));
    RamSearchUpdateValues();
  }
  EXPECT_EQ(count(0xFF0020), 3u);
  // Set directly to save 65535 refreshes. The byte holds 3 from the loop, so writing 0 is a change
  // and takes the count from 0xFFFF to 0.
  RamSearchChanges[0x20] = 0xFFFF;
  tools_test::PokeRam(0xFF0020, 0);
  RamSearchUpdateValues();
  EXPECT_EQ(count(0xFF0020), 0u);  // wrapped
  RamSearchClearChangeCounts();
  EXPECT_EQ(count(0xFF0010), 0u);
}

TEST_F(RamSearch, UndoAndRedoSwapTheListsAndFollowTheButtonStates) {
  tools_test::StartLoopCartridge();
  std::memset(Main68kRam, 0, sizeof Main68kRam);
  // Static, so that the lambda can use it without a capture. It also outlives the test, hence the
  // clear.
  static std::vector<std::pair<std::string, bool>> buttons;
  buttons.clear();
  RamSearchWindow.SetUndoButton = [](const char* label, bool enabled) { buttons.push_back({label, enabled}); };
  RamSearchReset();
  EXPECT_EQ(RamSearchUndoState, 0);
  tools_test::PokeRam(0xFF1234, 9);
  RamSearchUpdateValues();
  RamSearchSettings.Type = 'u';
  RamSearchSettings.CompareTo = 's';
  RamSearchSettings.Operator = '=';
  RamSearchInputs = {};
  RamSearchInputs.SpecificValue = "9";
  ASSERT_TRUE(RamSearchReadCompareValue());
  // The undo copy is made by a call of its own, and it must come before the search, while the list
  // is still whole.
  RamSearchSaveUndo();
  RamSearchDoSearch(false);
  EXPECT_EQ(RamSearchResultCount, 1);
  // The state follows the button: 0 is disabled, 1 offers "Undo" and 2 offers "Redo".
  EXPECT_EQ(RamSearchUndoState, 1);
  EXPECT_EQ(buttons.back(), (std::pair<std::string, bool>{"Undo", true}));
  RamSearchUndo();
  EXPECT_EQ(RamSearchResultCount, 0x12000);
  EXPECT_EQ(RamSearchUndoState, 2);
  EXPECT_EQ(buttons.back(), (std::pair<std::string, bool>{"Redo", true}));
  // Undo exchanges the list with its copy, so calling it a second time brings back the single
  // result and the state returns to 1.
  RamSearchUndo();
  EXPECT_EQ(RamSearchResultCount, 1);
  EXPECT_EQ(RamSearchUndoState, 1);
  // A search that removes nothing disables the button but keeps the copy.
  RamSearchSaveUndo();
  // The byte at FF1234 still holds 9, so the one item passes again and nothing is cut.
  RamSearchDoSearch(false);
  EXPECT_EQ(RamSearchUndoState, 0);
  EXPECT_EQ(buttons.back(), (std::pair<std::string, bool>{"Undo", false}));
  EXPECT_EQ(RamSearchUndoRegions().size(), 1u);
  RamSearchUndo();  // disabled: nothing happens
  EXPECT_EQ(RamSearchResultCount, 1);
  // The "&Reset" button keeps what it replaced.
  RamSearchResetButton();
  EXPECT_EQ(RamSearchResultCount, 0x12000);
  EXPECT_EQ(RamSearchUndoState, 1);
  RamSearchUndo();
  EXPECT_EQ(RamSearchResultCount, 1);
}

TEST_F(RamSearch, UndoOfAFragmentedListRestoresOnceWithoutRedo) {
  tools_test::StartLoopCartridge();
  RamSearchReset();
  std::vector<uint32_t> every2nd;
  for (uint32_t i = 0; i < 0x10000; i += 2) every2nd.push_back(i);
  RamSearchEliminate(every2nd);  // undo saved from the 2-region list
  // Cutting the even bytes leaves 0x8000 regions of one byte each, plus Z80 RAM.
  EXPECT_EQ(RamSearchRegions().size(), 0x8001u);
  EXPECT_EQ(RamSearchUndoState, 1);
  RamSearchUndo();
  EXPECT_EQ(RamSearchRegions().size(), 2u);
  // Undo brings back the 2-region list, but the fragmented list it replaces is not kept for a
  // redo. The state -1 marks that, and the next undo changes nothing.
  EXPECT_EQ(RamSearchUndoState, -1);
  RamSearchUndo();  // nothing more
  EXPECT_EQ(RamSearchRegions().size(), 2u);
  // From a fragmented list no undo is kept.
  RamSearchEliminate(every2nd);
  // At this point the list has 0x8001 regions, so this cut leaves nothing to undo, although only
  // one more item goes.
  RamSearchEliminate({0});
  EXPECT_EQ(RamSearchUndoState, 0);
}

TEST_F(RamSearch, SearchSplittingRegionsInTheMiddleKeepsTheirSnapshotNumbering) {
  tools_test::StartLoopCartridge();
  std::memset(Main68kRam, 0, sizeof Main68kRam);
  RamSearchReset();
  tools_test::PokeRam(0xFF8000, 5);
  RamSearchUpdateValues();
  RamSearchSettings.Type = 'u';
  RamSearchSettings.CompareTo = 's';
  RamSearchSettings.Operator = '=';
  RamSearchInputs = {};
  RamSearchInputs.SpecificValue = "0";
  ASSERT_TRUE(RamSearchReadCompareValue());
  RamSearchDoSearch(false);
  ASSERT_EQ(RamSearchRegions().size(), 3u);
  auto second = std::next(RamSearchRegions().begin());
  EXPECT_EQ(RamSearchRegions().front().Size, 0x8000u);
  EXPECT_EQ(second->Address, 0xFF8001u);
  EXPECT_EQ(second->SnapOffset, 0x8001u);
  // Item indices close the gap while snapshot positions keep it: the first region holds items 0 to
  // 0x7FFF, so the second starts at item 0x8000 but at snapshot position 0x8001.
  EXPECT_EQ(second->FirstItem, 0x8000u);
}

TEST_F(RamSearch, AutosearchSearchesEveryFrameAndResetsWhenOutOfResults) {
  tools_test::StartLoopCartridge();
  std::memset(Main68kRam, 0, sizeof Main68kRam);
  // Comparing with the previous value by '!' needs no number, so no box has to be read before the
  // frames run.
  RamSearchSettings.Type = 'u';
  RamSearchSettings.CompareTo = 'r';
  RamSearchSettings.Operator = '!';
  RamSearchSettings.Autosearch = 1;
  RamSearchReset();
  tools_test::PokeRam(0xFF0004, 1);
  RamSearchFrameUpdate();  // refresh, then "changed since the previous value"
  EXPECT_EQ(RamSearchResultCount, 1);
  EXPECT_EQ(RamSearchItemAt(0).Address, 0xFF0004u);
  RamSearchFrameUpdate();  // unchanged now: out of results
  EXPECT_EQ(RamSearchResultCount, 0);
  RamSearchFrameUpdate();  // the box (answered without a display) and a reset
  EXPECT_EQ(RamSearchResultCount, 0x12000);
  EXPECT_EQ(RamSearchSettings.Autosearch, 1);
}

TEST(RamSearchInput, ReadsNumbersAsTheBoxesDo) {
  // Two minus signs cancel out, a letter O counts as zero, and hex letters make a number
  // hexadecimal even when `hex` is false, so "1f" is 31. The result is a 32-bit pattern:
  // 4294967295 comes back as -1. The value is checked only when the read succeeds.
  struct Case {
    const char* text;
    char type;
    bool hex;
    bool read;
    int32_t value;
  } cases[] = {
      {"$ff", 's', false, true, 255},   {"-$10", 's', false, true, -16},  {"--5", 's', false, true, 5},
      {"-5", 's', false, true, -5},     {"-5", 'u', false, true, -5},     {"12", 'u', false, true, 12},
      {"0x1F", 'u', false, true, 31},   {"1f", 'u', false, true, 31},     {"10", 'u', true, true, 16},
      {"FF1234", 'h', true, true, 0xFF1234}, {"O1", 's', false, true, 1}, {"+7", 's', false, true, 7},
      {"", 's', false, false, 0},       {"xyz", 's', false, false, 0},    {"-", 's', false, false, 0},
      {"4294967295", 'u', false, true, -1}, {"ffffffffff", 'u', false, true, -1},
  };
  for (const Case& c : cases) {
    RamSearchSettings.Type = c.type;
    int32_t v = 12345;
    EXPECT_EQ(RamSearchReadNumber(c.text, c.hex, v), c.read) << c.text;
    if (c.read) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  // These tests run without the RamSearch fixture, so they put the global settings back
  // themselves.
  RamSearchSettings = {};
}

TEST(RamSearchInput, ValidatesTheCompareValueAndParameterBySizeAndMode) {
  // The limits follow the box in use. Values must fit the item: 200 fails as a signed byte and
  // passes as an unsigned one. Addresses end at hexadecimal 6040000 and change counts at 65535. A
  // divisor must not be 0, and "-3" passes for signed 4-byte items but not for unsigned words.
  // With '<' against the previous value no box is used, so "junk" is valid.
  struct Case {
    char size, type, compareTo, op;
    const char* value;
    const char* param;
    bool valid;
  } cases[] = {
      {'b', 's', 's', '=', "200", "", false},  {'b', 'u', 's', '=', "200", "", true},
      {'b', 's', 's', '=', "-128", "", true},  {'b', 'u', 's', '=', "-1", "", false},
      {'w', 's', 's', '=', "40000", "", false}, {'w', 'u', 's', '=', "65535", "", true},
      {'d', 's', 's', '=', "-99999", "", true}, {'b', 'h', 's', '=', "FF", "", true},
      {'b', 'u', 'a', '=', "6040000", "", true}, {'b', 'u', 'a', '=', "6040001", "", false},
      {'b', 'u', 'n', '=', "65536", "", false}, {'b', 'u', 'n', '=', "0", "", true},
      {'b', 'u', 'r', '%', "", "0", false},     {'b', 'u', 'r', '%', "-3", "", false},
      {'b', 'u', 'r', '%', "", "-3", false},    {'w', 'u', 'r', '%', "", "-3", false},
      {'d', 's', 'r', '%', "", "-3", true},     {'b', 'u', 'r', 'd', "", "-200", true},
      {'b', 'u', 'r', 'd', "", "256", false},   {'b', 'u', 'r', 'd', "", "x", false},
      {'b', 'u', 'n', 'd', "1", "70000", false}, {'b', 'u', 'a', 'd', "10", "70000", true},
      {'b', 'u', 's', '=', "", "", false},      {'b', 'u', 'r', '<', "junk", "junk", true},
  };
  for (const Case& c : cases) {
    RamSearchSettings = {};
    RamSearchSettings.Size = c.size;
    RamSearchSettings.Type = c.type;
    RamSearchSettings.CompareTo = c.compareTo;
    RamSearchSettings.Operator = c.op;
    RamSearchInputs = {c.value, c.value, c.value, c.param, c.param};
    EXPECT_EQ(RamSearchReadCompareValue(), c.valid) << c.size << c.type << c.compareTo << c.op << " " << c.value << "/" << c.param;
    EXPECT_EQ(RamSearchSettings.InputsValid, c.valid ? 1 : 0);
  }
  RamSearchSettings = {};
  RamSearchSettings.Operator = 'd';
  // The other boxes still hold "junk" from the last case. That does not matter, because only the
  // amount is read in this mode.
  RamSearchInputs.DifferentBy = "-7";
  RamSearchSettings.CompareTo = 'r';
  ASSERT_TRUE(RamSearchReadCompareValue());
  EXPECT_EQ(RamSearchSettings.Parameter, 7);  // a negative amount counts as positive
  RamSearchSettings = {};
}

TEST(RamSearchInput, TitlesCountPossibilitiesAndRegions) {
  // The arguments are the result count, the region count and a percentage. Counts of 0 or -1 give
  // the bare title, and a percentage above 0 takes the place of the name. The 73728 below is
  // 0x12000, a full list of bytes.
  EXPECT_EQ(RamSearchTitleText(0, 0, 0), " RAM Search");
  EXPECT_EQ(RamSearchTitleText(-1, -1, 0), " RAM Search");
  EXPECT_EQ(RamSearchTitleText(1, 1, 0), " RAM Search - 1 Possibility (1 Region)");
  EXPECT_EQ(RamSearchTitleText(73728, 2, 0), " RAM Search - 73728 Possibilities (2 Regions)");
  EXPECT_EQ(RamSearchTitleText(5, 3, 42), " 42% ... 5 Possibilities (3 Regions)");
}

}  // namespace
