// What the actions share: the check that keeps a translated format from
// reading the wrong arguments, the refusal of machine commands inside a
// frame, the menu bar's minimum window width.
#include "host/hotkeys.h"
#include "tests/actions/actions_fixture.h"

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
  InFrame = 1;
  for (int id : std::initializer_list<int>{
           ID_HARD_RESET, ID_RESET_MAIN_68K, ID_RESET_Z80, ID_COUNTRY_AUTO + 3, ID_CLOSE_ROM,
           ID_OPEN_ROM, ID_RATE_22050, ID_STEREO, ID_SOFTEN_FILTER, ID_YM2612_HIGH_QUALITY}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(Run(id), "");
    EXPECT_EQ(FrameCount, 33u);
    EXPECT_NE(LoadedGame, nullptr);
  }
  EXPECT_EQ(Country, -1);
  EXPECT_EQ(SoundRate, 44100);
  EXPECT_TRUE(SoundStereo);
  EXPECT_EQ(SoundSoftenFilter, 0);
  EXPECT_FALSE(Ym2612Improvement);
  InFrame = 0;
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
