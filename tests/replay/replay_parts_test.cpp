// The parts of the replay pins: the input presses what it promises, and a
// pin file reads back what was written and refuses a damaged one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pin_file.h"
#include "replay_hash.h"
#include "replay_input.h"
#include "replay_items.h"
#include "support/case_name.h"
#include "support/shell/movie_machine.h"
#include "tests/core/temp_dir.h"

namespace replay {
namespace {

// The presses of one button of one pad: runs of pressed frames.
std::vector<int> Runs(int pad, int bit) {
  // Each entry is the length in frames of one press, in the order of the presses: a button down in
  // frames 10, 11 and 12 adds a 3.
  std::vector<int> runs;
  int run = 0;
  for (const PadFrame& f : Input()) {
    const bool down = ((pad == 1 ? f.pad1 : f.pad2) >> bit) & 1;
    if (down) ++run;
    // A release closes the run. While the button stays up `run` is 0, so no entry of length 0 gets
    // in.
    if (!down && run) runs.push_back(run), run = 0;
  }
  // A press still down at the last frame has no release to close it, so it is added here.
  if (run) runs.push_back(run);
  return runs;
}

TEST(ReplayInput, TapsAndHoldsEveryButtonOfBothPads) {
  ASSERT_GE(Input().size(), 3000u);
  for (int pad = 1; pad <= 2; ++pad) {
    // `bit` is both the bit of the pad word and the index of the button's name. Pad 2 is checked
    // for the three-button set.
    for (int bit = 0; bit < (pad == 1 ? kSixButtons : kThreeButtons); ++bit) {
      const std::vector<int> runs = Runs(pad, bit);
      int taps = 0, holds = 0;
      // Each comparison adds 0 or 1. A run of 5 frames counts as a tap and one of 30 as a hold;
      // lengths from 6 to 29 count as neither.
      for (int r : runs) taps += r <= 5, holds += r >= 30;
      EXPECT_GE(taps, 1) << "pad " << pad << " " << kButtonNames[bit] << " is never tapped";
      EXPECT_GE(holds, 1) << "pad " << pad << " " << kButtonNames[bit] << " is never held";
    }
  }
  // Start opens and closes menus again and again, tapped and held.
  int taps = 0, holds = 0;
  for (int r : Runs(1, 7)) taps += r <= 5, holds += r >= 30;
  EXPECT_GE(taps, 15);
  EXPECT_GE(holds, 3);
  // Pad 2 is a three-button pad: nothing of pad 1's own buttons.
  for (const PadFrame& f : Input()) ASSERT_EQ(f.pad2 & ~0xFF, 0);
}

TEST(ReplayInput, NeverPressesOppositeDirectionsTogether) {
  for (const PadFrame& f : Input()) {
    for (uint16_t pad : {f.pad1, f.pad2}) {
      // Each pad is checked by itself, so pad 1 may hold up while pad 2 holds down.
      ASSERT_FALSE((pad & kUp) && (pad & kDown));
      ASSERT_FALSE((pad & kLeft) && (pad & kRight));
    }
  }
}

TEST(ReplayHash, IsFnv1a64AndTheZipCrc) {
  // The published check values: FNV-1a 64 of "a", CRC-32 of "123456789".
  Fnv h;
  h.Bytes("a", 1);
  EXPECT_EQ(h.value, 0xAF63DC4C8601EC8Cull);
  EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
  // Words and longs go high byte first.
  Fnv w, b;
  // The two hashes agree if Long() feeds the bytes 01 02 03 04 in that order, so a pin does not
  // depend on the byte order of the host.
  w.Long(0x01020304u);
  b.Bytes("\x01\x02\x03\x04", 4);
  EXPECT_EQ(w.value, b.value);
}

// The damage cases below search the text of this pin, so its values are tied to them: the hash 2
// prints as 0000000000000002, frame 120 opens the second line, and two columns lead to the message
// "2 hashes expected". The all-ones hash needs the full 64 bits, and the small ones need their
// leading zeros.
Pin SomePin() {
  Pin p;
  p.item = "roms/game.bin";
  p.crc = 0x1A2B3C4Du;
  p.boot = {{"boot.bin", 0xDEADBEEFu}};
  p.input = "kivo-pads-1";
  p.inputFrames = 120;
  p.inputHash = 0x0123456789ABCDEFull;
  p.columns = {"work_ram", "picture"};
  p.lines = {{60, {1, 2}}, {120, {0xFFFFFFFFFFFFFFFFull, 4}}};
  p.state = 0xFEDCBA9876543210ull;
  return p;
}

TEST(PinFile, ReadsBackWhatItWrites) {
  const Pin p = SomePin();
  // The header has an empty line in it, which the reader must get past as well.
  const std::string text = PinText(p, {"what is hashed", "", "and how"});
  Pin q;
  std::string error;
  ASSERT_TRUE(ReadPin(text, q, error)) << error;
  EXPECT_EQ(q.item, p.item);
  EXPECT_EQ(q.crc, p.crc);
  EXPECT_EQ(q.boot, p.boot);
  EXPECT_EQ(q.input, p.input);
  EXPECT_EQ(q.inputFrames, p.inputFrames);
  EXPECT_EQ(q.inputHash, p.inputHash);
  EXPECT_EQ(q.columns, p.columns);
  EXPECT_EQ(q.lines, p.lines);
  EXPECT_EQ(q.state, p.state);
  // Writing the pin read back must give the same text, which also covers the layout that the field
  // checks above do not see.
  EXPECT_EQ(PinText(q, {"what is hashed", "", "and how"}), text);
}

struct Damage {
  const char* name;
  std::string from, to;  // the text replaced
  const char* error;     // a part of the message
};
KIVO_PRINT_CASES_BY_NAME()

class PinFileDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(PinFileDamage, IsRefusedWithTheLineAndTheReason) {
  const Damage& d = GetParam();
  std::string text = PinText(SomePin(), {"header"});
  // The first match is the one replaced. If the pin's layout changes and `from` no longer occurs,
  // the case stops here instead of reading an undamaged text.
  const size_t at = text.find(d.from);
  ASSERT_NE(at, std::string::npos) << d.from;
  text.replace(at, d.from.size(), d.to);
  Pin p;
  std::string error;
  EXPECT_FALSE(ReadPin(text, p, error));
  EXPECT_NE(error.find(d.error), std::string::npos) << error;
  // rfind with position 0 can match at the start of the string and nowhere else, so this asks that
  // the message begins with "line ".
  EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
}

// The out-of-order case turns the line of frame 120 into a second 60, so an equal count is refused
// like a smaller one. The plain "header" text matters too: words such as "crc32" or "columns" in
// it would be found before the real keys.
INSTANTIATE_TEST_SUITE_P(
    Damaged, PinFileDamage,
    ::testing::Values(Damage{"cut before the state", "state fedcba9876543210\n", "", "ends before"},
                      Damage{"short hash", "0000000000000002", "2", "16 hex digits"},
                      Damage{"not hex", "0000000000000002", "000000000000000g", "16 hex digits"},
                      Damage{"a hash missing", " 0000000000000002\n", "\n", "2 hashes expected"},
                      Damage{"frames out of order", "\n120 ", "\n60 ", "out of order"},
                      Damage{"a second item", "crc32", "item other\ncrc32", "expected once"},
                      Damage{"bad crc", "crc32 1a2b3c4d", "crc32 1a2b3c", "crc32"},
                      Damage{"unknown key", "columns", "colours x\ncolumns", "\"colours\""},
                      Damage{"text after the state", "state fedcba9876543210\n",
                             "state fedcba9876543210\n60 1 2\n", "after the state"}),
    kivo_test::CaseName{});

// KIVO_DATA set to `folder` while the object lives.
class DataFolder {
 public:
  explicit DataFolder(const std::string& folder) {
    // The old value is copied before setenv replaces it, as the pointer from getenv may not
    // outlive that call.
    if (const char* v = std::getenv("KIVO_DATA")) saved_ = v, had_ = true;
    setenv("KIVO_DATA", folder.c_str(), 1);
  }
  ~DataFolder() {
    if (had_) setenv("KIVO_DATA", saved_.c_str(), 1);
    else unsetenv("KIVO_DATA");
  }

 private:
  std::string saved_;
  // Tells a variable that was set but empty from one that was not set, so the destructor can put
  // back either.
  bool had_ = false;
};

// The pointer leads into `items`, so it holds as long as that vector lives unchanged. It is null
// when no item has the name.
const Item* Find(const std::vector<Item>& items, const std::string& name) {
  for (const Item& i : items)
    if (i.name == name) return &i;
  return nullptr;
}

// The pinned items of the data folder's roms/.
std::vector<std::string> PinnedGames() {
  std::vector<std::string> names;
  // With an error code, a missing pin folder gives an empty list instead of an exception. stem()
  // takes off the last extension alone, so game.bin.pin becomes roms/game.bin.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(PinFolder() / "roms", ec))
    if (e.path().extension() == ".pin") names.push_back("roms/" + e.path().stem().string());
  return names;
}

TEST(ReplayItems, AMissingDataFolderIsOneSkippedItemThatNamesKivoData) {
  // The folder named here is a child of the new temporary folder and is not created. Its last
  // part, "absent", is what the message is searched for below, to show that it names the folder.
  const DataFolder data((kivo_test::MakeProcessTempDir("kivo_replay_none_") / "absent").string());
  const std::vector<Item> items = Items();
  int ofData = 0;
  // Counts the names that start with one of the three data folders. Without a data folder the
  // pinned games are not listed one by one.
  for (const Item& i : items) ofData += i.name.rfind("roms/", 0) == 0 || i.name.rfind("32x/", 0) == 0 || i.name.rfind("cd/", 0) == 0;
  EXPECT_EQ(ofData, 0);
  const Item* missing = Find(items, "data_folder");
  ASSERT_NE(missing, nullptr);
  EXPECT_NE(missing->absent.find("KIVO_DATA"), std::string::npos) << missing->absent;
  EXPECT_NE(missing->absent.find("absent"), std::string::npos) << missing->absent;
  // The repository's own discs still run.
  const Item* disc = Find(items, "assembled/cd_busy_disc.iso");
  ASSERT_NE(disc, nullptr);
  EXPECT_EQ(disc->absent, "");
}

TEST(ReplayItems, AnotherFolderOfGamesListsItsGamesAndSaysWhichPinnedOnesItLacks) {
  const std::filesystem::path folder = kivo_test::MakeProcessTempDir("kivo_replay_other_");
  std::filesystem::create_directories(folder / "roms");
  // The file just has to be there to be listed, as this test does not start it.
  movie_test::WriteAll(folder / "roms" / "homebrew.bin", std::vector<uint8_t>(0x1000, 0x4E));
  const DataFolder data(folder.string());
  const std::vector<Item> items = Items();
  const Item* game = Find(items, "roms/homebrew.bin");
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->absent, "");
  EXPECT_EQ(game->file, folder / "roms" / "homebrew.bin");
  EXPECT_EQ(Find(items, "data_folder"), nullptr);
  // A pinned game that the folder lacks must stay in the list with its reason, so that the replay
  // reports it as skipped.
  for (const std::string& name : PinnedGames()) {
    const Item* pinned = Find(items, name);
    ASSERT_NE(pinned, nullptr) << name;
    EXPECT_NE(pinned->absent.find("does not hold it"), std::string::npos) << pinned->absent;
  }
}

}  // namespace
}  // namespace replay
