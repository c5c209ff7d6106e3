// The option, input and small dialogs worked as a user would, without a
// display: each control's setting, the OK / Cancel / close rules, and what
// Kivo.cfg holds afterwards.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/services.h"
#include "core/settings.h"
#include "host/shell_settings.h"
#include "frontend/config.h"
#include "frontend/config_settings.h"
#include "frontend/dialogs.h"
#include "frontend/language.h"
#include "host/main_loop.h"
#include "host/window_proc.h"
#include "host/command_ids.h"
#include "host/hotkeys.h"
#include "host/osd.h"
#include "host/present.h"
#include "host/run_state.h"
#include "host/sound_output.h"
#include "sound/sound.h"
#include "host/input/input_fixture.h"

namespace fs = std::filesystem;

namespace {

// The bytes come back unchanged, CR LF included, which the split-prompt test compares. A file that
// cannot be opened reads as an empty string, so a missing file shows up as a failed text search.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A private program folder for every test (language.dat and Kivo.cfg go there).
class DialogTest : public ::testing::Test {
 protected:
  // mkdtemp writes the new name into its argument, so the template has to be a writable array.
  // LanguageFileChanged comes after ProgramFolder is set, so that language texts are looked up for
  // the new folder and not the old one.
  void SetUp() override {
    char tmpl[] = "/tmp/kivo-dialogs-XXXXXX";
    dir_ = mkdtemp(tmpl);
    oldFolder_ = ProgramFolder;
    ProgramFolder = dir_.string() + "/";
    LanguageFileChanged();
    DialogHost = nullptr;
    ModalDialogDepth = 0;
  }
  // Puts back the folder before telling the language code about it, in the same order as SetUp.
  // The settings globals that tests change are not restored, so a test has to set the values its
  // checks start from.
  void TearDown() override {
    ProgramFolder = oldFolder_;
    LanguageFileChanged();
    DialogHost = nullptr;
    fs::remove_all(dir_);
  }
  // Saves the settings into a new Kivo.cfg of the folder and returns it.
  std::string SavedConfig() {
    // The old file goes first, so what is read back can only come from this save. EXPECT is used
    // because the ASSERT macros need a function that returns void.
    fs::path p = dir_ / "Kivo.cfg";
    fs::remove(p);
    EXPECT_EQ(SaveConfig(p.string()), 1);
    return ReadFile(p);
  }
  fs::path dir_;
  std::string oldFolder_;
};

// ---- General Options ---------------------------------------------------------

struct IntroCase {
  const char* name;
  // Both are put into the globals before Load; disableBox and introColorSlider are what the user
  // then sets in the window.
  int introStyle, freeColor;
  bool disableBox;
  int introColorSlider;
  int expectedStyle;
};

// The ticked box gives style 0 whatever else is set. With the box cleared, colour 0 also gives 0,
// a style of 0 is raised to 2 so that the intro comes back, and another style stays: 1 with colour
// 5 remains 1.
TEST_F(DialogTest, GeneralOptionsIntroStyleRule) {
  const IntroCase cases[] = {
      {"colour 0 and box cleared gives 0", 2, 0, false, 0, 0},
      {"style 1 and box cleared keeps 1", 1, 5, false, 5, 1},
      {"style 0 and box cleared becomes 2", 0, 5, false, 5, 2},
      {"box ticked gives 0", 3, 5, true, 5, 0},
  };
  for (const IntroCase& c : cases) {
    IntroStyle = c.introStyle;
    FreeModeColor = c.freeColor;
    GeneralOptionsDialog d;
    d.Load();
    // Load fills the fields from the globals, so the user's edits have to follow it or they would
    // be overwritten.
    d.DisableIntro = c.disableBox;
    d.IntroColor = c.introColorSlider;
    d.Ok();
    EXPECT_EQ(IntroStyle, c.expectedStyle) << c.name;
    EXPECT_EQ(FreeModeColor, c.introColorSlider) << c.name;
    EXPECT_TRUE(d.Closed);
  }
}

struct FieldCase {
  const char* scale;
  float expectedScale;
  const char* delay;
  int expectedDelay;
  const char* width;
  int expectedWidth;
};

// The delay is held between 1 and 8000: "0" and an empty field give 1, "99999" gives 8000. The
// width takes leading blanks, a sign and the leading digits, so "  640" is 640 and "abc" is 0. A
// scale that is negative or no number leaves the old factor in place.
TEST_F(DialogTest, GeneralOptionsReadsItsEditFields) {
  const FieldCase cases[] = {
      {"2abc", 2.0f, "0", 1, "800", 800},
      {"3.5", 3.5f, "12", 12, "-1", -1},
      {"1.25000000009", 1.25f, "7x", 7, "abc", 0},
      // Not a number: the window keeps its factor.
      {"x", 1.5f, "", 1, "  640", 640},
      {"-2", 1.5f, "99999", 8000, "+320", 320},
  };
  for (const FieldCase& c : cases) {
    // Set again for each row, because Ok in the row before has stored its own factor. The text
    // check after Load and the rows that keep the factor both rely on 1.5.
    ScreenScaleFactor = 1.5f;
    GeneralOptionsDialog d;
    d.Load();
    EXPECT_EQ(d.ScaleFactor, "1.50000000");
    d.ScaleFactor = c.scale;
    d.FrameAdvanceDelay = c.delay;
    d.FullScreenWidth = c.width;
    d.Ok();
    EXPECT_FLOAT_EQ(ScreenScaleFactor, c.expectedScale) << c.scale;
    EXPECT_EQ(FrameAdvanceDelayFactor, c.expectedDelay) << c.delay;
    EXPECT_EQ(FullScreenXResolution, c.expectedWidth) << c.width;
  }
  EXPECT_DOUBLE_EQ(ReadScaleFactorField("12345678901"), 1234567890.0);  // ten characters
  // The reader itself gives 0 for text without a number; the "x" row above shows that Ok does not
  // store that 0.
  EXPECT_DOUBLE_EQ(ReadScaleFactorField("x"), 0.0);
  EXPECT_DOUBLE_EQ(ReadScaleFactorField("2abc"), 2.0);
}

TEST_F(DialogTest, GeneralOptionsStyleBitsAndCornersReachTheFile) {
  FpsStyle = 0x21;  // bits other than 1-4 stay
  MessageStyle = 0;
  GeneralOptionsDialog d;
  d.Load();
  d.Fps = true;
  d.FpsDouble = true;
  d.FpsColor = 3;
  d.MessageTransparent = true;
  d.MessageColor = 1;
  d.CounterCorner = 2;
  d.AutoPause = true;
  d.ShowLed = false;
  d.MovieAutoClose = true;
  d.Ok();
  // The old 0x21 keeps its two bits, the double size adds 0x10 and colour 3 is shifted left by one
  // to 6, together 0x37, which the file holds as 55. For messages, transparent is 0x08 and colour
  // 1 becomes 2, which gives 10.
  EXPECT_EQ(FpsStyle, 0x21 | 0x10 | 6);
  EXPECT_EQ(MessageStyle, 0x08 | 2);
  EXPECT_EQ(FrameCounterPosition, 67216);
  std::string cfg = SavedConfig();
  EXPECT_NE(cfg.find("FPS=1"), std::string::npos);
  EXPECT_NE(cfg.find("FPS Style=55"), std::string::npos);
  EXPECT_NE(cfg.find("Message Style=10"), std::string::npos);
  EXPECT_NE(cfg.find("FrameCounterPosition=67216"), std::string::npos);
  EXPECT_NE(cfg.find("Auto Pause=1"), std::string::npos);
  EXPECT_NE(cfg.find("LED=0"), std::string::npos);
  EXPECT_NE(cfg.find("Movie Auto Close=1"), std::string::npos);
  // Cancel stores nothing.
  GeneralOptionsDialog c;
  c.Load();
  // Load turns the stored position back into the corner number, so corner 2 survives the trip
  // through FrameCounterPosition.
  EXPECT_EQ(c.CounterCorner, 2);
  c.CounterCorner = 0;
  c.AutoPause = false;
  c.Cancel();
  EXPECT_EQ(FrameCounterPosition, 67216);
  EXPECT_EQ(AutoPause, 1);
}

// ---- Directories and Files -----------------------------------------------------

TEST_F(DialogTest, DirectoriesStoreTheEditsOnOkOnly) {
  DirectoriesDialog d;
  d.Load();
  // ASSERT rather than EXPECT: the fixed indexes up to 10 below would run past a shorter list.
  ASSERT_EQ(d.Fields.size(), 11u);
  EXPECT_EQ(DialogText(d.Fields[6].Label, d.Fields[6].LabelDefault), "PAT PATCH");
  EXPECT_EQ(DialogText(d.Fields[7].Label, d.Fields[7].LabelDefault), "IPS PATCH");
  d.Fields[0].Text = "./states/";
  d.Fields[10].Text = std::string(2000, 'a');
  d.Cancel();
  // This proves something only while SavePath holds another value before the test, since Cancel is
  // expected to leave it alone.
  EXPECT_NE(SavePath, "./states/");
  DirectoriesDialog o;
  o.Load();
  o.Fields[0].Text = "./states/";
  o.Fields[10].Text = std::string(2000, 'a');
  o.Ok();
  EXPECT_EQ(SavePath, "./states/");
  // The edit of 2000 characters is stored cut to 1024. Field 10 feeds LuaPath and field 0
  // SavePath, so the order of the list matters to these checks.
  EXPECT_EQ(LuaPath.size(), 1024u);
  std::string cfg = SavedConfig();
  EXPECT_NE(cfg.find("Save path=./states/"), std::string::npos);
}

TEST_F(DialogTest, FilesStoreBiosAndManualPaths) {
  FilesDialog d;
  d.Load();
  // Field 0 is the Genesis BIOS and field 8 the manual, the last one; the count is checked before
  // either is indexed.
  ASSERT_EQ(d.Fields.size(), 9u);
  d.Fields[0].Text = "/bios/genesis.bin";
  d.Fields[8].Text = "/usr/bin/manual";
  d.Ok();
  EXPECT_EQ(GenesisBiosPath, "/bios/genesis.bin");
  EXPECT_EQ(ManualPath, "/usr/bin/manual");
  std::string cfg = SavedConfig();
  EXPECT_NE(cfg.find("Genesis Bios=/bios/genesis.bin"), std::string::npos);
  EXPECT_NE(cfg.find("Kivo manual path=/usr/bin/manual"), std::string::npos);
}

// A single "&" marks the shortcut letter and is dropped, while a doubled one stands for a real "&"
// in the text.
TEST_F(DialogTest, DialogLabelsLoseTheirMnemonics) {
  EXPECT_EQ(DialogLabel("&OK"), "OK");
  EXPECT_EQ(DialogLabel("Sound && Music"), "Sound & Music");
  EXPECT_EQ(DialogText("Cancel", "&Cancel"), "Cancel");
}

// ---- Color adjustment --------------------------------------------------------------

TEST_F(DialogTest, ColorAdjustDefaultThenCloseChangesNothing) {
  Contrast = 150;
  Brightness = 40;
  Greyscale = 1;
  Invert = 0;
  ColorAdjustDialog d;
  d.Load();
  // Default moves only the dialog's controls. Without Apply the globals keep 150, 40 and 1.
  d.Default();
  d.Close();
  EXPECT_EQ(Contrast, 150);
  EXPECT_EQ(Brightness, 40);
  EXPECT_EQ(Greyscale, 1);
  ColorAdjustDialog a;
  a.Load();
  a.ContrastValue = 180;
  a.InvertBox = true;
  a.Apply();
  EXPECT_FALSE(a.Closed);  // Apply keeps the dialog open
  a.BrightnessValue = 0;   // not applied
  a.Close();
  EXPECT_EQ(Contrast, 180);
  EXPECT_EQ(Brightness, 40);
  EXPECT_EQ(Invert, 1);
  std::string cfg = SavedConfig();
  EXPECT_NE(cfg.find("Contrast=180"), std::string::npos);
  EXPECT_NE(cfg.find("Invert=1"), std::string::npos);
}

// ---- Volume Control and the AVI split prompt ------------------------------------------

TEST_F(DialogTest, VolumeSlidersCancelAndClose) {
  MasterVolume = 128;
  Ym2612Volume = 300;  // above full level: shown at the top
  VolumeDialog d;
  // A slider's position runs downwards from full level: position = 256 - volume. Volume 128 sits
  // at 128, and 300 would be -44, so it is held at 0. Moved works the other way round and writes
  // the volume at once: position 0 gives 256, position 256 gives 0.
  EXPECT_EQ(d.Position(0), 128);
  EXPECT_EQ(d.Position(1), 0);
  d.Moved(0, 0);
  EXPECT_EQ(MasterVolume, 256);
  d.Moved(2, 256);
  EXPECT_EQ(PsgVolume, 0);
  d.Cancel();
  // Cancel brings back the volumes from when the dialog was made. The 300 also survives as it was,
  // not lowered to the 256 that its slider showed.
  EXPECT_EQ(MasterVolume, 128);
  EXPECT_EQ(Ym2612Volume, 300);
  // The close box keeps the moved values; the command opens a fresh window.
  ASSERT_EQ(VolumeControlCommand(), 0);
  // Unlike the modal dialogs, the window is still open when the command returns, so it has to
  // exist before it is used below. It counts as one modal level meanwhile.
  ASSERT_TRUE(VolumeWindow);
  EXPECT_EQ(ModalDialogDepth, 1);
  VolumeWindow->Moved(0, 56);
  VolumeWindow->CloseRequest();
  // CloseRequest only asks for the close; the checks for the freed window and the lowered depth
  // come after this call. The slider move to 56 stays as 256 - 56 = 200.
  VolumeWindowSettle();
  EXPECT_FALSE(VolumeWindow);
  EXPECT_EQ(ModalDialogDepth, 0);
  EXPECT_EQ(MasterVolume, 200);
  EXPECT_NE(SavedConfig().find("Master Volume=200"), std::string::npos);
}

TEST_F(DialogTest, AviSplitPromptWritesTheFileAtOnce) {
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the dialog touches it.
  std::ofstream(dir_ / "Kivo.cfg") << "[General]\r\nAVI Split MB=1000\r\nOther=kept\r\n";
  const struct {
    const char* typed;
    int expected;
  } cases[] = {{"-5", 0}, {"700", 700}, {"abc", 0}, {"5000", 1953}};
  for (const auto& c : cases) {
    AviSplitDialog d;
    d.Load();
    d.Field = c.typed;
    d.Ok();
    EXPECT_EQ(AviSplitMb, c.expected) << c.typed;
    // Read directly and not through SavedConfig, which would delete the file and write its own,
    // hiding whether Ok had written anything. The value is held between 0 and 1953, and the CR LF
    // and the unrelated key must survive each rewrite.
    std::string cfg = ReadFile(dir_ / "Kivo.cfg");
    EXPECT_NE(cfg.find("AVI Split MB=" + std::to_string(c.expected) + "\r\n"), std::string::npos) << cfg;
    EXPECT_NE(cfg.find("Other=kept"), std::string::npos);
  }
  // Starts from the last row's result: 5000 was lowered to 1953, and Load shows that stored number
  // as text.
  AviSplitDialog c;
  c.Load();
  EXPECT_EQ(c.Field, "1953");
  c.Field = "1";
  c.Cancel();
  EXPECT_EQ(AviSplitMb, 1953);
}

// ---- The commands through the window's dispatch -----------------------------------------

DialogKind seenKind;
// The hook below captures nothing, so it reports through these two variables at namespace level.
int seenDepth;

TEST_F(DialogTest, CommandsOpenTheirDialogsModally) {
  RegisterDialogCommands();
  // Stands in for the screen: it receives the model while the command is still running and has to
  // close it, as a user would. The depth is noted here because it is back at 0 once
  // DispatchCommand returns.
  DialogHost = [](DialogModel& m) {
    seenKind = m.Kind();
    seenDepth = ModalDialogDepth;
    if (m.Kind() == DialogKind::kGeneralOptions) {
      // The cast is valid because Kind was compared first. Pressing OK on this one dialog shows
      // that an edit made during a dispatched command reaches the settings.
      auto& g = static_cast<GeneralOptionsDialog&>(m);
      g.ShowInput = false;
      g.Ok();
    } else {
      m.CloseRequest();
    }
  };
  const struct {
    int id;
    DialogKind kind;
  } cases[] = {{ID_GENERAL_OPTIONS, DialogKind::kGeneralOptions}, {ID_DIRECTORIES, DialogKind::kDirectories},
               {ID_BIOS_MISC_FILES, DialogKind::kFiles},          {ID_COLOR_ADJUST, DialogKind::kColorAdjust},
               {ID_SPLIT_AVI, DialogKind::kAviSplit},             {ID_ABOUT, DialogKind::kAbout}};
  // Starts at 1, so the 0 checked at the end has to come from the hook's OK.
  ShowInputEnabled = 1;
  for (const auto& c : cases) {
    // Reset for each row, or a command that opened nothing would pass on the depth left by the row
    // before.
    seenDepth = -1;
    DispatchCommand(c.id);
    EXPECT_EQ(seenKind, c.kind) << c.id;
    EXPECT_EQ(seenDepth, 1) << c.id;
    EXPECT_EQ(ModalDialogDepth, 0) << c.id;
  }
  EXPECT_EQ(ShowInputEnabled, 0);
}

// ---- Input settings ----------------------------------------------------------------------

class InputDialogTest : public InputTest {};

TEST_F(InputDialogTest, TeamplayerPortsAndPadTypes) {
  // In a port's type, 0x10 means a teamplayer and the low bit a six-button pad: port 1 has both,
  // port 2 only the teamplayer.
  ResetPorts(0x11, 0x10);
  ControllerPortBlock.Pads[4].PadType = 1;  // P2C
  InputSettingsDialog d;
  d.Load();
  ASSERT_TRUE(d.Ready);
  EXPECT_EQ(d.PortTeamplayer[0], 1);
  EXPECT_EQ(d.SixButtons[0], 1);
  for (int line : {1, 2, 3}) EXPECT_TRUE(d.PadEnabled(line));
  EXPECT_EQ(d.SixButtons[6], 1);
  EXPECT_EQ(d.HotkeyLines.size(), static_cast<size_t>(kHotkeyCount));
  // Port 2 back to a plain pad: its B-D lines grey at once, OK keeps them.
  d.PortTeamplayer[1] = 0;
  for (int line : {5, 6, 7}) EXPECT_FALSE(d.PadEnabled(line));
  // Together with the teamplayer taken off above, this turns port 2 from 0x10 into 0x01 on OK. The
  // hidden pad P2C keeps its type 1 for when the teamplayer returns.
  d.SixButtons[4] = 1;
  d.LeftRight = true;
  d.Ok();
  EXPECT_EQ(ControllerPortBlock.Port1.PadType, 0x11u);
  EXPECT_EQ(ControllerPortBlock.Port2.PadType, 0x01u);
  EXPECT_EQ(ControllerPortBlock.Pads[4].PadType, 1u);
  EXPECT_EQ(LeftRightEnabled, 1);
  EXPECT_FALSE(InputDevices.Ready);  // released for the main window to take
}

TEST_F(InputDialogTest, CloseBoxKeepsSkipLagButNotPadTypes) {
  MainLoop.SkipLagEnabled = 0;
  InputSettingsDialog d;
  d.Load();
  // The toggle writes to MainLoop straight away, so the close box has nothing to undo. The pad
  // type below is held in the dialog until OK and is lost with it.
  d.ToggleSkipLag();
  d.SixButtons[0] = 0;
  d.CloseRequest();
  EXPECT_EQ(MainLoop.SkipLagEnabled, 1);
  EXPECT_EQ(ControllerPortBlock.Port1.PadType, 1u);
  // MainLoop is shared by the whole process, so the flag is put back for later tests.
  MainLoop.SkipLagEnabled = 0;
}

TEST_F(InputDialogTest, HotkeyButtonsFollowTheSelection) {
  InputSettingsDialog d;
  d.Load();
  EXPECT_FALSE(d.ReassignEnabled());
  EXPECT_FALSE(d.EditEnabled());
  // Reassigning needs exactly one selected line, as it is off for none and for two; editing is
  // still on with two.
  d.Selected[0] = d.Selected[1] = true;
  EXPECT_FALSE(d.ReassignEnabled());
  EXPECT_TRUE(d.EditEnabled());
  d.HotkeyButton(kHotkeyDisable);
  // The binding is cleared at once, without OK, and the line falls back to the bare description
  // with no key after it.
  EXPECT_EQ(HotkeyBindingOf(0), (HotkeyBinding{0, 0, 0}));
  EXPECT_EQ(d.HotkeyLines[0], HotkeyTable[0].Description);
}

// The user presses Q (scan code 16) once the capture waits.
void PressQ(FakeInput& f) {
  // Equality sends the key at one pump count only, not again on each later pump.
  if (f.pumps == 3) f.Key(16, true);
}

TEST_F(InputDialogTest, PadKeyDialogCapturesAKey) {
  fake.onPump = PressQ;
  // False asks for the three-button dialog, which offers eight buttons.
  PadKeysDialog d(false, kPadP2);
  EXPECT_EQ(d.ButtonCount(), 8);
  d.Redefine(4);  // A
  EXPECT_EQ(d.Working[kKeyA], 16u);
  EXPECT_TRUE(d.Prompt.empty());
  // The capture goes into the dialog's Working copy; the shared table changes on OK.
  EXPECT_NE(PadKeyConfig[kPadP2][kKeyA], 16u);  // not before OK
  InputKeyCode mode = PadKeyConfig[kPadP2][kKeyMode];
  // Index 11 lies beyond the eight buttons, so the call must change nothing; the Mode key saved
  // above is compared after OK.
  d.Redefine(11);  // Mode is not on the three-button dialog
  d.Ok();
  EXPECT_EQ(PadKeyConfig[kPadP2][kKeyA], 16u);
  EXPECT_EQ(PadKeyConfig[kPadP2][kKeyMode], mode);
  EXPECT_NE(d.Describe(4).find("Current Key for A Button is:    "), std::string::npos);
}

// Written by the hook below, which captures nothing.
bool sixSeen;
TEST_F(InputDialogTest, RedefineUsesTheListsCurrentType) {
  DialogHost = [](DialogModel& m) {
    if (m.Kind() == DialogKind::kPadKeys) sixSeen = static_cast<PadKeysDialog&>(m).SixButton;
    m.CloseRequest();
  };
  // The stored type is three-button, so a true result can only come from the list's choice, which
  // has not been saved yet.
  ResetPorts(0, 0);
  InputSettingsDialog d;
  d.Load();
  d.SixButtons[0] = 1;
  sixSeen = false;
  d.RedefineKeys(0);
  EXPECT_TRUE(sixSeen);
  d.CloseRequest();
  // This fixture does not derive from DialogTest, whose TearDown clears the hook, so the test
  // clears it itself.
  DialogHost = nullptr;
}

}  // namespace
