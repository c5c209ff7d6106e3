// The configuration file: a new file's sections, keys, order and forms; a
// hand-written file read and written back with what the program does not
// write kept; the read-time bounds; the apply steps and their order; the
// splice restore.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/controller.h"
#include "core/services.h"
#include "core/settings.h"
#include "host/shell_settings.h"
#include "core/system.h"
#include "frontend/app.h"
#include "frontend/config.h"
#include "rerecord/movie.h"
#include "frontend/config_settings.h"
#include "host/file_dialog.h"
#include "host/file_write.h"
#include "host/ini_file.h"
#include "frontend/language.h"
#include "host/main_loop.h"
#include "host/window_proc.h"
#include "host/host_platform.h"
#include "host/hotkeys.h"
#include "host/osd.h"
#include "host/pacing.h"
#include "host/present.h"
#include "host/sound_output.h"
#include "host/update.h"
#include "sound/sound.h"
#include "video/vdp/vdp.h"

namespace fs = std::filesystem;

namespace {

// Names of the apply steps in the order they ran. The recorded steps append to it and the tests
// compare it with the order they expect, so a test that loads more than once clears it in between.
std::vector<std::string> trace;
// What the recorded sound toggle returns: 0 plays a device that cannot start. It is a global, so
// SetUp puts it back to 1 before each test.
int soundToggleResult = 1;
// What the settings held when a step ran, to prove the reading order.
int contrastAtColorTables, xResAtScreenMode, stretchAtScreenMode, fullAtScreenMode, rendererAtScreenMode;

// Builds a set of apply steps that only log their names and note some settings, so a load runs
// without a window, a sound device or a menu. A test that needs one step for real puts that single
// function back into ConfigApply after SetUp.
ConfigApplySteps RecordingSteps() {
  ConfigApplySteps s;
  s.MarkColorsDirty = [] { trace.push_back("colors dirty"); };
  s.BuildColorTables = [] {
    trace.push_back("color tables");
    // The value is copied at the moment of the call. Looking at Contrast after the load could not
    // tell whether the key was read before or after the tables were built.
    contrastAtColorTables = Contrast;
  };
  s.ApplyScreenMode = [](bool force, int full, int renderer) {
    // The force flag becomes part of the logged name, so comparing the trace also proves that the
    // load forces the mode.
    trace.push_back(force ? "screen mode forced" : "screen mode");
    xResAtScreenMode = FullScreenXResolution;
    stretchAtScreenMode = Stretch;
    // The full screen flag and the renderer reach the step as arguments, so these two record what
    // the load passed and not what the globals held.
    fullAtScreenMode = full;
    rendererAtScreenMode = renderer;
    return 1;
  };
  s.ToggleSound = [] {
    trace.push_back("toggle sound");
    return soundToggleResult;
  };
  s.ValidateRegionOrder = [] { trace.push_back("region order"); };
  // The document is ignored here, so loads in this fixture leave the hotkey table alone unless a
  // test puts InputLoadKeysFrom in this place.
  s.LoadKeys = [](const IniFile&) { trace.push_back("hotkeys"); };
  s.SpliceRestore = [] { trace.push_back("splice restore"); };
  s.BuildMultitapTable = [] { trace.push_back("multitap"); };
  s.BuildMainMenu = [] { trace.push_back("menu"); };
  s.BuildAccelerators = [] { trace.push_back("accelerators"); };
  return s;
}

// Binary mode keeps the line ends as they are on disk, which the CRLF checks depend on. A file
// that cannot be opened reads as an empty string.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
// Replaces what the file held. The stream closes on return, so the code under test finds the whole
// text on disk.
void WriteText(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

class ConfigTest : public ::testing::Test {
 protected:
  // Gives each test a folder of its own, the recording steps and default settings. The settings
  // are globals that outlive a test, so the order matters: the steps must be replaced before the
  // load below, which already runs them.
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/kivo-config-XXXXXX";
    dir_ = mkdtemp(tmpl);
    ProgramFolder = dir_.string() + "/";
    LanguageFilePath = ProgramFolder + "language.dat";
    ConfigApply = RecordingSteps();
    trace.clear();
    soundToggleResult = 1;
    // Every setting back to its default: a load of an empty document.
    SoundEnabled = 1;
    // A missing "State" counts as on. With SoundEnabled already 1 the setting matches, so this
    // load asks for no sound toggle.
    LoadConfigFrom(IniFile(), "");
    // The load just above logged its own steps; without this second clear they would stand in
    // front of those of the test.
    trace.clear();
  }
  void TearDown() override {
    ConfigApply = DefaultConfigApplySteps();
    // Some tests point Platform at a local object, which is gone once the test body ends, so the
    // pointer must not outlive the test.
    Platform = nullptr;
    fs::remove_all(dir_);
    ProgramFolder.clear();
    LanguageFilePath.clear();
  }
  // Hands the text to the load without a file on disk. Keys absent from it fall back to their
  // defaults, so a call normally does not build on the one before; the watch window position is an
  // exception when "SaveWindowPosition" is off.
  void Load(const std::string& text) { LoadConfigFrom(IniFile::FromText(text), ""); }
  fs::path dir_;
};

// The keys of each section of a new file, in order, as the file format
// lists them (spelling, blanks and case included).
std::vector<std::string> GeneralKeys() {
  // The list has 71 names: 19 paths and BIOS files, 20 recent ROMs, 15 scripts and 17 single
  // settings. A key added to this section has to be added here at the same place, since the
  // comparison covers the order too.
  std::vector<std::string> k = {"Rom path", "Save path", "SRAM path", "BRAM path", "Dump path", "Dump GYM path",
                                "Screen Shot path", "Patch path", "IPS Patch path", "Movie path", "Watch path",
                                "Lua path", "Genesis Bios", "USA CD Bios", "EUROPE CD Bios", "JAPAN CD Bios",
                                "32X 68000 Bios", "32X Master SH2 Bios", "32X Slave SH2 Bios"};
  // The numbers in the file start at 1 while the array starts at 0: "Rom 1" is RecentRoms[0].
  for (int i = 1; i <= 20; ++i) k.push_back("Rom " + std::to_string(i));
  for (int i = 1; i <= 15; ++i) k.push_back("Script " + std::to_string(i));
  for (const char* s : {"File type index", "File type index version", "State Number", "Language", "Window X",
                        "Window Y", "Intro Style", "Free Mode Color", "Movie Default Read Only", "Movie Auto Close",
                        "Movie Based State Names", "Slow Down Speed", "Frame Advance Delay Factor", "AVI Sound",
                        "AVI Split MB", "AVI Fit Height", "Allow Idle"})
    k.push_back(s);
  return k;
}

std::vector<std::string> InputKeys() {
  std::vector<std::string> k;
  // Eight pads with 13 entries each give 104 names, and the four settings below bring the list to
  // 108. The pads stand in file order, which differs from the memory order: P1B comes second here
  // but has row 2 in PadKeyConfig, after P2.
  for (const char* pad : {"P1", "P1B", "P1C", "P1D", "P2", "P2B", "P2C", "P2D"})
    for (const char* b : {"Type", "Up", "Down", "Left", "Right", "Start", "A", "B", "C", "Mode", "X", "Y", "Z"})
      k.push_back(std::string(pad) + "." + b);
  for (const char* s : {"LeftRightEnabled", "Allow Background Input", "Frame Adv. - Skip Lag", "StateSelectType"})
    k.push_back(s);
  return k;
}

TEST_F(ConfigTest, ANewFileGetsEverySectionAndKeyInOrderWithTheirDefaults) {
  IniFile ini;
  // Saving into an empty document shows what the writer adds by itself, since there is no earlier
  // text whose keys or order it could keep.
  SaveConfigTo(ini);
  EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"General", "Graphics", "Sound", "CPU", "Tools", "Options",
                                                      "Input", "Splice", "Watches"}));
  EXPECT_EQ(ini.Keys("General"), GeneralKeys());
  EXPECT_EQ(ini.Keys("Graphics"),
            (std::vector<std::string>{"Full Screen", "Full Screen VSync", "Full Screen X Resolution",
                                      "Full Screen Y Resolution", "Screen Scale Factor", "Full Screen No Res Change",
                                      "Windows VSync", "Render Windowed", "Render Fullscreen", "Never Skip Frame",
                                      "Video Latency Compensation", "Stretch", "Software Blit", "Contrast",
                                      "Brightness", "Greyscale", "Invert", "Scroll A layer", "Scroll B layer",
                                      "Sprites layer", "Sprite limit", "Pink Background", "Frame skip", "Clean Avi",
                                      "Proper Aspect Ratio", "Screenshot Use PNG"}));
  EXPECT_EQ(ini.Keys("Sound"),
            (std::vector<std::string>{"State", "Rate", "Stereo", "SoundSoftenFilter", "Z80 State", "YM2612 State",
                                      "PSG State", "DAC State", "PCM State", "PWM State", "CDDA State",
                                      "YM2612 Improvement", "DAC Improvement", "PSG Improvement", "Master Volume",
                                      "YM2612 Volume", "DAC Volume", "PSG Volume", "PCM Volume", "CDDA Volume",
                                      "PWM Volume"}));
  EXPECT_EQ(ini.Keys("CPU"), (std::vector<std::string>{"Country", "Prefered Country 1", "Prefered Country 2",
                                                       "Prefered Country 3",
                                                       "Perfect synchro between main and sub CPU (Sega CD)",
                                                       "Main SH2 Speed", "Slave SH2 Speed"}));
  EXPECT_EQ(ini.Keys("Tools"),
            (std::vector<std::string>{"Hex Editor X Position", "Hex Editor Y Position", "Hex Editor First Offset",
                                      "Hex Editor Total Offset", "Hex Editor Text View", "Hex Editor Draw Lines"}));
  EXPECT_EQ(ini.Keys("Options"),
            (std::vector<std::string>{"Fast Blur", "FPS", "FPS Style", "Message", "Message Style", "LED",
                                      "Auto Fix Checksum", "Auto Pause", "CD Drive", "Ram Cart Size", "Ludexa path",
                                      "Kivo manual path", "Disable Blue Screen", "FrameCounterEnabled",
                                      "FrameCounterFrames", "FrameCounterPosition", "LagCounterEnabled",
                                      "LagCounterFrames", "ShowInputEnabled", "AutoBackupEnabled"}));
  std::vector<std::string> input = ini.Keys("Input");
  // Guards the two lines that follow: the iterator range and the index past the pad keys are valid
  // only if the section is longer than the 108 names.
  ASSERT_GT(input.size(), InputKeys().size());
  EXPECT_EQ(std::vector<std::string>(input.begin(), input.begin() + static_cast<long>(InputKeys().size())),
            InputKeys());
  // Then the hotkeys (141 records, two of which share "ShowFPSKey").
  EXPECT_EQ(input[InputKeys().size()], "OpenROMKey");
  // The two records with the same name end up in one key, so 141 records give 140 keys and the
  // section holds 108 + 140 = 248.
  EXPECT_EQ(input.size(), InputKeys().size() + 140);
  // No temporary splice file: no "TempFile"; no window position without
  // "SaveWindowPosition".
  EXPECT_EQ(ini.Keys("Splice"), (std::vector<std::string>{"SpliceMovie", "SpliceFrame"}));
  EXPECT_EQ(ini.Keys("Watches"),
            (std::vector<std::string>{"AutoLoadWatches", "SaveWindowPosition", "Recent Watch 1", "Recent Watch 2",
                                      "Recent Watch 3", "Recent Watch 4", "Recent Watch 5"}));

  // Values and forms.
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"General", "Rom path", "./"},          {"General", "Lua path", "./"},
      {"General", "32X Slave SH2 Bios", "./"},  {"General", "Rom 1", ""},
      {"General", "File type index", "1"},    {"General", "File type index version", "1"},
      {"General", "Free Mode Color", "0"},    {"General", "AVI Split MB", "1953"},
      {"General", "Allow Idle", "5"},         {"Graphics", "Full Screen", "0"},
      {"Graphics", "Full Screen X Resolution", "320"}, {"Graphics", "Full Screen Y Resolution", "240"},
      {"Graphics", "Screen Scale Factor", "1.00000000"}, {"Graphics", "Render Fullscreen", "1"},
      {"Graphics", "Frame skip", "-1"},       {"Graphics", "Contrast", "100"},
      {"Sound", "State", "1"},                {"Sound", "Rate", "44100"},
      {"Sound", "Master Volume", "128"},      {"Sound", "PWM Volume", "256"},
      {"CPU", "Country", "-1"},               {"CPU", "Prefered Country 3", "2"},
      {"Tools", "Hex Editor Total Offset", "16"}, {"Options", "Ram Cart Size", "3"},
      {"Options", "Ludexa path", "Ludexa.chm"}, {"Options", "Kivo manual path", "manual.exe"},
      {"Options", "FrameCounterPosition", "5392"}, {"Input", "P1.Type", "1"},
      {"Input", "P1B.Type", "0"},             {"Input", "P1.Up", "200"},
      {"Input", "P1.Mode", "54"},             {"Input", "P1.Z", "46"},
      {"Input", "P2.Up", "21"},               {"Input", "P2.C", "50"},
      {"Input", "P2D.Z", "0"},                {"Input", "StateSelectType", "5"},
      {"Splice", "SpliceFrame", "0"},
  };
  // A missing key turns into "<absent>" and fails as a plain mismatch, so the loop goes on to the
  // remaining cases instead of reading an empty optional.
  for (const Case& c : cases) EXPECT_EQ(ini.Find(c.section, c.key).value_or("<absent>"), c.value) << c.key;
  // Priority and the colour keys below are read from a file but not added by a save. A user who
  // wrote one by hand keeps it, as the hand-written file test shows.
  for (const char* readOnly : {"Priority"}) EXPECT_FALSE(ini.Find("General", readOnly));
  for (const char* readOnly : {"Force 555", "Force 565", "Red Max", "Green Max", "Blue Max"})
    EXPECT_FALSE(ini.Find("Graphics", readOnly)) << readOnly;
}

TEST_F(ConfigTest, WritingFormsFollowTheSettings) {
  // The scale is written with eight decimals, so 2.5 becomes "2.50000000".
  ScreenScaleFactor = 2.5f;
  // An unplugged cart wins over its size: the file gets -1 although the size code says 2.
  RamCartPlugged = 0;
  RamCartSizeCode = 2;
  // Flags are written as 0 or 1, so this 7 and the 2 on the next line both come out as "1".
  BackgroundInput = 7;
  MainLoop.SkipLagEnabled = 2;
  // The port and the additional pads have different limits: the same 255 is written as 19 (0x13)
  // for P1 and as 3 for P1B.
  ControllerPortBlock.Port1.PadType = 0xFF;
  ControllerPortBlock.Pads[0].PadType = 0xFF;
  RamWatchSaveWindowPos = 1;
  RamWatchX = 12;
  RamWatchY = -4;
  TheMovie.SpliceKeys().TempName = "KMtmp0001";
  FullScreen = -1;  // before the first switch: written as windowed
  IniFile ini;
  SaveConfigTo(ini);
  EXPECT_EQ(*ini.Find("Graphics", "Screen Scale Factor"), "2.50000000");
  EXPECT_EQ(*ini.Find("Options", "Ram Cart Size"), "-1");
  EXPECT_EQ(*ini.Find("Input", "Allow Background Input"), "1");
  EXPECT_EQ(*ini.Find("Input", "Frame Adv. - Skip Lag"), "1");
  EXPECT_EQ(*ini.Find("Input", "P1.Type"), "19");
  EXPECT_EQ(*ini.Find("Input", "P1B.Type"), "3");
  EXPECT_EQ(*ini.Find("Graphics", "Full Screen"), "0");
  // With the position flag on, the two position keys go in right after "AutoLoadWatches" and
  // "SaveWindowPosition", ahead of the recent watches, hence index 2.
  EXPECT_EQ(ini.Keys("Watches")[2], "Ramwatch_X");
  EXPECT_EQ(*ini.Find("Watches", "Ramwatch_Y"), "-4");
  EXPECT_EQ(*ini.Find("Splice", "TempFile"), "KMtmp0001");
  TheMovie.SpliceKeys().TempName.clear();
  // This saves into the same document again, which still holds "TempFile" from the first save. An
  // empty name must take the key out; leaving it would hand a finished session's file to the next
  // load.
  SaveConfigTo(ini);
  EXPECT_FALSE(ini.Find("Splice", "TempFile"));
  ControllerPortBlock.Port1.PadType = 1;
  ControllerPortBlock.Pads[0].PadType = 0;
}

TEST_F(ConfigTest, HotkeysAreWrittenAfterTheOtherInputKeysAndReadBack) {
  // The fixture's load does not reset hotkeys because its LoadKeys step only logs, so this test
  // sets the table itself, here and at the end.
  HotkeyResetTable();
  IniFile ini;
  SaveConfigTo(ini);
  std::vector<std::string> keys = ini.Keys("Input");
  size_t after = InputKeys().size();
  ASSERT_GT(keys.size(), after);
  EXPECT_EQ(keys[after - 1], "StateSelectType");
  EXPECT_EQ(keys[after], "OpenROMKey");
  EXPECT_EQ(keys.back(), "SeekToFrameKey");
  EXPECT_EQ(*ini.Find("Input", "OpenROMKey"), "0,2,79");  // Ctrl O
  // A load hands the same document to the hotkeys.
  ConfigApply.LoadKeys = InputLoadKeysFrom;
  // Both values come from the same section by different ways: the hotkey through the LoadKeys
  // step, StateSelectType through the load itself.
  Load("[Input]\nOpenROMKey=0,6,80\nStateSelectType=2\n");
  // The order in the file differs from that in the struct: the first number of "0,6,80" is the
  // last field of the binding.
  EXPECT_EQ(HotkeyBindingOf(0), (HotkeyBinding{6, 80, 0}));
  EXPECT_EQ(StateSelectType, 2);
  HotkeyResetTable();
}

// Loads a file from disk, changes one setting and saves over the same file. What the user wrote
// must survive, including comments, blanks, unknown keys and CRLF line ends, while the changed
// value is replaced in its place and missing keys are added.
TEST_F(ConfigTest, AHandWrittenFileKeepsWhatTheProgramDoesNotWrite) {
  const std::string text =
      "; my settings\r\n"
      "[General]\r\n"
      "Rom path = C:\\Games\\Mega Drive\\\r\n"
      "Save path=D:\\states\\\r\n"
      "my own key = keep me\r\n"
      "Rom 1=C:\\Games\\Mega Drive\\Quill & Ember.bin\r\n"
      "Priority=3\r\n"
      "   Intro Style   =   2   \r\n"
      "\r\n"
      "[Graphics]\r\n"
      "Red Max=200\r\n"
      "Force 555=1\r\n"
      "Screen Scale Factor=2.00000000\r\n"
      "Stretch=0\r\n"
      "[Unknown Section]\r\n"
      "anything=at all\r\n";
  fs::path file = dir_ / "Kivo.cfg";
  WriteText(file, text);
  LoadConfig(file.string());
  EXPECT_EQ(RomPath, "C:\\Games\\Mega Drive\\");
  EXPECT_EQ(SavePath, "D:\\states\\");
  EXPECT_EQ(SramPath, "C:\\Games\\Mega Drive\\");  // missing: the "Rom path" value
  EXPECT_EQ(RecentRoms[0], "C:\\Games\\Mega Drive\\Quill & Ember.bin");
  EXPECT_EQ(ThreadPriority, 3);
  // The line has blanks before the key and on both sides of the value; they are dropped for
  // reading but kept in the saved text.
  EXPECT_EQ(IntroStyle, 2);
  // The file has no "Free Mode Color". With Intro Style 2 the setting becomes 7, while a new file
  // is written with 0, so this default is not one fixed number.
  EXPECT_EQ(FreeModeColor, 7);
  EXPECT_EQ(RedMax, 200);
  EXPECT_EQ(Force555, 1);
  Stretch = 1;  // a change the program makes
  ASSERT_EQ(SaveConfig(file.string()), 1);
  std::string out = ReadText(file);
  // Everything of the original that the program left alone is there byte for
  // byte, in its place, with CRLF line ends.
  size_t from = 0;
  // Each search starts where the previous line was found, so the loop proves the order as well as
  // the text. "Stretch=1" is the one line that differs from the input. A line that is not found
  // leaves the start where it was, and the later lines are still checked.
  for (const char* line : {"; my settings\r\n", "[General]\r\n", "Rom path = C:\\Games\\Mega Drive\\\r\n",
                           "Save path=D:\\states\\\r\n", "my own key = keep me\r\n",
                           "Rom 1=C:\\Games\\Mega Drive\\Quill & Ember.bin\r\n", "Priority=3\r\n",
                           "   Intro Style   =   2   \r\n", "[Graphics]\r\n", "Red Max=200\r\n", "Force 555=1\r\n",
                           "Screen Scale Factor=2.00000000\r\n", "Stretch=1\r\n", "[Unknown Section]\r\n",
                           "anything=at all\r\n"}) {
    size_t at = out.find(line, from);
    EXPECT_NE(at, std::string::npos) << line;
    if (at != std::string::npos) from = at;
  }
  EXPECT_EQ(out.find("\n\n"), std::string::npos);
  // The first line feed must belong to a CRLF pair. Text without line ends fails as well, because
  // npos + 1 wraps round to 0.
  EXPECT_EQ(out.find('\n'), out.find("\r\n") + 1);
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\n') {
      ASSERT_EQ(out[i - 1], '\r') << "line end at " << i;
    }
  }
  // The missing keys were added, the read-only ones not.
  IniFile back;
  back.Load(file.string());
  // The path that was borrowed from "Rom path" at load time is now written as a value of its own,
  // so later loads find the key present.
  EXPECT_EQ(*back.Find("General", "SRAM path"), "C:\\Games\\Mega Drive\\");
  EXPECT_EQ(*back.Find("Sound", "Rate"), "44100");
  EXPECT_FALSE(back.Find("Graphics", "Blue Max"));
  // That makes 71 + 2 = 73 keys. Priority counts because the user's file had it; the save alone
  // would not have added it.
  EXPECT_EQ(back.Keys("General").size(), GeneralKeys().size() + 2);  // + the own key and Priority
  // No temporary file is left beside it.
  int files = 0;
  // Each entry adds 1 unless it is language.dat, so a leftover temporary file would raise the
  // count to 2.
  for (const auto& e : fs::directory_iterator(dir_)) files += e.path().filename() != "language.dat";
  EXPECT_EQ(files, 1);
}

TEST_F(ConfigTest, AFailedWriteLeavesTheFileAndSaysSo) {
  // The target is a folder: the new file cannot replace it.
  fs::path target = dir_ / "Kivo.cfg";
  fs::create_directory(target);
  // The file inside gives the folder contents, so the test can see that the failed save neither
  // removed nor emptied it.
  WriteText(target / "inside", "keep");
  EXPECT_EQ(SaveConfig(target.string()), 0);
  EXPECT_EQ(ReadText(target / "inside"), "keep");
  EXPECT_NE(OsdCurrentMessage().find("Kivo.cfg"), std::string::npos);
  // No temporary file is left behind.
  int files = 0;
  // The one entry expected here is the Kivo.cfg folder itself.
  for (const auto& e : fs::directory_iterator(dir_)) files += e.path().filename() != "language.dat";
  EXPECT_EQ(files, 1);
  // Here the parent folder is missing, so the save has nowhere to create a file; it must also
  // report 0.
  EXPECT_EQ(SaveConfig((dir_ / "no such folder" / "Kivo.cfg").string()), 0);
}

// Every bound applied on read: the file's value and what the setting gets.
TEST_F(ConfigTest, ValuesThatWouldIndexDivideSleepOrOverflowAreBoundedOnRead) {
  struct Case {
    // Out-of-range values are treated in three ways. The volumes keep their low nine bits: 600
    // gives 600 - 512 = 88, 513 gives 1 and -1 gives 511. Others stop at the nearest limit: Frame
    // skip 20 gives 8 and -7 gives -1. The rest fall back to a default: Rate 96000 gives 44100 and
    // Country 7 gives -1. Rows whose value is already allowed, such as DAC Volume 300, check that
    // it passes through.
    const char* section;
    const char* key;
    const char* value;
    const int* setting;
    int expected;
  } cases[] = {
      {"Graphics", "Full Screen X Resolution", "100", &FullScreenXResolution, 320},
      {"Graphics", "Full Screen Y Resolution", "-5", &FullScreenYResolution, 240},
      {"Graphics", "Full Screen X Resolution", "99999999", &FullScreenXResolution, 8192},
      {"Sound", "Master Volume", "600", &MasterVolume, 88},
      {"Sound", "YM2612 Volume", "-1", &Ym2612Volume, 511},
      {"Sound", "PSG Volume", "1024", &PsgVolume, 0},
      {"Sound", "DAC Volume", "300", &DacVolume, 300},
      {"Sound", "PCM Volume", "513", &PcmVolume, 1},
      {"Sound", "CDDA Volume", "700", &CddaVolume, 188},
      {"Sound", "PWM Volume", "512", &PwmVolume, 0},
      {"Sound", "Rate", "96000", &SoundRate, 44100},
      {"Sound", "Rate", "22050", &SoundRate, 22050},
      {"CPU", "Main SH2 Speed", "-20", &MainSh2Speed, 0},
      {"CPU", "Slave SH2 Speed", "2147483647", &SlaveSh2Speed, 1000},
      {"CPU", "Country", "7", &Country, -1},
      {"General", "Slow Down Speed", "-1", &SlowDownSpeed, 1},
      {"General", "Slow Down Speed", "0", &SlowDownSpeed, 1},
      {"General", "Slow Down Speed", "500", &SlowDownSpeed, 31},
      {"General", "Allow Idle", "-1", &AllowIdle, 0},
      {"General", "Allow Idle", "100000", &AllowIdle, 100},
      {"General", "Frame Advance Delay Factor", "0", &FrameAdvanceDelayFactor, 1},
      {"General", "AVI Split MB", "5000", &AviSplitMb, 1953},
      {"General", "AVI Split MB", "-3", &AviSplitMb, 0},
      {"General", "State Number", "12", &StateSlot, 0},
      {"General", "Language", "-1", &LanguageIndex, 0},
      {"General", "Language", "50", &LanguageIndex, 0},
      {"General", "File type index", "0", &FileTypeIndex, 1},
      {"General", "File type index", "9", &FileTypeIndex, 1},
      {"General", "Priority", "6", &ThreadPriority, 1},
      {"Graphics", "Frame skip", "-7", &FrameSkip, -1},
      {"Graphics", "Frame skip", "20", &FrameSkip, 8},
      {"Graphics", "Render Windowed", "12", &RenderWindowed, 0},
      {"Graphics", "Render Fullscreen", "-1", &RenderFullscreen, 1},
      {"Graphics", "Video Latency Compensation", "1000", &VideoLatencyCompensation, 5},
      {"Graphics", "Video Latency Compensation", "-2", &VideoLatencyCompensation, 0},
      {"Graphics", "Contrast", "100000", &Contrast, 200},
      {"Graphics", "Brightness", "-100", &Brightness, 0},
      {"Graphics", "Red Max", "300", &RedMax, 255},
      {"Graphics", "Green Max", "-1", &GreenMax, 0},
      {"Options", "FrameCounterPosition", "100000", &FrameCounterPosition, 5392},
      {"Options", "FrameCounterPosition", "67470", &FrameCounterPosition, 67470},
      {"Options", "CD Drive", "8", &CdDriveIndex, 0},
      {"Options", "Ram Cart Size", "4", &RamCartSizeCode, 3},
      {"Options", "Ram Cart Size", "-9", &RamCartSizeCode, 3},
      {"Tools", "Hex Editor Total Offset", "0", &HexEditorTotalOffset, 16},
      {"Tools", "Hex Editor First Offset", "-1", &HexEditorFirstOffset, 0},
  };
  for (const Case& c : cases) {
    // Each document holds one key, so the other settings are at their defaults and no case depends
    // on the one before it.
    Load(std::string("[") + c.section + "]\n" + c.key + "=" + c.value + "\n");
    EXPECT_EQ(*c.setting, c.expected) << c.key << "=" << c.value;
    // The setting differs from the number in the file only when the load changed it, and then the
    // key has to be named in ConfigClampedKeys. DAC Volume 300 is kept, so nothing is asked of the
    // list there.
    if (*c.setting != std::atoi(c.value)) {
      EXPECT_NE(ConfigClampedKeys.find(c.key), std::string::npos) << c.key;
    }
  }
  // Values that index nothing are kept as they are.
  Load("[General]\nIntro Style=3\nFree Mode Color=255\n[Options]\nMessage Style=64\n");
  EXPECT_EQ(IntroStyle, 3);
  EXPECT_EQ(FreeModeColor, 255);
  EXPECT_EQ(MessageStyle, 64);
  for (const char* key : {"Intro Style", "Free Mode Color", "Message Style"})
    EXPECT_EQ(ConfigClampedKeys.find(key), std::string::npos) << key;
  // NaN compares false with any number, so a check for too small or too large alone would let it
  // through. It gives 1, as does a negative scale; a huge one stops at 16, and a number followed
  // by other characters counts up to the first of them.
  Load("[Graphics]\nScreen Scale Factor=nan\n");
  EXPECT_EQ(ScreenScaleFactor, 1.0f);
  Load("[Graphics]\nScreen Scale Factor=-2\n");
  EXPECT_EQ(ScreenScaleFactor, 1.0f);
  Load("[Graphics]\nScreen Scale Factor=1e30\n");
  EXPECT_EQ(ScreenScaleFactor, 16.0f);
  Load("[Graphics]\nScreen Scale Factor=1.5junk\n");
  EXPECT_EQ(ScreenScaleFactor, 1.5f);
  Load("[Input]\nP1.Type=255\nP2B.Type=-1\n");
  EXPECT_EQ(ControllerPortBlock.Port1.PadType, 0x13u);
  // P2B is Pads[3] because the additional pads of port 1 come first, starting with P1B at Pads[0].
  // The limits are the same as on writing: 0x13 for the port, 3 for these pads.
  EXPECT_EQ(ControllerPortBlock.Pads[3].PadType, 3u);
}

TEST_F(ConfigTest, ReadRulesOfTheFileFormat) {
  // An index without the version key is renumbered, here from 5 to 8; with version 1 the 5 is
  // taken as it stands. A save writes the version key, so a file from the program is not
  // renumbered again.
  Load("[General]\nFile type index=5\n");
  EXPECT_EQ(FileTypeIndex, 8);
  Load("[General]\nFile type index=5\nFile type index version=1\n");
  EXPECT_EQ(FileTypeIndex, 5);
  // With Intro Style 0 the colour is forced to 0 whatever the file says; with style 2 the 3 is
  // kept.
  Load("[General]\nIntro Style=0\nFree Mode Color=3\n");
  EXPECT_EQ(FreeModeColor, 0);
  Load("[General]\nIntro Style=2\nFree Mode Color=3\n");
  EXPECT_EQ(FreeModeColor, 3);
  // In the file -1 means no cart. It sets the plugged flag to 0 and the size code to 0, and the
  // next save turns the flag back into -1, so the choice survives the round trip.
  Load("[Options]\nRam Cart Size=-1\n");
  EXPECT_EQ(RamCartPlugged, 0);
  EXPECT_EQ(RamCartSizeCode, 0);
  IniFile ini;
  SaveConfigTo(ini);
  EXPECT_EQ(*ini.Find("Options", "Ram Cart Size"), "-1");
  Load("[Options]\nRam Cart Size=1\n");
  EXPECT_EQ(RamCartPlugged, 1);
  EXPECT_EQ(RamCartSizeCode, 1);
  // Names in any case; the first of two equal keys wins.
  Load("[graphics]\nSTRETCH=1\nstretch=0\n");
  EXPECT_EQ(Stretch, 1);
  // Every missing key takes its default, also over an earlier load.
  Load("[Graphics]\nStretch=1\n");
  Load("");
  EXPECT_EQ(Stretch, 0);
  // Z80 State keeps the Z80's other state bits.
  SystemFlags.Z80State = 6;
  // Only the lowest bit belongs to this key: 6 is binary 110, switching on gives 111 = 7 and
  // switching off gives 110 = 6 again.
  Load("[Sound]\nZ80 State=1\n");
  EXPECT_EQ(SystemFlags.Z80State, 7);
  Load("[Sound]\nZ80 State=0\n");
  EXPECT_EQ(SystemFlags.Z80State, 6);
  // A load touches only the lowest bit, so the two upper bits set above would stay for later tests
  // unless they are cleared here.
  SystemFlags.Z80State = 1;
  // Pad keys land in the pads' record order.
  Load("[Input]\nP1.Start=99\nP2.Up=98\nP1B.Right=97\n");
  // Rows go P1, P2, P1B, and the columns do not follow the file either: Start is 0, Up is 8 and
  // Right is 11.
  EXPECT_EQ(PadKeyConfig[0][0], 99u);
  EXPECT_EQ(PadKeyConfig[1][8], 98u);
  EXPECT_EQ(PadKeyConfig[2][11], 97u);
  RamWatchX = 5;
  // The 5 must survive: without the flag the position is neither read nor set to its default.
  Load("[Watches]\nRamwatch_X=40\n");
  EXPECT_EQ(RamWatchX, 5);  // not read without "SaveWindowPosition"
  Load("[Watches]\nSaveWindowPosition=1\nRamwatch_X=40\n");
  EXPECT_EQ(RamWatchX, 40);
}

TEST_F(ConfigTest, ApplyStepsRunInTheirOrderBetweenTheSections) {
  // The document below has no "State", which counts as on. Starting from 0 makes the two differ,
  // so the sound toggle appears in the trace.
  SoundEnabled = 0;
  // The values are chosen to show when each key is read. Contrast and the resolution must be ready
  // before the step that uses them, while Stretch is read after the mode is applied, so that step
  // still sees the 0 from SetUp.
  Load("[Graphics]\nContrast=150\nFull Screen X Resolution=100\nStretch=1\nFull Screen=1\nRender Fullscreen=4\n"
       "[Splice]\nSpliceFrame=12\n");
  // The whole list is compared, so a step that is left out, runs twice or changes place fails the
  // test.
  EXPECT_EQ(trace, (std::vector<std::string>{"colors dirty", "color tables", "screen mode forced", "toggle sound",
                                             "region order", "hotkeys", "splice restore", "multitap", "menu",
                                             "accelerators"}));
  EXPECT_EQ(contrastAtColorTables, 150);
  EXPECT_EQ(xResAtScreenMode, 320);   // raised before the mode is applied
  EXPECT_EQ(stretchAtScreenMode, 0);  // read after it
  EXPECT_EQ(fullAtScreenMode, 1);
  EXPECT_EQ(rendererAtScreenMode, 4);
  EXPECT_EQ(Stretch, 1);
}

// The chip switches are the user's settings: a device that cannot start
// does not replace them (the exit save would write the replacement back).
TEST_F(ConfigTest, TheChipSwitchesAreReadEvenWhenSoundFailsToStart) {
  SoundEnabled = 0;
  // The switches start off, so finding them on after the load proves that they came from the file
  // even though the toggle reported failure.
  Ym2612Enabled = PsgEnabled = DacEnabled = false;
  soundToggleResult = 0;
  Load("[Sound]\nState=1\nYM2612 State=1\nPSG State=1\nDAC State=1\nYM2612 Improvement=1\n");
  EXPECT_TRUE(Ym2612Enabled);
  EXPECT_TRUE(PsgEnabled);
  EXPECT_TRUE(DacEnabled);
  EXPECT_TRUE(Ym2612Improvement);  // read after the switches either way
  soundToggleResult = 1;
  trace.clear();
  Load("[Sound]\nState=1\nPSG State=1\n");
  EXPECT_TRUE(PsgEnabled);
  // Sound already in the state asked for: no toggle.
  trace.clear();
  // The recorded toggle leaves SoundEnabled alone, so it is still 0 from the start of the test and
  // already matches this file.
  Load("[Sound]\nState=0\n");
  for (const std::string& t : trace) EXPECT_NE(t, "toggle sound");
}

// A platform that answers message boxes from a list.
struct AnsweringPlatform : HostPlatform {
  // Answers are used up from the front, one per box, so a test lists them in the order the
  // questions come.
  std::vector<int> answers;
  // Each box as "caption: text". Its size also tells a test how many questions were asked.
  std::vector<std::string> asked;
  bool VideoInit(bool, bool, int, int, std::string&) override { return true; }
  void VideoEnd() override {}
  bool VideoReady() override { return true; }
  void DrawArea(int& w, int& h) override { w = 640, h = 480; }
  void Present(const PresentImage&, const Rect&, const Rect&) override {}
  void ClearScreen() override {}
  void WaitVerticalBlank() override {}
  void SetSwapInterval(int) override {}
  void SetTitle(const std::string&) override {}
  void InvalidateWindow() override {}
  void SetCursorVisible(bool) override {}
  void SetClientSize(int, int) override {}
  void GetWindowPosition(int& x, int& y) override { x = y = 0; }
  void SetWindowPosition(int, int) override {}
  void SetScreenSaverEnabled(bool) override {}
  bool ScreenSaverEnabled() override { return false; }
  int MessageBox(const std::string& text, const std::string& caption, int) override {
    // The box is noted before the answer is chosen, so one that the test did not expect is counted
    // too.
    asked.push_back(caption + ": " + text);
    // With no answer left the box gets No, which keeps an unexpected question from reading an
    // empty list.
    if (answers.empty()) return kIdNo;
    int a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  void PumpEvents() override {}
};

TEST_F(ConfigTest, SpliceRestoreAnsweredNoTwiceForgetsTheSpliceAndDeletesOnlyItsOwnFile) {
  AnsweringPlatform p;
  // The first No declines to go on with the splice, the second declines to restore the movie from
  // its backup.
  p.answers = {kIdNo, kIdNo};
  Platform = &p;
  // Puts the real step in place of the recorded one; it has to happen before the load that calls
  // it.
  ConfigApply.SpliceRestore = SpliceRestore;
  // A temporary file is deleted only if its name starts like this one and it lies in the program
  // folder. The two files further down each meet one of these conditions and must survive.
  fs::path temp = dir_ / "KMtmp1234";
  WriteText(temp, "tail");
  fs::path other = dir_ / "precious.txt";
  WriteText(other, "keep");
  Load("[Splice]\nSpliceMovie=run.kmv\nSpliceFrame=40\nTempFile=" + temp.string() + "\n");
  // Stops the test if a box is missing, since the next lines index both entries.
  ASSERT_EQ(p.asked.size(), 2u);
  EXPECT_EQ(p.asked[0].rfind("NOTICE: Incomplete splice session detected for run.kmv.", 0), 0u);
  EXPECT_EQ(p.asked[1], "PROMPT: Restore kmv from backup?");
  EXPECT_FALSE(fs::exists(temp));
  // Frame 0 with an empty movie name means that no splice is open. The save below writes that
  // state, so the next start does not ask again.
  EXPECT_EQ(TheMovie.Splice().Frame, 0);
  EXPECT_TRUE(TheMovie.Splice().Movie.empty());
  EXPECT_EQ(ModalDialogDepth, 0);
  IniFile ini;
  SaveConfigTo(ini);
  EXPECT_EQ(*ini.Find("Splice", "SpliceFrame"), "0");
  EXPECT_FALSE(ini.Find("Splice", "TempFile"));

  // A file that names anything else as its temporary file deletes nothing.
  p.answers = {kIdNo, kIdNo};
  // Right folder, but a name of another form: the file stays.
  Load("[Splice]\nSpliceMovie=run.kmv\nSpliceFrame=40\nTempFile=" + other.string() + "\n");
  EXPECT_TRUE(fs::exists(other));
  // Right kind of name, but outside the program folder. The process id keeps parallel runs apart,
  // and the test removes the file itself because TearDown only deletes its own folder.
  fs::path outside = fs::temp_directory_path() / ("KMtmp-outside-" + std::to_string(getpid()));
  WriteText(outside, "x");
  p.answers = {kIdNo, kIdNo};
  Load("[Splice]\nSpliceMovie=run.kmv\nSpliceFrame=40\nTempFile=" + outside.string() + "\n");
  EXPECT_TRUE(fs::exists(outside));
  fs::remove(outside);
}

TEST_F(ConfigTest, SpliceRestoreFromBackupPutsTheMovieBack) {
  AnsweringPlatform p;
  Platform = &p;
  ConfigApply.SpliceRestore = SpliceRestore;
  WriteText(dir_ / "run.kmv", "Kivo Movie spliced");
  // The backup's name is the movie's with its extension replaced by ".spl.kmv": run.kmv has
  // run.spl.kmv, and notes.txt below has notes.spl.kmv.
  WriteText(dir_ / "run.spl.kmv", "Kivo Movie original");
  // No to going on with the splice, then Yes to the backup. The backup's content takes the movie's
  // place and the backup file is gone afterwards.
  p.answers = {kIdNo, kIdYes};
  Load("[Splice]\nSpliceMovie=run.kmv\nSpliceFrame=3\n");
  EXPECT_EQ(ReadText(dir_ / "run.kmv"), "Kivo Movie original");
  EXPECT_FALSE(fs::exists(dir_ / "run.spl.kmv"));
  // A backup that is no movie is refused with the error box.
  WriteText(dir_ / "notes.txt", "mine");
  WriteText(dir_ / "notes.spl.kmv", "not a movie");
  p.asked.clear();
  // The third answer closes the error box.
  p.answers = {kIdNo, kIdYes, kIdOk};
  Load("[Splice]\nSpliceMovie=notes.txt\nSpliceFrame=3\n");
  EXPECT_EQ(ReadText(dir_ / "notes.txt"), "mine");
  ASSERT_EQ(p.asked.size(), 3u);
  EXPECT_EQ(p.asked[2], "ERROR: Error opening movie backup.");
  // A movie that cannot be written says why, and keeps the movie and its
  // backup.
  WriteText(dir_ / "run.kmv", "Kivo Movie spliced");
  WriteText(dir_ / "run.spl.kmv", "Kivo Movie original");
  // Makes the step named "write" fail with a full disk; 0 lets the other steps run as usual.
  FileWriteFault = [](const char* step) { return std::strcmp(step, "write") == 0 ? ENOSPC : 0; };
  p.asked.clear();
  p.answers = {kIdNo, kIdYes, kIdOk};
  Load("[Splice]\nSpliceMovie=run.kmv\nSpliceFrame=3\n");
  // Cleared before the checks: a failed ASSERT leaves the test at once, and the fault would then
  // hit the file writes of later tests.
  FileWriteFault = nullptr;
  ASSERT_EQ(p.asked.size(), 3u);
  EXPECT_EQ(p.asked[2], "ERROR: Movie not restored: cannot write " + ResolveProgramPath("run.kmv") +
                            ": no space left on device");
  // The failed write must not have cut or replaced the movie, and the backup stays so that the
  // restore can be tried again.
  EXPECT_EQ(ReadText(dir_ / "run.kmv"), "Kivo Movie spliced");
  EXPECT_EQ(ReadText(dir_ / "run.spl.kmv"), "Kivo Movie original");
  // Yes to the first question keeps the splice.
  p.answers = {kIdYes};
  Load("[Splice]\nSpliceMovie=run.kmv\nSpliceFrame=3\n");
  // The frame stays set, so the session goes on and a later save would keep it in the file.
  EXPECT_EQ(TheMovie.Splice().Frame, 3);
  EXPECT_EQ(OsdCurrentMessage(), "run.kmv splice session restored");
}

}  // namespace

namespace {

TEST_F(ConfigTest, TheLoadAndSaveConfigDialogsAndCommands) {
  // These are static so that the lambda below can use them without a capture.
  static std::string offered;
  static FileDialogRequest asked;
  static std::string answer;
  FileDialogHost = [](FileDialogKind, std::string& name, FileDialogRequest& r) {
    // The name carries data both ways: it comes in as the suggestion and goes out as the file
    // chosen. An empty answer plays a cancelled dialog and leaves it unchanged.
    offered = name;
    asked = r;
    if (answer.empty()) return false;
    name = answer;
    return true;
  };
  answer = (dir_ / "saved.cfg").string();
  Stretch = 1;
  EXPECT_EQ(SaveConfigAsDialog(), 1);
  EXPECT_EQ(offered, "Kivo.cfg");
  EXPECT_EQ(asked.DefaultExtension, "cfg");
  ASSERT_EQ(asked.Filter.size(), 2u);
  EXPECT_EQ(asked.Filter[0].Description, "Config Files");
  EXPECT_EQ(asked.Filter[0].Patterns, "*.cfg");
  EXPECT_EQ(asked.Filter[1].Patterns, "*.*");
  EXPECT_EQ(asked.InitialFolder, ProgramFolder);
  EXPECT_EQ(OsdCurrentMessage(), "config saved in " + answer);
  // Set to the opposite of what was saved, so the 1 after the load can only come from the file.
  Stretch = 0;
  EXPECT_EQ(LoadConfigDialog(), 1);
  EXPECT_EQ(Stretch, 1);
  EXPECT_EQ(OsdCurrentMessage(), "config loaded from " + answer);
  answer.clear();
  // A cancelled dialog gives 0, where a finished load gives 1.
  EXPECT_EQ(LoadConfigDialog(), 0);
  // Save Config writes the program folder's file without a message.
  ShowMessage("");
  // The message was emptied just before, so finding it still empty shows that this command
  // reported nothing.
  ConfigCommand(40186);
  EXPECT_TRUE(fs::exists(dir_ / "Kivo.cfg"));
  EXPECT_EQ(OsdCurrentMessage(), "");
  EXPECT_EQ(ModalDialogDepth, 0);
  // The hook is a global that TearDown does not reset, so the test takes it out itself.
  FileDialogHost = nullptr;
}

}  // namespace
