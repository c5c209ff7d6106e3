// Shared helpers of the host tests: a platform that records what it is asked,
// a manual clock and frame functions that count their calls.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/system.h"
#include "host/main_loop.h"
#include "host/clock.h"
#include "host/host_platform.h"
#include "host/osd.h"
#include "host/pacing.h"
#include "core/controller.h"
#include "core/settings.h"
#include "cpu/hooks.h"
#include "host/capture.h"
#include "host/pads.h"
#include "host/redraw.h"
#include "lua/lua.h"
#include "rerecord/rerecord.h"
#include "tools/tools.h"
#include "video/vdp/color_tables.h"
#include "host/present.h"
#include "host/renderers.h"
#include "host/sound_output.h"
#include "host/update.h"
#include "sound/sound.h"
#include "video/vdp/vdp.h"

// DrawArea hands back the size SetClientSize last stored, so a resize is visible to the code under
// test. Only the latest Present is kept, with a count of them all.
struct FakePlatform : HostPlatform {
  int width = 640, height = 480;
  int presents = 0, clears = 0, videoInits = 0;
  bool videoOk = true;
  Rect lastSrc, lastDst;
  PresentImage lastImage;
  std::vector<std::string> boxes;
  int boxAnswer = kIdOk;
  bool cursorVisible = true;
  bool screenSaver = true;
  std::string title;
  // Failed attempts are counted too. The step text is written only on failure; on success it stays
  // as the caller passed it.
  bool VideoInit(bool, bool, int, int, std::string& step) override {
    ++videoInits;
    if (!videoOk) step = "Error with lpDD->SetDisplayMode !";
    return videoOk;
  }
  void VideoEnd() override {}
  bool VideoReady() override { return true; }
  void DrawArea(int& w, int& h) override { w = width; h = height; }
  void Present(const PresentImage& image, const Rect& src, const Rect& dst) override {
    ++presents;
    lastImage = image;
    lastSrc = src;
    lastDst = dst;
  }
  void ClearScreen() override { ++clears; }
  void WaitVerticalBlank() override {}
  void SetSwapInterval(int) override {}
  void SetTitle(const std::string& t) override { title = t; }
  void InvalidateWindow() override {}
  void SetCursorVisible(bool v) override { cursorVisible = v; }
  void SetClientSize(int w, int h) override { width = w; height = h; }
  void GetWindowPosition(int& x, int& y) override { x = y = 0; }
  void SetWindowPosition(int, int) override {}
  void SetScreenSaverEnabled(bool e) override { screenSaver = e; }
  bool ScreenSaverEnabled() override { return screenSaver; }
  // A question of Yes and No gets one of them: boxAnswer when it is one,
  // else No (a box's own loop may ask until it has one).
  int MessageBox(const std::string& text, const std::string&, int type) override {
    boxes.push_back(text);
    // The low four bits of the type select the button set. With the default answer kIdOk, a Yes/No
    // question returns kIdNo; kIdCancel is passed on for a question only when it also has a Cancel
    // button.
    const int buttons = type & 0xF;
    if ((buttons == kMbYesNo || buttons == kMbYesNoCancel) && boxAnswer != kIdYes && boxAnswer != kIdNo &&
        !(buttons == kMbYesNoCancel && boxAnswer == kIdCancel))
      return kIdNo;
    return boxAnswer;
  }
  void PumpEvents() override {}
};

// Frame functions that count what ran.
struct FrameCounts {
  int rendered = 0, skipped = 0;
  bool readsPads = true;  // clears ControllerPortBlock.LagFlag like a game reading its pads
};
inline FrameCounts gFrames;
// Clearing the lag flag makes the frame count as one in which the game read its pads. With
// readsPads false the flag is left alone, which lets a test produce lag frames.
inline int CountRendered() {
  ++gFrames.rendered;
  if (gFrames.readsPads) ControllerPortBlock.LagFlag = 0;
  return 0;
}
inline int CountSkipped() {
  ++gFrames.skipped;
  if (gFrames.readsPads) ControllerPortBlock.LagFlag = 0;
  return 0;
}

// Puts every host global the tests touch back to its start value and
// installs the fakes.
class HostTest : public ::testing::Test {
 protected:
  FakePlatform platform;
  ManualClock clock;
  FakeAudioRing ring;
  // Serves only as a non-null address for LoadedGame. It holds no real RomInfo, so a test that
  // reaches code reading the game's fields needs a proper one.
  unsigned char fakeGame[8] = {};
  void SetUp() override {
    // These globals point at members of the fixture, so they are set before the calls below that
    // may use the clock, the platform or the ring.
    SetClock(&clock);
    Platform = &platform;
    SoundDevice = &ring;
    SoundEnd();
    gFrames = FrameCounts{};
    FrameRender = CountRendered;
    FrameNoRender = CountSkipped;
    SystemFlags.LoadedGame = nullptr;
    FrameCount = LagCount = LagCountTotal = 0;
    SkipCounter = LatencyHoldCount = ForceRenderCount = 0;
    FrameSkip = -1;
    FastForwardActive = 0;
    NeverSkipFrame = 1;
    SlowMode = 0;
    SlowDownSpeed = 1;
    AllowIdle = 5;
    SeekTargetFrame = 0;
    EmulationPaused = 0;
    WindowActive = 1;
    SoundEnabled = 1;
    MasterVolume = 256;
    SoundSoftenFilter = 0;
    SystemFlags.Pal = 0;
    TickPacingState = TickPacing{};
    SoundBuildLineTable(false);
    Vdp.Lines_Visible = 224;
    Vdp.Set4 = 1;
    Vdp.Set2 = 0;
    ColorDepth32 = 1;
    ColorMode555 = 0;
    FullScreen = 0;
    RenderWindowed = 0;
    RenderFullscreen = 1;
    ProperAspectRatio = 1;
    Stretch = 0;
    MessageEnabledSaved();
  }
  void TearDown() override {
    // Sound ends while the ring is still installed. The pointers are then cleared because gtest
    // destroys the fixture, and the fakes with it, after each test.
    SoundEnd();
    Platform = nullptr;
    SoundDevice = nullptr;
    SetClock(nullptr);
    SystemFlags.LoadedGame = nullptr;
  }
  void LoadFakeGame() { SystemFlags.LoadedGame = reinterpret_cast<RomInfo*>(fakeGame); }
  // Relies on the ring installed by SetUp. A failed ASSERT returns from this helper only, and the
  // calling test carries on.
  void StartSound() {
    ASSERT_EQ(SoundInit(), 1);
    ASSERT_EQ(SoundPlay(), 1);
  }
  // Writes fixed start values rather than restoring earlier ones. Replacing the whole OsdMessage
  // record drops any message left by a previous test.
  static void MessageEnabledSaved() {
    MessageEnabled = 1;
    MessageStyle = 0;
    FpsEnabled = 0;
    OsdMessage = OsdMessageRecord{};
    FrameCounterEnabled = LagCounterEnabled = ShowInputEnabled = 1;
    FrameCounterPosition = 5392;
  }
};
