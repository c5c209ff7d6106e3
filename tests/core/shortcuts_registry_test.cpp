// The registry of the speed shortcuts: every switch of the shortcut records
// is one row, the settings the tests and benchmarks take from it switch what
// they say, and every shortcut starts on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "core/shortcuts.h"
#include "cpu/m68k/m68k.h"
#include "cpu/sh2/sh2.h"
#include "cpu/z80/z80.h"
#include "sound/sound.h"
#include "video/vdp/vdp.h"

namespace {

// The record a chip's switches live in, as bytes.
struct RecordBytes {
  const void* start;
  size_t size;
};
RecordBytes RecordOf(ShortcutChip chip) {
  switch (chip) {
    case ShortcutChip::kM68k: return {&M68kShortcuts, sizeof M68kShortcuts};
    case ShortcutChip::kZ80: return {&Z80Shortcuts, sizeof Z80Shortcuts};
    case ShortcutChip::kSh2: return {&Sh2Shortcuts, sizeof Sh2Shortcuts};
    case ShortcutChip::kVdp: return {&VdpShortcuts, sizeof VdpShortcuts};
    case ShortcutChip::kFm: return {&Ym2612Shortcuts, sizeof Ym2612Shortcuts};
  }
  return {nullptr, 0};
}

TEST(ShortcutRegistry, EveryShortcutStartsOn) {
  EXPECT_TRUE(ShortcutSwitches::Current() == ShortcutSwitches::AllOn());
}

TEST(ShortcutRegistry, RowsAreNamedOnceAndPointIntoTheirChipsRecord) {
  std::set<std::string> names;
  std::set<const bool*> switches;
  for (const ShortcutRow& r : ShortcutRows()) {
    EXPECT_TRUE(names.insert(r.name).second) << r.name << " twice";
    EXPECT_TRUE(switches.insert(r.on).second) << r.name << ": its switch is another row's";
    const RecordBytes record = RecordOf(r.chip);
    const auto* at = reinterpret_cast<const uint8_t*>(r.on);
    const auto* start = static_cast<const uint8_t*>(record.start);
    EXPECT_TRUE(at >= start && at < start + record.size) << r.name << " is not a field of its chip's record";
    EXPECT_EQ(FindShortcut(r.name), &r);
    EXPECT_NE(r.keeps, nullptr);
    EXPECT_NE(r.forgets, nullptr);
    if (r.needs != nullptr) {
      const ShortcutRow* needed = FindShortcut(r.needs);
      ASSERT_NE(needed, nullptr) << r.name << " needs " << r.needs << ", which is no row";
      EXPECT_EQ(needed->chip, r.chip) << r.name;
      EXPECT_NE(needed, &r) << r.name;
    }
  }
  EXPECT_EQ(FindShortcut("VdpShortcuts.NoSuchShortcut"), nullptr);
}

// The records made of switches alone: all off leaves no byte of them set,
// all on every byte, so a switch added to one without a row shows here.
TEST(ShortcutRegistry, AllOffAndAllOnReachEverySwitchOfTheRecordsOfSwitches) {
  const ShortcutSwitchesKept kept;
  for (const ShortcutChip chip : {ShortcutChip::kSh2, ShortcutChip::kVdp, ShortcutChip::kFm}) {
    const RecordBytes record = RecordOf(chip);
    const auto* bytes = static_cast<const uint8_t*>(record.start);
    ShortcutSwitches::AllOff().Apply();
    for (size_t i = 0; i < record.size; ++i) EXPECT_EQ(bytes[i], 0) << "chip " << int(chip) << " byte " << i;
    ShortcutSwitches::AllOn().Apply();
    for (size_t i = 0; i < record.size; ++i) EXPECT_EQ(bytes[i], 1) << "chip " << int(chip) << " byte " << i;
  }
}

TEST(ShortcutRegistry, OnlyTakesWhatARowNeedsAndAllButWhatNeedsIt) {
  const ShortcutRow* parts = FindShortcut("VdpShortcuts.RecoloredParts");
  const ShortcutRow* recolored = FindShortcut("VdpShortcuts.RecoloredLines");
  const ShortcutRow* cache = FindShortcut("VdpShortcuts.LineCache");
  const ShortcutRow* compose = FindShortcut("VdpShortcuts.ComposeAtLine");
  const ShortcutRow* keptParts = FindShortcut("VdpShortcuts.KeptParts");
  ASSERT_TRUE(parts && recolored && cache && compose && keptParts);
  const ShortcutSwitches only = ShortcutSwitches::Only(*parts);
  for (const ShortcutRow& r : ShortcutRows())
    EXPECT_EQ(only[r], &r == parts || &r == recolored || &r == cache || &r == compose) << r.name;
  const ShortcutSwitches but = ShortcutSwitches::AllBut(*recolored);
  for (const ShortcutRow& r : ShortcutRows())
    EXPECT_EQ(but[r], &r != parts && &r != recolored && &r != keptParts) << r.name;
}

TEST(ShortcutRegistry, ApplyAndCurrentGoBothWaysAndKeptSwitchesComeBack) {
  {
    const ShortcutSwitchesKept kept;
    for (const ShortcutRow& row : ShortcutRows()) {
      const ShortcutSwitches s = ShortcutSwitches::AllBut(row);
      s.Apply();
      EXPECT_TRUE(ShortcutSwitches::Current() == s) << row.name;
      EXPECT_FALSE(*row.on) << row.name;
    }
    ShortcutSwitches::AllOff().SetChip(ShortcutChip::kSh2, true).Apply();
    for (const ShortcutRow& r : ShortcutRows()) EXPECT_EQ(*r.on, r.chip == ShortcutChip::kSh2) << r.name;
  }
  EXPECT_TRUE(ShortcutSwitches::Current() == ShortcutSwitches::AllOn());
}

TEST(ShortcutRegistry, TheEnvironmentSwitchesOffTheNamedRowsAndWhatNeedsThem) {
  struct Case {
    const char* value;  // null: unset
    bool ok;
    const char* off;  // a row switched off, or null
    const char* alsoOff;  // a row that needs it, or null
  };
  const Case cases[] = {
      {nullptr, true, nullptr, nullptr},
      {"", true, nullptr, nullptr},
      {"VdpShortcuts.LineCache", true, "VdpShortcuts.LineCache", "VdpShortcuts.KeptFrameRows"},
      {"M68kShortcuts.SkipDelayLoops,Sh2Shortcuts.CopyLoops", true, "M68kShortcuts.SkipDelayLoops",
       "Sh2Shortcuts.CopySpans"},
      {"M68kShortcuts.SkipDelayLoops,NoSuchRow", false, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    if (c.value != nullptr)
      ::setenv("KIVO_SHORTCUTS_OFF", c.value, 1);
    else
      ::unsetenv("KIVO_SHORTCUTS_OFF");
    ShortcutSwitches s;
    std::string unknown;
    EXPECT_EQ(ShortcutSwitchesFromEnvironment(s, &unknown), c.ok) << (c.value ? c.value : "unset");
    if (!c.ok) {
      EXPECT_EQ(unknown, "NoSuchRow");
      continue;
    }
    size_t off = 0;
    for (const ShortcutRow& r : ShortcutRows()) off += s[r] ? 0 : 1;
    if (c.off == nullptr) {
      EXPECT_EQ(off, 0u);
      continue;
    }
    EXPECT_FALSE(s[*FindShortcut(c.off)]);
    EXPECT_FALSE(s[*FindShortcut(c.alsoOff)]);
  }
  ::setenv("KIVO_SHORTCUTS_OFF", "all", 1);
  ShortcutSwitches s;
  EXPECT_TRUE(ShortcutSwitchesFromEnvironment(s, nullptr));
  EXPECT_TRUE(s == ShortcutSwitches::AllOff());
  ::unsetenv("KIVO_SHORTCUTS_OFF");
}

// The source tree: the fixtures' folder is tests/data.
std::filesystem::path SourceDir() { return std::filesystem::path(KIVO_TEST_FIXTURES).parent_path().parent_path(); }

TEST(ShortcutRegistry, EveryRowNamesItsTestAndHasItsLineOnTheShortcutsPage) {
  std::ifstream in(SourceDir() / "docs" / "shortcuts.md");
  ASSERT_TRUE(in) << "docs/shortcuts.md";
  const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const ShortcutRow& r : ShortcutRows()) {
    EXPECT_TRUE(std::filesystem::exists(SourceDir() / r.test)) << r.name << ": " << r.test;
    EXPECT_NE(page.find("`" + std::string(r.name) + "`"), std::string::npos) << r.name << " is not on the page";
  }
}

}  // namespace
