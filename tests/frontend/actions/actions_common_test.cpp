// What the actions share: the check that keeps a translated format from
// reading the wrong arguments, the refusal of machine commands inside a
// frame, the menu bar's minimum window width.
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "frontend/language.h"
#include "host/main_loop.h"
#include "host/hotkeys.h"
#include "host/osd.h"
#include "tests/frontend/actions/actions_fixture.h"

namespace {

TEST(ActionFormat, TranslationsMustKeepTheConversions) {
  struct {
    const char* translated;
    const char* format;
    bool ok;
  } rows[] = {
      {"EMPLACEMENT %d [OCCUPE]", "SLOT %d [OCCUPIED]", true},
      {"EMPLACEMENT %s", "SLOT %d [OCCUPIED]", false},  // would read a string from an int
      {"EMPLACEMENT", "SLOT %d [OCCUPIED]", false},     // fewer arguments is a different format too
      {"%d %d", "SLOT %d [OCCUPIED]", false},           // more
      {"Saut %3d %%", "Frame skip set to %d", true},    // widths and a literal percent sign
      {"Saut %", "Frame skip set to %d", false},        // a lone percent sign at the end
      {"%s %s %s", "Country detec.order : %s %s %s", true},
      {"%n", "Frame skip set to %d", false},
  };
  for (const auto& r : rows) EXPECT_EQ(FormatMatches(r.translated, r.format), r.ok) << r.translated;
  // Without a translation the English format is used.
  EXPECT_EQ(ActionFormat("SLOT %d [EMPTY]"), "SLOT %d [EMPTY]");
}

using ActionsCommonTest = ActionsTest;

TEST_F(ActionsCommonTest, MachineCommandsAreRefusedInsideAFrame) {
  REQUIRE_GAME(*this);
  FrameCount = 33;
  SystemFlags.InFrame = 1;
  for (int id : std::initializer_list<int>{
           ID_HARD_RESET, ID_RESET_MAIN_68K, ID_RESET_Z80, ID_COUNTRY_AUTO + 3, ID_CLOSE_ROM,
           ID_OPEN_ROM, ID_RATE_22050, ID_STEREO, ID_SOFTEN_FILTER, ID_YM2612_HIGH_QUALITY}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(Run(id), "");
    EXPECT_EQ(FrameCount, 33u);
    EXPECT_NE(SystemFlags.LoadedGame, nullptr);
  }
  EXPECT_EQ(Country, -1);
  EXPECT_EQ(SoundRate, 44100);
  EXPECT_TRUE(SoundStereo);
  EXPECT_EQ(SoundSoftenFilter, 0);
  EXPECT_FALSE(Ym2612Improvement);
  SystemFlags.InFrame = 0;
  EXPECT_EQ(Run(ID_HARD_RESET), "Genesis reset");
}

TEST_F(ActionsCommonTest, WindowKeepsTheMenuBarOnOneLine) {
  DdrawInit();
  RenderWindowed = 0;
  DispatchCommand(ID_WINDOW_SIZE_1X + 1);
  MenuBarWidth = 400;
  DispatchCommand(ID_WINDOW_SIZE_1X);
  EXPECT_EQ(platform.width, 400);  // the resize comes before the menu's new build
  EXPECT_EQ(platform.height, 240);
  MenuBarWidth = 0;
}

// The on-screen texts come from language.dat in the chosen language: a
// formatted text is its own key, a looked-up format keeps its conversions or
// the English one is used.
TEST_F(ActionsCommonTest, MessagesAreTranslated) {
  REQUIRE_GAME(*this);
  std::ofstream(folder / "language.dat") << "[Francais]\n"
                                            "Sound Disabled=Son coupe\n"
                                            "SLOT %d [EMPTY]=EMPLACEMENT %d [VIDE]\n"
                                            "Frame skip set to %d=Saut %s\n"
                                            "Genesis reseted=Genesis remise a zero\n"
                                            "Plane Scroll A disabled=Plan A coupe\n";
  LanguageFileChanged();
  LoadLanguageList();
  LanguageIndex = 0;
  EXPECT_EQ(Run(ID_SOUND_ENABLE), "Son coupe");
  EXPECT_EQ(Run(ID_NEXT_STATE), "EMPLACEMENT 1 [VIDE]");
  EXPECT_EQ(Run(ID_FRAMESKIP_0 + 3), "Frame skip set to 3");
  EXPECT_EQ(Run(ID_HARD_RESET), "Genesis remise a zero");
  EXPECT_EQ(Run(ID_ENABLE_LAYER_FIRST), "Plan A coupe");
  EXPECT_EQ(Run(ID_SPEED_UP), "100%");  // the speed texts are shown as they are
  LanguageList.clear();
  LanguageFileChanged();
}

// The help commands start the manual program with the page as its one
// argument (no shell); a missing program starts nothing.
TEST_F(ActionsCommonTest, HelpPagesStartTheManualProgram) {
  std::string saved = ManualPath;
  auto script = folder / "manual.sh";
  auto out = folder / "page.txt";
  std::ofstream(script) << "#!/bin/sh\necho \"$1\" > '" << out.string() << "'\n";
  ::chmod(script.c_str(), 0755);
  auto pageShown = [&]() -> std::string {
    for (int i = 0; i < 3000; ++i) {  // 30 s: a safety net for a busy machine
      std::ifstream in(out);
      std::string line;
      if (in && std::getline(in, line) && !line.empty()) return line;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
  };
  ManualPath = script.string();
  struct {
    int id;
    const char* page;
  } rows[] = {{ID_HELP_PAGE_FIRST, "helpfilemenu.html"},
              {ID_HELP_PAGE_FIRST + 3, "helpsoundmenu.html"},
              {ID_HELP_PAGE_LAST, "helpkeys.html"},
              {ID_GET_HELP, "index.html"}};  // no game: the manual's index
  for (const auto& r : rows) {
    std::filesystem::remove(out);
    DispatchCommand(r.id);
    EXPECT_EQ(pageShown(), r.page) << r.id;
  }
  // A page name with blanks and quotes stays one argument.
  std::filesystem::remove(out);
  int pid = OpenManualPage("a b'\"; c.html");
  EXPECT_GT(pid, 0);
  EXPECT_EQ(pageShown(), "a b'\"; c.html");
  // With a game the game-information help has no viewer here: a message.
  LoadFakeGame();
  std::filesystem::remove(out);
  EXPECT_NE(Run(ID_GET_HELP).find("No help viewer"), std::string::npos);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(std::filesystem::exists(out));
  SystemFlags.LoadedGame = nullptr;
  ManualPath = (folder / "missing").string();
  EXPECT_EQ(OpenManualPage("index.html"), 0);
  ManualPath = saved;
}

// The default hotkeys reach the actions through the accelerators and the
// window procedure's dispatch.
TEST_F(ActionsCommonTest, DefaultHotkeysReachTheActions) {
  HotkeyResetTable();
  InputBuildAccelerators();
  HotkeySendCommand = DispatchCommand;
  auto press = [](int command) {
    int record = HotkeyRecordOfCommand(command);
    if (record == 0) return -1;
    HotkeyBinding b = HotkeyBindingOf(record - 1);
    if (b.VirtualKey == 0) return -1;
    OsdMessage = OsdMessageRecord{};
    return InputTranslateAccelerator(b.VirtualKey, b.Modifiers & 1, b.Modifiers & 2,
                                     b.Modifiers & 4, false);
  };
  StateSlot = 4;
  if (press(ID_NEXT_STATE) < 0) GTEST_SKIP() << "Next State has no default key";
  EXPECT_EQ(StateSlot, 5);
  EXPECT_EQ(OsdCurrentMessage(), "SLOT 5 [EMPTY]");
  FrameSkip = -1;
  if (press(ID_FRAMESKIP_INCREASE) >= 0) {
    EXPECT_EQ(FrameSkip, 0);
    EXPECT_EQ(OsdCurrentMessage(), "Frame skip set to 0");
  }
  FrameSkip = -1;
}

}  // namespace

namespace {

// F10 toggles the frame rate however the shared "ShowFPSKey" was loaded
// (both records bound, or only the On/Off one); Alt F4, bound to nothing,
// closes the window like Quit, while a user binding on it wins.
TEST_F(ActionsCommonTest, FrameRateKeyAndAltF4) {
  HotkeyResetTable();
  HotkeySendCommand = DispatchCommand;
  const uint32_t kF10 = 121, kF4 = 115;
  for (bool bothBound : {false, true}) {
    SCOPED_TRACE(bothBound);
    HotkeyResetTable();
    int showFramerate = 0;  // the record without a default key
    while (showFramerate < kHotkeyCount && HotkeyTable[showFramerate].Command != ID_SHOW_FRAMERATE)
      ++showFramerate;
    ASSERT_LT(showFramerate, kHotkeyCount);
    if (bothBound) HotkeySetBinding(showFramerate, {0, kF10, 0});
    InputBuildAccelerators();
    FpsEnabled = 0;
    EXPECT_NE(InputTranslateAccelerator(kF10, false, false, false, false), 0);
    EXPECT_EQ(FpsEnabled, 1);
    EXPECT_NE(InputTranslateAccelerator(kF10, false, false, false, false), 0);
    EXPECT_EQ(FpsEnabled, 0);
  }
  HotkeyResetTable();
  InputBuildAccelerators();
  MainLoopRunning = 1;
  EXPECT_EQ(InputTranslateAccelerator(kF4, true, false, false, false), ID_QUIT);
  EXPECT_EQ(MainLoopRunning, 0);
  MainLoopRunning = 1;
  HotkeySetBinding(HotkeyRecordOfCommand(ID_NEXT_STATE) - 1, {1, kF4, 0});  // Alt F4
  InputBuildAccelerators();
  EXPECT_EQ(InputTranslateAccelerator(kF4, true, false, false, false), ID_NEXT_STATE);
  EXPECT_EQ(MainLoopRunning, 1);
  MainLoopRunning = 0;
  HotkeyResetTable();
  InputBuildAccelerators();
}

// A command whose tool or dialog is not built says so on screen, named by
// its hotkey description where it has one; handled commands are unchanged.
TEST_F(ActionsCommonTest, UnhandledCommandsSaySo) {
  HotkeyResetTable();
  InputBuildAccelerators();
  BuildMainMenu();
  struct {
    int id;
    const char* message;
  } rows[] = {
      {ID_GAME_GENIE, "Game Genie Setup not available yet"},
      {ID_INPUT_SETTINGS, "Configure Input not available yet"},
      {ID_VOLUME_CONTROL, "Volume Control not available yet"},  // named by its menu entry
      {39999, "Command 39999 not available yet"},
      {0, ""},
      {ID_SHOW_FRAMERATE_KEY, ""},  // handled: toggles the rate silently
  };
  for (const auto& r : rows) EXPECT_EQ(Run(r.id), r.message) << r.id;
}

}  // namespace
