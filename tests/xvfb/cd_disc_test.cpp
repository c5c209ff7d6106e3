// A CD game as a user opens it in the real window: the test boot ROM set as
// the CD BIOS, the test disc (an ISO image, a BIN with its cue sheet) opened
// from the command line and through the Open ROM dialog, run until the
// disc's programs say they are done; and the ways it goes wrong (no BIOS, a
// file that is no boot ROM, a disc image cut short, cue sheets that lead to
// no data file): each shows its message box, and the program stays idle
// and opens the next disc; a disc put in through the tray that cannot be
// used; and a quick state of the running disc. The
// pictures go to the build folder's shots/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"
#include "segacd/test_disc.h"
#include "support/shell.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kTitle = "Kivo Quenrath mod - SegaCD : KIVO CD BOOT TEST";
constexpr const char* kBiosBox =
    "message box \"Warning\" text: Your BIOS files aren't correctly configured, do it with the 'Options -> "
    "Bios/Misc Files...' menu.";

// What the disc's programs leave when they end: the initial program's tags
// in work RAM, the sub program's in program RAM (console 0x020000 on).
const char* const kResultScript =
    "%d report-ram ip FFF000 2\n"
    "%d report-ram done FFF00A 2\n"
    "%d report-ram command FFF004 2\n"
    "%d report-ram main_block FFF006 2\n"
    "%d report-ram sub_command 030002 2\n"
    "%d report-ram dma_block 030032 2\n"
    "%d report-ram last_track 03002A 2\n";

class CdInTheWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_PROGRAM();
    std::string why;
    if (!test_disc::LoadImages(images_, &why)) GTEST_SKIP() << why;
    dir_ = fs::path(TempPath("cd")).parent_path() / "cd";
    fs::remove_all(dir_);
    for (const char* sub : {"iso", "cue", "bad", "run"}) fs::create_directories(dir_ / sub);
    boot_ = dir_ / "boot.bin";
    test_disc::WriteFile(boot_, images_.boot);
    disc_ = test_disc::Build(images_);
    // Apart: an ISO opens the cue sheet of the same name beside it.
    iso_ = test_disc::WriteIso(disc_, dir_ / "iso");
    cue_ = test_disc::WriteBinCue(disc_, dir_ / "cue");
    fs::create_directories(KIVO_SHOTS_DIR);
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // The result steps at frame, as a script file.
  std::string ResultScript(int frame) {
    char text[1024];
    std::snprintf(text, sizeof text, kResultScript, frame, frame, frame, frame, frame, frame, frame);
    const fs::path path = dir_ / "results.txt";
    std::ofstream(path) << text;
    return path.string();
  }

  // The programs ran to their end (the checks of a whole boot are the CD
  // tests'; these show the window's run got there).
  void ExpectDone(const ProgramRun& run, long lastTrack) {
    EXPECT_EQ(run.Number("ip"), 'I' << 8 | 'P') << run.output;
    EXPECT_EQ(run.Number("done"), 'D' << 8 | 'N') << run.output;
    EXPECT_EQ(run.Number("command"), 0xEDCB);
    EXPECT_EQ(run.Number("main_block"), 1);
    EXPECT_EQ(run.Number("sub_command"), 1);
    EXPECT_EQ(run.Number("dma_block"), disc_.dmaBlock);
    EXPECT_EQ(run.Number("last_track"), lastTrack);
    EXPECT_EQ(run.Value("title"), kTitle);
    EXPECT_EQ(run.output.find("message box"), std::string::npos) << run.output;
  }

  // The folder the program runs in (its configuration, backup RAM and
  // language files), holding Kivo.cfg with these lines in [General].
  std::string ConfigFolder(const std::string& lines) {
    const fs::path folder = dir_ / "run";
    std::ofstream(folder / "Kivo.cfg", std::ios::binary) << "[General]\r\n" << lines;
    return folder.string();
  }

  test_disc::Images images_;
  test_disc::Disc disc_;
  fs::path dir_, boot_, iso_, cue_;
};

TEST_F(CdInTheWindow, TheDiscRunsToItsEndFromTheCommandLine) {
  struct Case {
    const char* shot;
    fs::path disc;
    long lastTrack;  // the drive's table: the data track, or the data and two audio tracks
  };
  const Case cases[] = {{"cd-iso.png", iso_, 1}, {"cd-cue.png", cue_, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shot);
    const std::string png = (fs::path(KIVO_SHOTS_DIR) / c.shot).string();
    fs::remove(png);
    ProgramRun run = RunProgram({c.disc.string(), "--test-no-sound", "--test-bios-cd", boot_.string(),
                                 "--test-frames", "160", "--test-script", ResultScript(150), "--test-capture", png},
                                {}, ConfigFolder(""));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.Number("frames"), 160);
    ExpectDone(run, c.lastTrack);
    Image img;
    ASSERT_TRUE(img.Load(png));
    EXPECT_EQ(img.width, 640);
    EXPECT_EQ(img.height, 480);
  }
}

// The user's way: the BIOS from the configuration file, the disc chosen in
// the Open ROM dialog under its "Sega CD images" filter.
TEST_F(CdInTheWindow, TheOpenRomDialogsCdFilterStartsTheDisc) {
  const fs::path asBin = dir_ / "iso" / "disc.bin";
  fs::copy_file(iso_, asBin);
  const std::string folder = ConfigFolder("USA CD Bios=" + boot_.string() + "\r\nFile type index=4\r\n");
  ProgramRun run = RunProgram({"--test-no-sound", "--test-frames", "160", "--test-script", ResultScript(150)},
                              {"KIVO_TEST_COMMAND=40000", "KIVO_TEST_DIALOG_ANSWER=" + asBin.string()}, folder);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ExpectDone(run, 1);
}

// What a user meets when the disc cannot start: a message box says why, the
// window stays idle, and the next disc (through the Open ROM dialog) runs.
TEST_F(CdInTheWindow, AFailedStartShowsItsMessageAndLeavesTheProgramIdle) {
  const fs::path notBios = dir_ / "bad" / "notes.bin";
  std::ofstream(notBios) << std::string(3000, 'x');
  const fs::path cut = dir_ / "bad" / "cut-short.iso";
  test_disc::WriteFile(cut, std::vector<uint8_t>(disc_.user.begin(), disc_.user.begin() + 3000));
  const fs::path missing = dir_ / "bad" / "missing.cue";
  std::ofstream(missing) << "FILE \"Not There.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n";
  const fs::path outside = dir_ / "bad" / "outside.cue";
  std::ofstream(outside) << "FILE \"../cue/kivo_test_disc.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n";
  struct Case {
    const char* what;
    fs::path disc;
    std::string bios;  // the "USA CD Bios" setting
    std::string box;   // the message box's line
    std::string why;   // in the message on the screen
  };
  const Case cases[] = {
      {"no BIOS set (the default folder)", iso_, "./", kBiosBox, "no CD BIOS file is set for this disc's region (\"USA CD Bios\" in Options -> Bios/Misc Files...)"},
      {"a BIOS file that is missing", iso_, (dir_ / "nowhere.bin").string(), kBiosBox, "cannot be read"},
      {"a BIOS file that is no boot ROM", iso_, notBios.string(), kBiosBox, "is not a CD boot ROM"},
      {"the disc chosen as the BIOS", iso_, iso_.string(), kBiosBox, "is a disc image, not a CD boot ROM"},
      {"an ISO cut short", cut, boot_.string(),
       "message box \"Warning\" text: The disc image \"" + cut.string() + "\" is damaged or cut short",
       "of the 16 sectors of a disc's system area it holds 1"},
      {"a cue sheet naming a missing file", missing, boot_.string(),
       "message box \"Cue File Warning\" text: The cue sheet \"" + missing.string() +
           "\" names the data file \"Not There.bin\", which cannot be found or read.",
       "\"Not There.bin\""},
      {"a cue sheet naming a file outside its folder", outside, boot_.string(),
       "message box \"Cue File Warning\" text: The cue sheet \"" + outside.string() +
           "\" names the data file \"../cue/kivo_test_disc.bin\" outside its own folder, which is not used.",
       "outside its own folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = ConfigFolder("USA CD Bios=" + c.bios + "\r\nFile type index=1\r\n");
    ProgramRun run = RunProgram({c.disc.string(), "--test-no-sound", "--test-frames", "40"},
                                {"KIVO_TEST_BOX_ANSWER=ok"}, folder);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find(c.box), std::string::npos) << run.output;
    // The message on the screen names the disc and why.
    EXPECT_EQ(run.Value("osd").rfind("cannot open the game \"" + c.disc.string() + "\": ", 0), 0u) << run.output;
    EXPECT_NE(run.Value("osd").find(c.why), std::string::npos) << run.output;
    EXPECT_EQ(run.Value("title"), "Kivo Quenrath mod - Idle");
    EXPECT_EQ(run.Number("frames"), 0) << "nothing ran";
  }
  // After a failed start (a cut-short image, a bad cue sheet) the next disc
  // opened runs to its end.
  for (const fs::path& bad : {cut, missing}) {
    SCOPED_TRACE(bad.string());
    const std::string folder = ConfigFolder("USA CD Bios=" + boot_.string() + "\r\nFile type index=1\r\n");
    ProgramRun run = RunProgram({bad.string(), "--test-no-sound", "--test-frames", "160", "--test-script",
                                 ResultScript(150)},
                                {"KIVO_TEST_BOX_ANSWER=ok", "KIVO_TEST_COMMAND=40000",
                                 "KIVO_TEST_DIALOG_ANSWER=" + iso_.string()},
                                folder);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("message box"), std::string::npos) << run.output;
    EXPECT_EQ(run.Number("done"), 'D' << 8 | 'N') << run.output;
    EXPECT_EQ(run.Value("title"), kTitle);
  }
}

// The box of a disc without a boot ROM, whose text is longer than the
// default window is wide: the whole text shows, wrapped on more than one
// line inside the box, which lies inside the window.
TEST_F(CdInTheWindow, TheBootRomBoxShowsItsWholeTextWrappedInsideTheWindow) {
  if (const std::string why = WhyClicksCannotRun(); !why.empty()) GTEST_SKIP() << why;
  const fs::path folder = ActionsFolder();
  std::ofstream(folder / "Kivo.cfg", std::ios::binary) << "[General]\r\nUSA CD Bios=./\r\n";
  const std::string marks = (folder / "marks.txt").string();
  const std::string shot = (fs::path(KIVO_SHOTS_DIR) / "cd-bios-box.png").string();
  fs::remove(marks);
  fs::remove(shot);
  const std::string actions = WaitForMark(marks, "box-OK") + "sleep 0.5\ncp " + kivo_test::Quote(marks) + " " +
                              kivo_test::Quote(marks + ".box") + "\n" + ClickMark(marks, "box-OK");
  const ProgramRun run = RunProgramWithActions(
      {iso_.string(), "--test-no-sound", "--test-frames", "20", "--test-box-shot", shot}, actions,
      {"KIVO_TEST_UI_MARKS=" + marks});
  EXPECT_NE(run.output.find(kBiosBox), std::string::npos) << run.output;
  std::map<std::string, std::pair<int, int>> at;
  {
    std::stringstream lines(ReadFileText(marks + ".box"));
    std::string name;
    int x, y;
    while (lines >> name >> x >> y) at[name] = {x, y};
  }
  for (const char* m : {"box-text-origin", "box-text-corner", "box-window-origin", "box-window-corner"})
    ASSERT_TRUE(at.count(m)) << m;
  const auto [textLeft, textTop] = at["box-text-origin"];
  const auto [textRight, textBottom] = at["box-text-corner"];
  const auto [boxLeft, boxTop] = at["box-window-origin"];
  const auto [boxRight, boxBottom] = at["box-window-corner"];
  EXPECT_GE(boxLeft, 0);
  EXPECT_LE(boxRight, 640);
  EXPECT_GE(textLeft, boxLeft);
  EXPECT_LE(textRight, boxRight);
  EXPECT_GE(textTop, boxTop);
  EXPECT_LE(textBottom, boxBottom);
  EXPECT_GT(textBottom - textTop, 20) << "on one line: not wrapped";
  Image image;
  EXPECT_TRUE(image.Load(shot)) << shot;
  fs::remove(folder / "Kivo.cfg");
}

// Open/Close CD twice on the running disc, and the file chosen for the
// closing tray is no CD image: its warning box shows, the game runs on under
// its own title and the program ends normally.
TEST_F(CdInTheWindow, ADiscThatCannotBeUsedInTheTrayIsWarnedAboutAndTheGameRunsOn) {
  const fs::path cart = dir_ / "bad" / "cartridge.bin";
  test_disc::WriteFile(cart, std::vector<uint8_t>(0x20000, 0));
  ProgramRun run = RunProgram({iso_.string(), "--test-no-sound", "--test-bios-cd", boot_.string(), "--test-frames",
                               "60", "--test-command", "40003", "--test-command", "40003", "--test-command-after",
                               "30"},
                              {"KIVO_TEST_BOX_ANSWER=ok", "KIVO_TEST_DIALOG_ANSWER=" + cart.string()},
                              ConfigFolder(""));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("message box \"CD Loading Warning\" text: \"" + cart.string() + "\" is not a CD image"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.Value("title"), kTitle);
}

// The quick state keys on the running disc: F5 saves the slot while the
// disc's programs still read their sectors (the key goes down once frame 30
// has run, however many passes of the main loop that took), the game runs
// on, F8 loads it back; every frame seen again has the same machine (work, program and word
// RAM, both 68000s, the Z80, the VDP) as the first time, and the programs
// still run to their end.
TEST_F(CdInTheWindow, AQuickStateOfTheRunningDiscLoadsBackToTheSameFrames) {
  const fs::path states = dir_ / "states" / "";
  const fs::path trace = dir_ / "slots.trace";
  ProgramRun run = RunProgram({iso_.string(), "--test-no-sound", "--test-bios-cd", boot_.string(), "--test-frames",
                               "200", "--test-save-path", states.string(), "--test-hash-trace", trace.string(),
                               "--test-keys", "f30:F5,f100:F8", "--test-script", ResultScript(190)},
                              {}, ConfigFolder(""));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(fs::exists(states / "KIVO CD BOOT TEST.ks0"));
  EXPECT_EQ(run.Number("done"), 'D' << 8 | 'N') << run.output;
  // The trace: "frame=N hash=H" lines and "message=TEXT" lines.
  std::ifstream in(trace);
  std::string line;
  std::vector<std::pair<unsigned, std::string>> frames;
  long savedAt = -1, loadedAt = -1;
  while (std::getline(in, line)) {
    if (line.rfind("frame=", 0) == 0) {
      const size_t space = line.find(' ');
      frames.emplace_back(std::stoul(line.substr(6, space - 6)), line.substr(space + 6));
    } else if (line == "message=STATE 0 SAVED") {
      savedAt = static_cast<long>(frames.size());
    } else if (line == "message=STATE 0 LOADED") {
      loadedAt = static_cast<long>(frames.size());
    }
  }
  ASSERT_GT(savedAt, 0) << "no save message";
  ASSERT_GT(loadedAt, savedAt + 5) << "no load message after the save";
  const unsigned frameAtSave = frames[savedAt - 1].first;
  EXPECT_LE(frames[loadedAt - 1].first, frameAtSave + 1) << "the frame counter is back at the save";
  EXPECT_LT(frameAtSave, 40u) << "saved while the programs still run (they end after frame 40)";
  std::map<unsigned, std::string> first;
  int repeated = 0;
  std::set<std::string> distinct;
  for (const auto& [frame, hash] : frames) {
    distinct.insert(hash);
    auto [it, added] = first.emplace(frame, hash);
    if (added) continue;
    ++repeated;
    EXPECT_EQ(hash, it->second) << "frame " << frame;
  }
  EXPECT_GE(repeated, 20);
  EXPECT_GT(distinct.size(), 20u) << "the machine changes from frame to frame";
}

}  // namespace
