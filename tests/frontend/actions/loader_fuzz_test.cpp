// Hostile game files through the whole load: the Open ROM path, the command
// line and a drop run type detection, cue sheet resolution and the image
// open. A bad file is refused with a message and starts nothing; a bounded
// mutation run of cartridges, cue sheets and disc images keeps that rule.
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "frontend/command_line.h"
#include "segacd/cd_image.h"
#include "segacd/cd_start.h"
#include "segacd/segacd.h"
#include "support/guided_fuzz.h"
#include "tests/frontend/actions/actions_fixture.h"

namespace {

class HostileLoad : public ActionsTest {
 protected:
  void SetUp() override {
    ActionsTest::SetUp();
    savedBox = Shell.MessageBox;
    warnings.clear();
    Shell.MessageBox = [](const std::string& text, const std::string&, MessageBoxKind) { warnings.push_back(text); };
  }
  void TearDown() override {
    Shell.MessageBox = savedBox;
    ActionsTest::TearDown();
  }
  // The files go one folder down: the loader's look-ups of files named
  // after the folder (track files by number) then search this test's folder,
  // never the shared temporary folder.
  std::string Write(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(folder / "g");
    const std::string path = (folder / "g" / name).string();
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // Nothing runs after a refused load.
  void ExpectNothingStarted(const std::string& what) {
    EXPECT_EQ(SystemFlags.LoadedGame, nullptr) << what;
    EXPECT_EQ(SystemFlags.CdStarted, 0) << what;
    EXPECT_EQ(SystemFlags.Started32x, 0) << what;
  }
  static inline std::vector<std::string> warnings;
  decltype(Shell.MessageBox) savedBox = nullptr;
};

// Sheets that name themselves, each other or an archive member of
// themselves: the load ends with a message, never in a loop.
TEST_F(HostileLoad, CueSheetsThatLeadBackToACueAreRefused) {
  struct Case {
    const char* file;
    const char* text;
    const char* also;  // a second sheet beside it ("" for none)
    const char* alsoText;
  } cases[] = {
      {"game.cue", "FILE \"game.cue|x\" BINARY\n", "", ""},
      {"game.cue", "FILE \"game.cue\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n", "", ""},
      {"game.cue", "FILE \"GAME.CUE|game.cue\" BINARY\n", "", ""},
      {"a.cue", "FILE \"b.cue\" BINARY\n", "b.cue", "FILE \"a.cue\" BINARY\n"},
      {"a.cue", "FILE \"b.cue|a.cue\" BINARY\n", "b.cue", "FILE \"a.cue|b.cue\" BINARY\n"},
      {"game.cue", "FILE \"sub/../game.cue|x\" ISO\n", "", ""},
  };
  for (const Case& c : cases) {
    const std::string cue = Write(c.file, c.text);
    if (*c.also) Write(c.also, c.alsoText);
    SCOPED_TRACE(c.text);
    // Type detection alone ends.
    DetectRomType(cue);
    DetectRomType(cue + "|x");
    EXPECT_NE(CueSheetProblem(cue), "");
    // The loader.
    warnings.clear();
    EXPECT_EQ(LoadAndStartRom(cue), -1);
    EXPECT_NE(RomLoadError, "");
    ASSERT_EQ(warnings.size(), 1u);
    ExpectNothingStarted("load");
    // The Open ROM path (the dialog's choice and a recent entry).
    OsdMessage = OsdMessageRecord{};
    EXPECT_EQ(OpenRom(cue), -1);
    EXPECT_NE(OsdCurrentMessage(), "");
    ExpectNothingStarted("open");
    // The command line, by bare name and by -rom, and a drop.
    for (const std::string& line : {"\"" + cue + "\"", "-rom \"" + cue + "\""}) {
      OsdMessage = OsdMessageRecord{};
      ParseCommandLine(line);
      EXPECT_NE(OsdCurrentMessage().find("cannot open the game"), std::string::npos) << line;
      ExpectNothingStarted(line);
    }
    OsdMessage = OsdMessageRecord{};
    OpenDroppedFile(cue);
    EXPECT_NE(OsdCurrentMessage(), "");
    ExpectNothingStarted("drop");
  }
}

// The message names what is wrong with the sheet's data file.
TEST_F(HostileLoad, CueSheetProblemNamesTheFault) {
  struct Case {
    const char* text;
    const char* says;
  } cases[] = {
      {"FILE \"game.cue|x\" BINARY\n", "holds a '|'"},
      {"FILE \"other.cue\" BINARY\n", "as its data file"},
      {"FILE \"../up.bin\" BINARY\n", "outside its own folder"},
      {"FILE \"none.bin\" BINARY\n", "cannot be found or read"},
      {"TRACK 01 MODE1/2352\n", "names no data file"},
  };
  for (const Case& c : cases) {
    const std::string cue = Write("game.cue", c.text);
    EXPECT_NE(CueSheetProblem(cue).find(c.says), std::string::npos) << c.text << ": " << CueSheetProblem(cue);
  }
}

std::string Mutate(std::string s, std::mt19937& rng, const char* alphabet) {
  const int edits = 1 + static_cast<int>(rng() % 8);
  const size_t letters = std::strlen(alphabet);
  for (int e = 0; e < edits; ++e) {
    const size_t at = rng() % (s.size() + 1);
    switch (rng() % 4) {
      case 0: s.insert(at, 1, alphabet[rng() % letters]); break;
      case 1: if (at < s.size()) s.erase(at, 1); break;
      case 2: if (at < s.size()) s[at] = alphabet[rng() % letters]; break;
      default: if (at < s.size()) s[at] = static_cast<char>(rng()); break;
    }
  }
  return s;
}

// Mutated sheets, disc images and cartridges through the whole load. Every
// refusal comes with a reason and leaves nothing running; what starts runs a
// frame.
TEST_F(HostileLoad, MutatedGameFilesLoadOrAreRefused) {
  std::mt19937 rng(4321);
  // A disc image: an ISO and a raw one, with the disc system mark.
  std::string iso(2048 * 20, '\0');
  iso.replace(0, 14, "SEGADISCSYSTEM");
  std::string raw(2352 * 20, '\0');
  raw.replace(16, 14, "SEGADISCSYSTEM");
  // A cartridge with a header (a Genesis and a 32X one).
  std::string cart(0x4000, '\0');
  cart.replace(0x100, 16, "SEGA MEGA DRIVE ");
  cart[0] = 0, cart[3] = 0x10, cart[4] = 0, cart[6] = 2;
  for (size_t i = 0x200; i + 1 < cart.size(); i += 2) cart[i] = 0x60, cart[i + 1] = static_cast<char>(0xFE);
  std::string mars = cart;
  mars.replace(0x100, 16, "SEGA 32X        ");
  const std::string sheet =
      "FILE \"d.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:00:10\n"
      "FILE \"d.iso\" ISO\n  TRACK 03 MODE1/2048\n    INDEX 01 00:00:00\n";
  const char text[] = "0123456789:\" \n|/.\\AUDIOTRACKINDEXFILEBINARYISOMODEcuebin";
  const char bytes[] = "SEGADISCSYSTEM32X\x4E\x60\xFE\x00\xFF";
  int refused = 0, started = 0;
  for (int n = 0; n < 240; ++n) {
    std::string path;
    switch (n % 4) {
      case 0:
        Write("d.bin", raw);
        Write("d.iso", iso);
        path = Write(rng() % 2 ? "t.cue" : "d.cue", Mutate(sheet, rng, text));
        break;
      case 1: path = Write(rng() % 2 ? "m.iso" : "m.bin", Mutate(rng() % 2 ? iso : raw, rng, bytes)); break;
      case 2: path = Write("c.bin", Mutate(cart, rng, bytes)); break;
      default: path = Write("c.32x", Mutate(mars, rng, bytes)); break;
    }
    SCOPED_TRACE(n);
    const int result = LoadAndStartRom(path);
    ASSERT_TRUE(result == 1 || result == -1 || result == 0) << result;
    if (result == 1) {
      ++started;
      RunOneUpdate();
      CloseRom();
    } else {
      ++refused;
      EXPECT_NE(RomLoadError, "");
      ExpectNothingStarted(path);
    }
  }
  std::printf("loads started: %d, refused: %d\n", started, refused);
  // Both ends are reached: damage that is refused, and games that still start.
  EXPECT_GT(refused, 0);
  EXPECT_GT(started, 0);
}

// Cue sheets grown by coverage (in the clang sanitizer build; a fixed
// mutation series elsewhere) through the whole load: detection, the sheet's
// files, the image open. Beside the sheet lie a raw image, an ISO image and
// a second sheet, so that the sheet's names can reach each kind.
std::filesystem::path gGuidedFolder;
std::string LoadOneSheet(const uint8_t* data, size_t size) {
  const std::string cue = (gGuidedFolder / "t.cue").string();
  std::ofstream(cue, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
  const int result = LoadAndStartRom(cue);
  std::string broken;
  if (result != 1 && result != -1 && result != 0) broken = "the load gave " + std::to_string(result);
  if (result != 1 && RomLoadError.empty()) broken = "a refused sheet without a reason";
  if (result != 1 && (SystemFlags.LoadedGame || SystemFlags.CdStarted)) broken = "a refused sheet left a game";
  CloseRom();
  return broken;
}

TEST_F(HostileLoad, GuidedCueSheetsLoadOrAreRefused) {
  std::string raw(2352 * 20, '\0');
  raw.replace(16, 14, "SEGADISCSYSTEM");
  std::string iso(2048 * 20, '\0');
  iso.replace(0, 14, "SEGADISCSYSTEM");
  Write("d.bin", raw);
  Write("d.iso", iso);
  Write("o.cue", "FILE \"t.cue\" BINARY\n");
  gGuidedFolder = folder / "g";
  const std::vector<std::string> seeds = {
      "FILE \"d.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:00:10\n",
      "FILE \"d.iso\" ISO\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n",
      "FILE \"o.cue\" BINARY\nFILE \"t.cue|d.bin\" BINARY\n",
  };
  EXPECT_EQ(kivo_test::GuidedFuzz(seeds, kivo_test::FuzzIsGuided() ? 3000 : 600, 512, LoadOneSheet), "");
}

}  // namespace
