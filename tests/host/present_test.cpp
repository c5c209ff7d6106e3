// Presentation: the destination rectangles, the mode word, renderer
// selection through screen-mode switches, the pause tint and depth changes.
#include "tests/host/host_fixture.h"

namespace {

// Adds no set-up to HostTest, unlike the pacing fixture, so a test that needs the display or a
// game must call DdrawInit or LoadFakeGame itself.
class PresentTest : public HostTest {};

// The scale is the smaller of w/320 and h/240, and the rest is split into margins. For 640x400,
// 400/240 gives 1.67, so 320x224 becomes 533x373 at offsets 53 and 13. With aspect 0 a 256-wide
// picture keeps its narrower shape: 512 pixels, 64 in from each side. Stretch ignores all this and
// fills the window.
TEST_F(PresentTest, DestinationRectangles) {
  struct Row {
    int w, h, lines, width320, aspect, stretch, renderer;
    Rect dst, src;
  } rows[] = {
      {640, 480, 224, 0, 1, 0, 0, {0, 16, 640, 464}, {8, 0, 264, 224}},
      {640, 480, 224, 0, 0, 0, 0, {64, 16, 576, 464}, {8, 0, 264, 224}},
      {640, 400, 224, 1, 1, 0, 0, {53, 13, 586, 386}, {8, 0, 328, 224}},
      {320, 240, 224, 1, 1, 0, 0, {0, 8, 320, 232}, {8, 0, 328, 224}},
      {960, 720, 240, 1, 1, 0, 0, {0, 0, 960, 720}, {8, 0, 328, 240}},
      {700, 480, 224, 1, 1, 1, 0, {0, 0, 700, 480}, {8, 0, 328, 224}},
      {640, 480, 224, 1, 1, 0, 5, {0, 16, 640, 464}, {16, 0, 656, 448}},
  };
  LoadFakeGame();
  // At frame 0 the picture counts as 320 wide whatever Set4 says, so the 256-wide rows need a
  // later frame.
  FrameCount = 1;
  for (const Row& r : rows) {
    Vdp.Lines_Visible = static_cast<uint32_t>(r.lines);
    Vdp.Set4 = static_cast<uint32_t>(r.width320);
    ProperAspectRatio = r.aspect;
    Stretch = r.stretch;
    RenderWindowed = r.renderer;
    Rect dst, src;
    DdrawComputeRects(r.w, r.h, dst, src);
    EXPECT_EQ(dst, r.dst) << r.w << "x" << r.h;
    EXPECT_EQ(src, r.src) << r.w << "x" << r.h;
  }
}

// Set4 at 0 asks for 256 columns, but this counts just when a game is loaded and a frame has run.
// The three checks lift one condition at a time.
TEST_F(PresentTest, TheFirstFrameAndTheIdleScreenAre320Wide) {
  Vdp.Set4 = 0;  // H32
  EXPECT_EQ(PictureWidth(), 320);  // no game
  LoadFakeGame();
  FrameCount = 0;
  EXPECT_EQ(PictureWidth(), 320);
  FrameCount = 1;
  EXPECT_EQ(PictureWidth(), 256);
}

TEST_F(PresentTest, PresentHandsTheDoubledPictureForRenderersAboveOne) {
  ASSERT_EQ(DdrawInit(), 1);
  ApplyScreenMode(false, 0, 3);
  EXPECT_EQ(RenderWindowed, 3);
  // Restarted so that presentations made during the set-up or the switch are not counted with
  // PresentFrame's own.
  platform.presents = 0;
  PresentFrame();
  ASSERT_EQ(platform.presents, 1);
  EXPECT_EQ(platform.lastImage.Width, 672);
  EXPECT_EQ(platform.lastImage.Depth, 32);
  EXPECT_EQ(platform.lastSrc, (Rect{16, 0, 656, 448}));
  // A switch between renderers above 1 keeps the display; to 0 re-creates it.
  int inits = platform.videoInits;
  ApplyScreenMode(false, 0, 5);
  EXPECT_EQ(platform.videoInits, inits);
  ApplyScreenMode(false, 0, 0);
  EXPECT_EQ(platform.videoInits, inits + 1);
  EXPECT_EQ(platform.lastImage.Width, 336);
}

// The request is for 10 but 11 is stored, so the renderer in use has to be read back from
// RenderWindowed, not taken from the argument.
TEST_F(PresentTest, TwoXSaiWith32BitOutputSelectsEpxPlus) {
  DdrawInit();
  ApplyScreenMode(false, 0, 3);
  ApplyScreenMode(false, 0, 10);
  EXPECT_EQ(RenderWindowed, 11);
  EXPECT_EQ(OsdCurrentMessage(), "Render selected : EPX+");
}

TEST_F(PresentTest, FullScreenWithAModeChangeIs16Bit) {
  DdrawInit();
  FullScreenNoResChange = 0;
  ASSERT_EQ(ApplyScreenMode(false, 1, 1), 1);
  EXPECT_EQ(FullScreen, 1);
  EXPECT_EQ(ColorDepth32, 0);
  EXPECT_FALSE(platform.cursorVisible);
  EXPECT_GE(FullScreenXResolution, 640);  // raised for a doubling renderer
  ASSERT_EQ(ApplyScreenMode(false, 0, -1), 1);
  EXPECT_EQ(ColorDepth32, 1);
  EXPECT_TRUE(platform.cursorVisible);
  FullScreenNoResChange = 1;
  ApplyScreenMode(false, 1, 1);
  EXPECT_EQ(ColorDepth32, 1);  // the desktop's depth
  ApplyScreenMode(false, 0, -1);
  FullScreenNoResChange = 0;
}

// Going to 565 drops the low 3, 2 and 3 bits: 0xFF, 0x80, 0x40 become 31, 32, 8. Going back shifts
// zeros in, so full white returns as F8 FC F8, while 0x80 and 0x40 survive exactly.
TEST_F(PresentTest, DepthConversionKeepsTheTopBitsOfEachChannel) {
  FrameBuffer32[500] = 0xFFFF8040;
  ConvertFrameBufferDepth(false);
  EXPECT_EQ(FrameBuffer16[500], (31u << 11) | (32u << 5) | 8u);
  // Written after the first conversion, which would otherwise overwrite it from the 32-bit buffer.
  FrameBuffer16[501] = 0xFFFF;
  ConvertFrameBufferDepth(true);
  EXPECT_EQ(FrameBuffer32[501], 0xFFF8FCF8u);
  EXPECT_EQ(FrameBuffer32[500], 0xFFF88040u);
}

TEST_F(PresentTest, AFailedFullScreenSwitchFallsBackToWindowed) {
  DdrawInit();
  platform.videoOk = false;
  int inits = platform.videoInits;
  EXPECT_EQ(ApplyScreenMode(false, 1, 1), 0);
  EXPECT_EQ(platform.videoInits, inits + 2);  // two attempts
  EXPECT_EQ(FullScreen, 0);
  ASSERT_FALSE(platform.boxes.empty());
  EXPECT_EQ(platform.boxes[0], "Error with lpDD->SetDisplayMode !");
  platform.videoOk = true;
}

TEST_F(PresentTest, ModeWordClearsOnAPictureChange) {
  DdrawInit();
  LoadFakeGame();
  FrameCount = 1;
  PresentFrame();
  // Read after one presentation, since the first may itself clear while taking on the mode.
  int clears = platform.clears;
  PresentFrame();
  EXPECT_EQ(platform.clears, clears);  // same mode
  Vdp.Set4 = 0;                        // H32 now
  PresentFrame();
  EXPECT_EQ(platform.clears, clears + 1);
  EXPECT_EQ(PresentModeWord & 0xFF, 8u | 32u);
}

// The channel average goes to red and green, and twice the average to blue: 0x60 gives 60 60 C0.
// In 565 the average 10 is shifted by 6, not 5, because green has one more bit.
TEST_F(PresentTest, PauseTint) {
  DisableBlueScreen = 0;
  FrameBuffer32[0] = 0xFF306090;  // (0x30 + 0x60 + 0x90) / 3 = 0x60
  FrameBuffer16[0] = 0xF800;      // 565 red: (0 + 0 + 31) / 3 = 10
  FrameTintPaused();
  EXPECT_EQ(FrameBuffer32[0], 0xFF6060C0u);
  EXPECT_EQ(FrameBuffer16[0], (10u << 11) | (10u << 6) | 20u);
  DisableBlueScreen = 1;
  FrameBuffer32[0] = 0xFF306090;
  FrameTintPaused();
  EXPECT_EQ(FrameBuffer32[0], 0xFF306090u);
}

TEST_F(PresentTest, IdleEffectWithNoColourBlanksAndIsDeterministic) {
  DdrawInit();
  for (auto& p : FrameBuffer32) p = 0xFF808080u;
  FreeModeColor = 0;
  IdleEffectScreen();
  EXPECT_EQ(FrameBuffer32[336 * 100], 0xFF000000u);
  FreeModeColor = 7;
  for (auto& p : FrameBuffer32) p = 0xFF808080u;
  IdleEffectSeed(42);
  IdleEffectScreen();
  uint32_t a = FrameBuffer32[336 * 100 + 50];
  // The effect works on the buffer in place, so a repeatable result needs the same starting
  // picture as well as the same seed.
  for (auto& p : FrameBuffer32) p = 0xFF808080u;
  IdleEffectSeed(42);
  IdleEffectScreen();
  EXPECT_EQ(FrameBuffer32[336 * 100 + 50], a);
  uint32_t red = a >> 16 & 0xFF;
  EXPECT_TRUE(red == 0x7F || red == 0x81) << std::hex << a;  // one step off the average
}

TEST_F(PresentTest, IntroScreenDrawsThePicture) {
  DdrawInit();
  std::fill(std::begin(FrameBuffer32), std::end(FrameBuffer32), 0u);
  for (int i = 0; i < 30; ++i) IdleIntroScreen();  // phase near a half turn: wide picture
  int lit = 0;
  for (int x = 0; x < 320; ++x) lit += FrameBuffer32[120 * 336 + 8 + x] != 0;
  EXPECT_GT(lit, 10);
}

}  // namespace

namespace {

// Leaving full screen gives the window the client size of its scale factor
// again, whatever size the display left it at; entering does not touch it.
TEST_F(PresentTest, LeavingFullScreenRestoresTheScaledWindowSize) {
  DdrawInit();
  ScreenScaleFactor = 2;
  int w = 0, h = 0;
  ScaledClientSize(2, w, h);
  platform.width = w;
  platform.height = h;
  ASSERT_EQ(ApplyScreenMode(false, 1, -1), 1);
  EXPECT_EQ(FullScreen, 1);
  // Without a size different from the scaled one, the checks below would pass even if nothing were
  // restored.
  platform.width = 1024;  // the screen's size, kept by the display
  platform.height = 768;
  ASSERT_EQ(ApplyScreenMode(false, 0, -1), 1);
  EXPECT_EQ(FullScreen, 0);
  EXPECT_EQ(platform.width, w);
  EXPECT_EQ(platform.height, h);
  EXPECT_EQ(ScreenScaleFactor, 2.0f);
  // A windowed renderer change leaves the size alone.
  platform.width = 700;
  // The size is restored on leaving full screen, not on every call, so an odd width survives a
  // switch that starts and ends windowed.
  ASSERT_EQ(ApplyScreenMode(false, 0, 1), 1);
  EXPECT_EQ(platform.width, 700);
}

}  // namespace
