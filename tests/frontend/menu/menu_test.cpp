// The main menu model for several settings and systems (ticks, greyed and
// absent items, shortcut texts, recent items), the language file and its
// lookups, and the language command.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/memory.h"
#include "core/rom.h"
#include "core/services.h"
#include "core/settings.h"
#include "host/shell_settings.h"
#include "core/system.h"
#include "debug/hooks.h"
#include "frontend/app.h"
#include "host/command_ids.h"
#include "frontend/config.h"
#include "rerecord/movie.h"
#include "frontend/config_settings.h"
#include "host/ini_file.h"
#include "frontend/language.h"
#include "frontend/menu.h"
#include "frontend/menu_commands.h"
#include "host/window_proc.h"
#include "host/hotkeys.h"
#include "host/pacing.h"
#include "host/present.h"
#include "host/renderers.h"
#include "host/sound_output.h"
#include "host/update.h"
#include "segacd/cd_drive.h"
#include "segacd/segacd.h"
#include "sound/sound.h"
#include "support/fake_cd_drive.h"
#include "video/vdp/vdp.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kivo-menu-XXXXXX";
    dir_ = mkdtemp(tmpl);
    ProgramFolder = dir_.string() + "/";
    LanguageFilePath = ProgramFolder + "language.dat";
    LanguageFileChanged();
    LanguageIndex = 0;
    FullScreen = 0;
    RenderWindowed = 0;
    RenderFullscreen = 1;
    HaveMmx = 1;
    ColorDepth32 = 1;
    SystemFlags.GenesisStarted = SystemFlags.CdStarted = SystemFlags.Started32x = 0;
    for (std::string& r : RecentRoms) r.clear();
    for (std::string& r : RecentScripts) r.clear();
    FrameSkip = -1;
    ScreenScaleFactor = 1.0f;
    Country = -1;
    StateSlot = 0;
    TheMovie.StopAndForget();
    SlowMode = 0;
    SlowDownSpeed = 1;
    DebugScreenMode = 0;
    ManualPath = "manual.exe";
    // The built-in hotkeys give the shortcut texts.
    HotkeyResetTable();
    InputBuildAccelerators();
  }
  void TearDown() override {
    MenuLink = MenuStateLink();
    fs::remove_all(dir_);
    ProgramFolder.clear();
    LanguageFilePath.clear();
    LanguageFileChanged();
  }
  const MenuItem& Top(const std::string& label) {
    const MenuItem* m = MainMenu.Root.Child(label);
    EXPECT_NE(m, nullptr) << label;
    static MenuItem none;
    return m ? *m : none;
  }
  const MenuItem& Item(int command) {
    const MenuItem* m = MainMenu.Root.Find(command);
    EXPECT_NE(m, nullptr) << command;
    static MenuItem none;
    return m ? *m : none;
  }
  fs::path dir_;
};

std::vector<std::string> Labels(const MenuItem& m) {
  std::vector<std::string> out;
  for (const MenuItem& i : m.Items)
    out.push_back(i.Type == MenuItem::kSeparator ? "-" : i.Type == MenuItem::kColumnBreak ? "|" : i.Label());
  return out;
}

TEST_F(MenuTest, TopLevelEntriesAndTheFileMenu) {
  BuildMainMenu();
  EXPECT_FALSE(MainMenu.PopUp);
  EXPECT_EQ(Labels(MainMenu.Root),
            (std::vector<std::string>{"File", "Graphics", "CPU", "Sound", "Tools", "Options", "Help"}));
  EXPECT_EQ(MainMenu.Root.Items[0].Text, "&File");
  // No recent ROM: neither the history nor its separator.
  EXPECT_EQ(Labels(Top("File")), (std::vector<std::string>{"Open ROM", "Close ROM", "Boot CD", "-", "Game Genie", "-",
                                                           "Save State", "Load State", "Change State", "-", "Quit"}));
  // Shortcut texts: the bound hotkey after a tab; commands without a
  // hotkey record get a tab and their default text.
  EXPECT_EQ(Item(ID_OPEN_ROM).Text, "&Open ROM\tCtrl O");
  EXPECT_EQ(Item(ID_OPEN_ROM).Shortcut(), "Ctrl O");
  EXPECT_EQ(Item(ID_QUIT).Text, "&Quit\tAlt F4");
  const MenuItem& save = *Top("File").Child("Save State");
  EXPECT_EQ(save.Items[0].Text, "Quick &Save\tF5");
  EXPECT_EQ(save.Items[3].Shortcut(), "Shift 1");
  EXPECT_EQ(save.Items[3].Label(), "Save 1");
  EXPECT_EQ(save.Items[3].Command, 40630);
  EXPECT_EQ(save.Items[12].Label(), "Save 0");
  EXPECT_EQ(save.Items[12].Command, 40639);
}

TEST_F(MenuTest, TicksFollowTheSettings) {
  FrameSkip = 3;
  Country = 2;
  StateSlot = 4;
  RenderWindowed = 11;
  ScreenScaleFactor = 2.0f;
  SoundRate = 22050;
  AllowIdle = 0;
  VideoLatencyCompensation = 2;
  SlowDownSpeed = 15;
  BuildMainMenu();
  EXPECT_TRUE(Item(ID_FRAMESKIP_0 + 3).Checked);
  EXPECT_FALSE(Item(ID_FRAMESKIP_AUTO).Checked);
  EXPECT_EQ(Item(ID_FRAMESKIP_0 + 3).Text, "&3");  // shown as is
  EXPECT_TRUE(Item(40123).Checked);                 // Europe (PAL)
  EXPECT_FALSE(Item(40120).Checked);
  EXPECT_TRUE(Item(ID_SET_STATE_1 + 3).Checked);    // Set 4
  EXPECT_TRUE(Item(ID_RENDER_EPX_PLUS).Checked);
  EXPECT_TRUE(Item(ID_WINDOW_SIZE_1X + 1).Checked);
  EXPECT_TRUE(Item(ID_RATE_22050).Checked);
  EXPECT_TRUE(Item(ID_HOG_CPU).Checked);
  EXPECT_TRUE(Item(1213).Checked);
  EXPECT_TRUE(Item(40511).Checked);
  EXPECT_EQ(Item(40511).Label(), " 6%");
  ScreenScaleFactor = 1.5f;
  BuildMainMenu();
  for (int id = ID_WINDOW_SIZE_1X; id <= ID_WINDOW_SIZE_4X; ++id) EXPECT_FALSE(Item(id).Checked) << id;
  // The detection order names the stored regions.
  CountryOrder[0] = 2;
  CountryOrder[1] = 0;
  CountryOrder[2] = 1;
  BuildMainMenu();
  EXPECT_EQ(Item(40130).Label(), "Europe (PAL)");
  EXPECT_EQ(Item(40131).Label(), "USA (NTSC)");
  EXPECT_EQ(Item(40132).Label(), "Japan (NTSC)");
  CountryOrder[0] = 0;
  CountryOrder[1] = 1;
  CountryOrder[2] = 2;
}

TEST_F(MenuTest, GreyedAndAbsentItemsFollowTheModeAndTheSystem) {
  BuildMainMenu();
  EXPECT_TRUE(Item(ID_PREVIOUS_RENDER).Greyed);  // m = 0
  EXPECT_FALSE(Item(ID_NEXT_RENDER).Greyed);
  EXPECT_TRUE(Item(ID_WATCH_FROM_BEGINNING).Greyed);  // no movie
  EXPECT_TRUE(Top("Tools").Child("Movie")->Child("Tracks")->Greyed);
  EXPECT_TRUE(Item(ID_STOP_MOVIE).Greyed);
  EXPECT_TRUE(Item(ID_SPEED_UP).Greyed);  // slow mode off
  EXPECT_FALSE(Item(ID_SLOW_DOWN).Greyed);
  // 32-bit output: no 2xSAI; the half and quarter scanlines are there (MMX).
  EXPECT_EQ(Top("Graphics").Child("Render")->Find(ID_RENDER_2XSAI), nullptr);
  EXPECT_NE(Top("Graphics").Child("Render")->Find(ID_RENDER_SCANLINE_50), nullptr);
  // Nothing started: the CD items of the Sound and CPU menus are there.
  EXPECT_NE(MainMenu.Root.Find(40154), nullptr);
  EXPECT_NE(MainMenu.Root.Find(ID_PERFECT_CD_SYNC), nullptr);
  EXPECT_EQ(MainMenu.Root.Find(ID_SRAM_ENABLED), nullptr);

  // A Genesis game: no PCM, CDDA, PWM or CD synchro; SRAM Enabled shows.
  SystemFlags.GenesisStarted = 1;
  RomSize = 0x100000;
  SramState.SramEnabled = 1;
  BuildMainMenu();
  for (int id : {40154, 40155, 40156, static_cast<int>(ID_PERFECT_CD_SYNC)})
    EXPECT_EQ(MainMenu.Root.Find(id), nullptr) << id;
  EXPECT_TRUE(Item(ID_SRAM_ENABLED).Checked);
  EXPECT_EQ(Labels(Top("CPU")).back(), "Reset Z80");
  RomSize = 0x300000;
  BuildMainMenu();
  EXPECT_EQ(MainMenu.Root.Find(ID_SRAM_ENABLED), nullptr);
  SystemFlags.GenesisStarted = 0;
  RomSize = 0;

  // A 32X game with debug screen 7.
  SystemFlags.Started32x = 1;
  DebugScreenMode = 7;
  BuildMainMenu();
  EXPECT_TRUE(Item(40116).Checked);
  EXPECT_NE(MainMenu.Root.Find(ID_RESET_MASTER_SH2), nullptr);
  EXPECT_NE(MainMenu.Root.Find(40155), nullptr);  // PWM
  EXPECT_EQ(MainMenu.Root.Find(40154), nullptr);  // no PCM
  SystemFlags.Started32x = 0;
  DebugScreenMode = 0;

  // 16-bit output with render mode 10 ticks 2xSAI; no MMX hides five items.
  ColorDepth32 = 0;
  RenderWindowed = 10;
  BuildMainMenu();
  EXPECT_TRUE(Item(ID_RENDER_2XSAI).Checked);
  EXPECT_FALSE(Item(ID_NEXT_RENDER).Greyed);
  HaveMmx = 0;
  BuildMainMenu();
  const MenuItem& render = *Top("Graphics").Child("Render");
  EXPECT_EQ(render.Items.size(), 10u);  // seven renderers, a separator, the two cycling items
  RenderWindowed = 9;
  BuildMainMenu();
  EXPECT_TRUE(Item(ID_NEXT_RENDER).Greyed);
}

TEST_F(MenuTest, FullScreenBuildsThePopUp) {
  FullScreen = 1;
  RenderFullscreen = 4;
  Stretch = 1;
  BuildMainMenu();
  EXPECT_TRUE(MainMenu.PopUp);
  EXPECT_EQ(Top("Graphics").Items[0].Text, "&Windowed\tAlt Enter");
  EXPECT_TRUE(Item(ID_RENDER_FULL_SCANLINE).Checked);  // the full-screen renderer
  // Full screen with a mode change and a doubling renderer: Stretch greyed, unticked.
  EXPECT_TRUE(Item(ID_STRETCH).Greyed);
  EXPECT_FALSE(Item(ID_STRETCH).Checked);
  FullScreenNoResChange = 1;
  BuildMainMenu();
  EXPECT_FALSE(Item(ID_STRETCH).Greyed);
  EXPECT_TRUE(Item(ID_STRETCH).Checked);
  FullScreenNoResChange = 0;
  Stretch = 0;
  FullScreen = 0;
  BuildMainMenu();
  EXPECT_EQ(Top("Graphics").Items[0].Label(), "Full Screen");
}

TEST_F(MenuTest, RecentRomsAndScripts) {
  fs::path rom = dir_ / "A&B game.bin";
  Write(rom, std::string(200, '\0'));  // readable, nothing special: a Genesis image
  RecentRoms[0] = rom.string();
  RecentRoms[1] = "C:\\games\\A&B.bin";  // a Windows path: not found here
  BuildMainMenu();
  const MenuItem* history = Top("File").Child("ROM History");
  ASSERT_NE(history, nullptr);
  ASSERT_EQ(history->Items.size(), 2u);
  // 44000 has an unbound hotkey record: no shortcut part at all.
  EXPECT_EQ(history->Items[0].Text, "[MD]   - A&&B game.bin");
  EXPECT_EQ(history->Items[0].Label(), "[MD]   - A&B game.bin");
  EXPECT_EQ(history->Items[1].Text, "[---]    - A&&B.bin\t");
  EXPECT_EQ(history->Items[1].Command, 44001);
  // The history is followed by its separator, then Quit.
  std::vector<std::string> file = Labels(Top("File"));
  EXPECT_EQ(file[file.size() - 3], "ROM History");
  EXPECT_EQ(file[file.size() - 2], "-");
  for (int i = 0; i < kRecentRomCount; ++i) RecentRoms[i] = "/r/" + std::to_string(i) + ".zip";
  BuildMainMenu();
  history = Top("File").Child("ROM History");
  ASSERT_EQ(history->Items.size(), 20u);
  EXPECT_EQ(history->Items[19].Command, 44019);
  EXPECT_EQ(RecentRomText("/a/game.smd|inner.bin"), "[---]    - inner.bin");
  EXPECT_EQ(RecentRomText("game.bin"), "[---]    - ");
  // An empty entry ends the list.
  RecentRoms[3].clear();
  BuildMainMenu();
  EXPECT_EQ(Top("File").Child("ROM History")->Items.size(), 3u);

  EXPECT_EQ(RecentScriptText("C:\\a\\b\\c\\d.lua"), "b\\c\\d.lua");
  EXPECT_EQ(RecentScriptText("C:\\d.lua"), "C:\\d.lua");
  RecentScripts[2] = "/home/u/lua/x/run.lua";
  RecentScripts[5] = "/home/u/lua/open.lua";
  MenuLink.ScriptOpenInWindow = [](const std::string& p) { return p.find("open") != std::string::npos; };
  BuildMainMenu();
  const MenuItem& lua = *Top("Tools").Child("Lua Scripting");
  EXPECT_EQ(Labels(lua), (std::vector<std::string>{"New Lua Script Window...", "Close All Lua Windows", "-",
                                                   "lua/x/run.lua"}));
  EXPECT_EQ(lua.Items[3].Command, 44102);
  EXPECT_TRUE(lua.Items[1].Greyed);
}

TEST_F(MenuTest, MovieAndAviStates) {
  // A recording begun (a two-player movie, its file open, players 1 and 3
  // tracked) and a splice session.
  TheMovie.SetUpRecording((dir_ / "menu.kmv").string(), "", false, false);
  ASSERT_EQ(TheMovie.BeginRecording([] {}), MovieRecordStart::kFromStart);
  TheMovie.SetTrackFlags(5);
  TheMovie.SpliceKeys().Frame = 9;
  AviSplitMb = 700;
  AviCaptureRunning = 1;
  BuildMainMenu();
  EXPECT_TRUE(Item(ID_RECORD_NEW_MOVIE).Checked);
  EXPECT_TRUE(Item(ID_INPUT_SPLICE).Checked);
  EXPECT_FALSE(Item(ID_INPUT_SPLICE).Greyed);
  EXPECT_TRUE(Item(ID_TRACK_PLAYER_1).Checked);
  EXPECT_FALSE(Item(ID_TRACK_PLAYER_2).Checked);
  EXPECT_TRUE(Item(ID_TRACK_PLAYER_3).Checked);
  EXPECT_TRUE(Item(ID_TRACK_PLAYER_3).Greyed);  // not a three-player movie
  EXPECT_EQ(Item(ID_SPLIT_AVI).Label(), "Split AVI after... (700 MB)");
  EXPECT_TRUE(Item(ID_SPLIT_AVI).Checked);
  EXPECT_EQ(Item(ID_AVI).Label(), "Stop AVI Dump");
  EXPECT_TRUE(Item(ID_AVI_FIT_HEIGHT).Greyed);
  AviSplitMb = 0;
  AviCaptureRunning = 0;
  TheMovie.StopAndForget();
  TheMovie.SpliceKeys().Frame = 0;
  BuildMainMenu();
  EXPECT_EQ(Item(ID_SPLIT_AVI).Label(), "Split AVI after...");
  EXPECT_FALSE(Item(ID_SPLIT_AVI).Checked);
  AviSplitMb = 1953;
}

TEST_F(MenuTest, OptionsAndHelpMenus) {
  RamCartPlugged = 1;
  RamCartSizeCode = 2;
  BuildMainMenu();
  EXPECT_TRUE(Item(ID_CD_SRAM_NONE + 3).Checked);
  EXPECT_EQ(Item(ID_CD_SRAM_NONE + 3).Label(), "32 Kb");
  const MenuItem& drive = *Top("Options").Child("Current CD Drive");
  ASSERT_EQ(drive.Items.size(), 1u);
  EXPECT_EQ(drive.Items[0].Label(), "No Drive Detected");
  EXPECT_TRUE(drive.Items[0].Greyed);
  EXPECT_EQ(Item(ID_GENERAL_OPTIONS).Label(), "General...");
  // No manual program: the help pages are absent.
  EXPECT_EQ(MainMenu.Root.Find(40230), nullptr);
  Write(dir_ / "manual.exe", "x");
  BuildMainMenu();
  EXPECT_EQ(Item(40238).Label(), "Defaults keys & Shortcuts");
}

// The Current CD Drive submenu lists the drives found by their INQUIRY
// names; its commands choose the current drive, which the configuration
// keeps under "CD Drive".
TEST_F(MenuTest, TheCdDriveMenuListsTheDrivesFoundAndItsCommandsChooseOne) {
  FakeCdDrives fakes;
  FakeCdDrives::Present()[CdDrivePath(0)] = FakeCdDrives::Inquiry("KIVO    FIRST DRIVE     1.00");
  FakeCdDrives::Present()[CdDrivePath(4)] = FakeCdDrives::Inquiry("KIVO    SECOND DRIVE    2.00");
  CdDriveIndex = 0;
  ASSERT_EQ(RealDriveInit(), 2);
  BuildMainMenu();
  const MenuItem& drive = *Top("Options").Child("Current CD Drive");
  ASSERT_EQ(drive.Items.size(), 2u);
  EXPECT_EQ(drive.Items[0].Label(), "KIVO    FIRST DRIVE     1.00");
  EXPECT_EQ(drive.Items[1].Label(), "KIVO    SECOND DRIVE    2.00");
  EXPECT_EQ(drive.Items[0].Command, ID_CD_DRIVE_FIRST);
  EXPECT_EQ(drive.Items[1].Command, ID_CD_DRIVE_FIRST + 1);
  EXPECT_TRUE(drive.Items[0].Checked);
  EXPECT_FALSE(drive.Items[1].Checked);
  EXPECT_FALSE(drive.Items[0].Greyed);

  unsigned builds = MenuBuildCount;
  EXPECT_EQ(DispatchCommand(ID_CD_DRIVE_FIRST + 1), 1);
  EXPECT_EQ(CdDriveIndex, 1);
  EXPECT_GT(MenuBuildCount, builds);
  EXPECT_FALSE(Item(ID_CD_DRIVE_FIRST).Checked);
  EXPECT_TRUE(Item(ID_CD_DRIVE_FIRST + 1).Checked);
  EXPECT_EQ(FakeCdDrives::Alive(), std::vector<std::string>{"/dev/sr4"});  // the drive the next Boot CD uses
  // A number past the drives found only rebuilds the menu.
  for (int n : {2, 7}) {
    builds = MenuBuildCount;
    EXPECT_EQ(DispatchCommand(ID_CD_DRIVE_FIRST + n), 0) << n;
    EXPECT_EQ(CdDriveIndex, 1);
    EXPECT_GT(MenuBuildCount, builds);
  }
  EXPECT_EQ(FakeCdDrives::Alive(), std::vector<std::string>{"/dev/sr4"});

  // The choice is saved and read back.
  IniFile ini;
  SaveConfigTo(ini);
  EXPECT_EQ(ini.GetInt("Options", "CD Drive", -1), 1);
  CdDriveIndex = 0;
  LoadConfigFrom(ini, "");
  EXPECT_EQ(CdDriveIndex, 1);
  CdDriveIndex = 0;
}

TEST_F(MenuTest, WithoutALanguageFileTheHelpMenuListsEnglishAndTheFileGetsIt) {
  BuildMainMenu();
  EXPECT_EQ(LanguageList, (std::vector<std::string>{"English"}));
  const MenuItem& help = Top("Help");
  ASSERT_GE(help.Items.size(), 3u);
  EXPECT_EQ(help.Items[2].Text, "&English menu");
  EXPECT_EQ(help.Items[2].Command, 40250);
  EXPECT_TRUE(help.Items[2].Checked);
  IniFile ini;
  ini.Load((dir_ / "language.dat").string());
  EXPECT_EQ(ini.Find("English", "Menu Language").value_or(""), "&English menu");
}

TEST_F(MenuTest, ThreeLanguagesAndTheLanguageCommand) {
  Write(dir_ / "language.dat",
        "[English]\nMenu Language=&English menu\n"
        "[Francais]\nMenu Language=&Menu francais\nFile=&Fichier\nOpen Rom=&Ouvrir une ROM\n"
        "[Deutsch]\nMenu Language=&Deutsches Menue\n");
  LanguageFileChanged();
  BuildMainMenu();
  EXPECT_EQ(LanguageList, (std::vector<std::string>{"English", "Francais", "Deutsch"}));
  const MenuItem& help = Top("Help");
  EXPECT_EQ(help.Items[3].Text, "&Menu francais");
  EXPECT_EQ(help.Items[4].Command, 40252);
  InstallMenuCommands();
  DispatchCommand(40251);
  EXPECT_EQ(LanguageIndex, 1);
  EXPECT_EQ(MainMenu.Root.Items[0].Text, "&Fichier");
  EXPECT_EQ(Item(ID_OPEN_ROM).Text, "&Ouvrir une ROM\tCtrl O");
  EXPECT_EQ(Item(ID_CLOSE_ROM).Text, "&Close ROM\tCtrl C");  // untranslated: the default
  // A language beyond the list is ignored by the command.
  DispatchCommand(40260);
  EXPECT_EQ(LanguageIndex, 1);
}

TEST_F(MenuTest, LookupRules) {
  Write(dir_ / "language.dat",
        "[English]\n"
        "[A language with a name longer than thirty-one characters]\nOpen Rom=cut\n"
        "[Second]\n  open ROM  =  \"Ouvrir\"  \nOpen Rom=second\nLong=" +
            std::string(2000, 'x') + "\n");
  LanguageFileChanged();
  LoadLanguageList();
  ASSERT_EQ(LanguageList.size(), 3u);
  EXPECT_EQ(LanguageList[1], "A language with a name longer t");
  LanguageIndex = 1;  // the cut name matches no section: defaults
  EXPECT_EQ(LookupText("Open Rom", "&Open ROM"), "&Open ROM");
  LanguageIndex = 2;
  EXPECT_EQ(LookupText("Open Rom", "&Open ROM"), "Ouvrir");  // any case, first match, quotes dropped
  EXPECT_EQ(ShellTextBuffer, "Ouvrir");
  EXPECT_EQ(LookupText("Missing", "default"), "default");
  EXPECT_EQ(LookupText("Long", "").size(), 1023u);
  LanguageIndex = 40;  // beyond the list: the first language
  EXPECT_EQ(LookupText("Open Rom", "&Open ROM"), "&Open ROM");
  LanguageIndex = 0;
  // A translated control's text ends in a tab when no hotkey record has it.
  EXPECT_EQ(TranslateControl(1000, "Open Rom", "Open"), "Open\t");
  HotkeyResetTable();
  InputBuildAccelerators();
  EXPECT_EQ(TranslateControl(ID_OPEN_ROM, "Open Rom", "Open"), "Open\tCtrl O");
  HotkeySetBinding(0, HotkeyBinding{0, 0, 0});
  InputBuildAccelerators();
  EXPECT_EQ(TranslateControl(ID_OPEN_ROM, "Open Rom", "Open"), "Open");
  HotkeyResetTable();
  InputBuildAccelerators();
}

TEST_F(MenuTest, MenuBarWidthAddsTwoAverageCharactersPerEntry) {
  MenuMeasureText = [](const std::string& t) { return static_cast<int>(t.size()) * 8; };
  BuildMainMenu();
  // 52 letters of 8 pixels: a = ((416 / 26) + 1) / 2 = 8.
  int expected = 8;
  for (const char* t : {"File", "Graphics", "CPU", "Sound", "Tools", "Options", "Help"})
    expected += static_cast<int>(std::string(t).size()) * 8 + 16;
  EXPECT_EQ(MenuBarWidth, expected);
  MenuMeasureText = [](const std::string& t) { return static_cast<int>(t.size()) * 7; };
}

}  // namespace

namespace {

TEST_F(MenuTest, ShortcutTextsComeFromTheHotkeyTable) {
  HotkeyResetTable();
  InputBuildAccelerators();
  BuildMainMenu();
  EXPECT_EQ(Item(ID_OPEN_ROM).Text, "&Open ROM\tCtrl O");
  EXPECT_EQ(Item(ID_QUICK_SAVE).Shortcut(), "F5");
  EXPECT_EQ(Item(ID_QUIT).Text, "&Quit\tAlt F4");  // no hotkey record: the default text
  EXPECT_EQ(Item(ID_VOLUME_CONTROL).Text, "&Volume Control");  // shown as is: no shortcut step
  // An unbound record shows nothing after the text.
  HotkeySetBinding(0, HotkeyBinding{0, 0, 0});
  InputBuildAccelerators();
  BuildMainMenu();
  EXPECT_EQ(Item(ID_OPEN_ROM).Text, "&Open ROM");
  HotkeyResetTable();
  InputBuildAccelerators();
}

}  // namespace

namespace {

TEST_F(MenuTest, TheDebugSubmenuTogglesItsScreen) {
  InstallMenuCommands();
  SystemFlags.LoadedGame = nullptr;
  EXPECT_EQ(DispatchCommand(40112), 0);  // no game: nothing
  EXPECT_EQ(DebugScreenMode, 0);
  alignas(16) static unsigned char fakeGame[sizeof(RomInfo)];
  SystemFlags.LoadedGame = reinterpret_cast<RomInfo*>(fakeGame);
  EXPECT_EQ(ToggleDebugScreen(3), 1);
  EXPECT_EQ(DebugScreenMode, 3);
  EXPECT_TRUE(Item(40112).Checked);  // the menu was rebuilt
  EXPECT_EQ(ToggleDebugScreen(3), 1);
  EXPECT_EQ(DebugScreenMode, 0);
  EXPECT_FALSE(Item(40112).Checked);
  SystemFlags.LoadedGame = nullptr;
}

}  // namespace
