// The registry of the speed shortcuts: every switch of the shortcut records
// is one row, the settings the tests and benchmarks take from it switch what
// they say, and every shortcut starts on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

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

// The shortcut records the rows point into, by their type's name
// ("VdpShortcutsRecord" for the rows "VdpShortcuts.*").
std::set<std::string> RecordNames() {
  std::set<std::string> names;
  for (const ShortcutRow& r : ShortcutRows()) {
    const std::string_view name(r.name);
    names.insert(std::string(name.substr(0, name.find('.'))));
  }
  return names;
}

// The lines of text where a shortcut record is written by the position of
// its fields: its type or the record itself given a list in braces (or
// parentheses) that starts with a value and not with a field's name. Such a
// list leaves every field after its last value as the record's default, so a
// field added to the record goes unseen; a setting is taken from the
// registry (ShortcutSwitches) instead. An empty list, a copy and named
// fields (".LineCache = false") pass.
std::vector<int> PositionalRecordLines(const std::string& text, const std::set<std::string>& records) {
  std::vector<int> lines;
  for (const std::string& record : records) {
    if (text.find(record) == std::string::npos) continue;
    // The type, with or without a variable's name (T{..}, T x{..}, T x = {..},
    // T(false, ..)), or the record given a list (VdpShortcuts = {..}).
    const std::regex positional("\\b(" + record + "Record(\\s+\\w+)?\\s*(=\\s*)?\\{\\s*[^}.\\s]|" + record +
                                "Record\\s*\\(\\s*(true|false|[0-9])|" + record + "\\s*=\\s*\\{\\s*[^}.\\s])");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), positional); it != std::sregex_iterator(); ++it)
      lines.push_back(1 + static_cast<int>(std::count(text.begin(), text.begin() + it->position(), '\n')));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST(ShortcutRegistry, APositionalRecordIsFoundOnItsLine) {
  const std::set<std::string> records = RecordNames();
  ASSERT_EQ(records.size(), 5u) << "a record per chip";
  struct Case {
    const char* text;
    int line;  // 0: passes
  };
  // The types are split from their lists so that this file passes the scan.
  const Case cases[] = {
      {"    VdpShortcuts = shortcuts ? kept : VdpShortcutsRecord" "{false, false, false, false, false,\n"
       "                                                         false, false, false, false};",
       1},
      {"int a;\nconst M68kShortcutsRecord" " off{false, false, true};", 2},
      {"Z80ShortcutsRecord" " off = {\n  false,\n};", 1},
      {"Sh2Shortcuts" " = {false, false, false, false};", 1},
      {"auto r = Ym2612ShortcutsRecord" "(false, true, true);", 1},
      {"\n\nVdpShortcutsRecord" "{\n  true};", 3},
      {"VdpShortcuts = VdpShortcutsRecord" "{};", 0},
      {"VdpShortcutsRecord" " saved{};", 0},
      {"const VdpShortcutsRecord" " saved = VdpShortcuts;", 0},
      {"const M68kShortcutsRecord" "& o = M68kShortcuts;", 0},
      {"VdpShortcutsRecord" "{.LineCache = false};", 0},
      {"ShortcutSwitches::AllOff().Apply();", 0},
      {"MyVdpShortcutsRecord" "{false};", 0},
  };
  for (const Case& c : cases) {
    const std::vector<int> lines = PositionalRecordLines(c.text, records);
    if (c.line == 0)
      EXPECT_TRUE(lines.empty()) << c.text;
    else
      EXPECT_EQ(lines, std::vector<int>{c.line}) << c.text;
  }
}

// No test or benchmark writes a shortcut record by position.
TEST(ShortcutRegistry, NoTestOrBenchmarkWritesAShortcutRecordByPosition) {
  const std::set<std::string> records = RecordNames();
  size_t files = 0;
  for (const char* folder : {"tests", "bench"}) {
    ASSERT_TRUE(std::filesystem::is_directory(SourceDir() / folder)) << folder;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(SourceDir() / folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".inc" && ext != ".cc")) continue;
      std::ifstream in(entry.path());
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      ++files;
      for (const int line : PositionalRecordLines(text, records))
        ADD_FAILURE() << std::filesystem::relative(entry.path(), SourceDir()).string() << ":" << line
                      << ": a shortcut record written by the position of its fields; take the setting from "
                         "ShortcutSwitches (core/shortcuts.h)";
    }
  }
  EXPECT_GT(files, 100u) << "the sources of tests/ and bench/";
}

}  // namespace
