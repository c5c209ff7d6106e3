// On-screen text: the message's lifetime and cut rule, the counters, the
// recording mark, the frame rate and the blend functions.
#include <string>
#include <vector>

#include "core/controller.h"
#include "host/shell_links.h"
#include "tests/host/host_fixture.h"

namespace {

class OsdTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    std::fill(std::begin(FrameBuffer32), std::end(FrameBuffer32), 0u);
    std::fill(std::begin(FrameBuffer16), std::end(FrameBuffer16), 0);
    FrameCounterEnabled = LagCounterEnabled = ShowInputEnabled = 0;
  }
  static uint32_t Px(int x, int y) { return FrameBuffer32[y * 336 + 8 + x]; }
  static int LitIn(int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += Px(x, y) != 0;
    return n;
  }
};

TEST_F(OsdTest, MessageLastsFourSecondsAndALaterOneRestartsTheTime) {
  clock.Now = 1000;
  ShowMessage("first");
  EXPECT_EQ(OsdCurrentMessage(), "first");
  clock.Now = 3000;
  ShowMessage("second");
  clock.Now = 6999;
  OsdDrawOverlays();
  EXPECT_EQ(OsdCurrentMessage(), "second");
  EXPECT_GT(LitIn(8, 205, 60, 220), 0);
  clock.Now = 7000;
  OsdDrawOverlays();
  EXPECT_EQ(OsdCurrentMessage(), "");
}

TEST_F(OsdTest, MessageOffStoresNothing) {
  MessageEnabled = 0;
  ShowMessage("hidden");
  OsdSetMessageTimed("hidden too", 100);
  EXPECT_EQ(OsdCurrentMessage(), "");
}

TEST_F(OsdTest, ShowMessagePresentsAtOnceAndClearsTheFirstFrame) {
  DdrawInit();
  int before = platform.presents;
  FrameBuffer32[1000] = 0xFFFFFFFF;
  ShowMessage("   Kivo Initialized");
  EXPECT_EQ(platform.presents, before + 1);
  EXPECT_EQ(FrameBuffer32[1000], 0u);
  EXPECT_EQ(OsdCurrentMessage(), "   Kivo Initialized");
}

TEST_F(OsdTest, LongTextIsCutAndEndsInDots) {
  struct { size_t length; int x, style; size_t kept; } rows[] = {
      {90, 10, 0, 77},                // 10 + 360 - 320 = 50: 13 dropped
      {70, 10, 0, 70 - 0},            // 10 + 280 < 320: whole
      {78, 10, 0, 77},                // ends exactly at 322
      {40, 10, kStyleDouble, 38},     // doubled: 10 + 320 - 320 = 10, 10/8 + 1 = 2 dropped
  };
  for (const auto& r : rows) {
    std::string text(r.length, 'x');
    DrawOsdText(text, r.x, 0, r.style);
    EXPECT_EQ(text.size(), r.kept) << r.length;
    if (r.kept < r.length) {
      EXPECT_EQ(text.substr(text.size() - 2), "..");
    }
  }
}

// A message longer than a line goes on in lines above the last one, broken
// between words, so that its end (where a message names the setting to
// change) shows.
TEST_F(OsdTest, ALongMessageIsWrappedSoItsEndShows) {
  const std::string cd =
      "cannot open the game \"/home/user/games/a rather long folder name/disc.cue\": no CD BIOS file is set "
      "for this disc's region (\"USA CD Bios\" in Options -> Bios/Misc Files...)";
  struct {
    std::string text;
    int style;
    size_t maxLines;
    std::vector<std::string> lines;
  } rows[] = {
      {"short", 0, 10, {"short"}},
      {"two\nlines", 0, 10, {"two", "lines"}},
      {cd, 0, 10,
       {"cannot open the game \"/home/user/games/a rather long folder name/disc.cue\":",
        "no CD BIOS file is set for this disc's region (\"USA CD Bios\" in Options ->",
        "Bios/Misc Files...)"}},
      {std::string(100, 'x'), 0, 10, {std::string(77, 'x'), std::string(23, 'x')}},  // no space: split
      {std::string(50, 'x'), kStyleDouble, 5, {std::string(38, 'x'), std::string(12, 'x')}},
      {"a\nb\nc\nd", 0, 3, {"a", "b", "c.."}},  // too many lines: the last one says so
  };
  for (const auto& r : rows) {
    const auto lines = OsdMessageLines(r.text, 10, r.style, r.maxLines);
    EXPECT_EQ(lines, r.lines) << r.text;
    for (std::string line : lines) {
      const size_t before = line.size();
      DrawOsdText(line, 10, 0, r.style);
      EXPECT_EQ(line.size(), before) << "a line was cut: " << line;
    }
  }
  // Drawn: the lines above the last one light the rows above it.
  ShowMessage("one line");
  OsdDrawOverlays();
  EXPECT_EQ(LitIn(0, 190, 320, 208), 0);
  EXPECT_GT(LitIn(0, 209, 320, 218), 0);
  std::fill(std::begin(FrameBuffer32), std::end(FrameBuffer32), 0u);
  ShowMessage(cd);
  OsdDrawOverlays();
  EXPECT_GT(LitIn(0, 192, 320, 199), 0);
  EXPECT_GT(LitIn(0, 201, 320, 208), 0);
  EXPECT_GT(LitIn(0, 209, 320, 218), 0);
}

TEST_F(OsdTest, TextColoursAndTransparency) {
  std::string text = "|";  // a vertical bar in the glyph's second column
  DrawOsdText(text, 0, 0, 3 << kStyleColorShift);  // red
  // The brightest shade (9) of red: entry 12, 0x80 + 8 * 12.
  EXPECT_EQ(Px(1, 0), 0xFFE00000u);
  EXPECT_EQ(Px(0, 0), 0u);
  std::fill(std::begin(FrameBuffer32), std::end(FrameBuffer32), 0xFF202020u);
  text = "|";
  DrawOsdText(text, 0, 0, kStyleTransparent);
  EXPECT_EQ(Px(1, 0), ((0xFFE0E0E0u & 0xFEFEFEFEu) >> 1) + ((0xFF202020u & 0xFEFEFEFEu) >> 1));
}

TEST_F(OsdTest, CounterTexts) {
  EXPECT_EQ(OsdCounterText(3725, true, false), "1:02:05");
  EXPECT_EQ(OsdCounterText(3725, true, true), "1:14:25");
  EXPECT_EQ(OsdCounterText(3725, false, false), "3725");
}

TEST_F(OsdTest, CounterAtARightPresetMovesLeftForLongTexts) {
  FrameCounterEnabled = 1;
  FrameCounterPosition = 5650;  // line 16, column 274 of the buffer
  auto firstLitColumn = [] {
    for (int x = 0; x < 336; ++x)
      for (int y = 16; y < 23; ++y)
        if (FrameBuffer32[y * 336 + x] == 0xFFFFFFFFu || FrameBuffer32[y * 336 + x] == 0xFFFF0000u) return x;
    return -1;
  };
  struct { uint32_t frame; int column; } rows[] = {
      {12345678, 274},    // 8 characters: at the position
      {123456789, 268},   // 9: 6 pixels left
      {1234567890, 262},  // 10: 12 left
  };
  ControllerPortBlock.LagFlag = 0;
  for (const auto& r : rows) {
    std::fill(std::begin(FrameBuffer32), std::end(FrameBuffer32), 0u);
    FrameCount = r.frame;
    OsdDrawOverlays();
    // The cell starts at the position; the first glyph pixel of '1' is one
    // column in.
    EXPECT_EQ(firstLitColumn(), r.column + 1) << r.frame;
  }
}

TEST_F(OsdTest, CounterIsRedOnALagFrame) {
  FrameCounterEnabled = 1;
  FrameCount = 8;
  ControllerPortBlock.LagFlag = 1;
  OsdDrawOverlays();
  int red = 0, white = 0;
  for (int y = 16; y < 23; ++y)
    for (int x = 16; x < 22; ++x) {
      red += FrameBuffer32[y * 336 + x] == 0xFFFF0000u;
      white += FrameBuffer32[y * 336 + x] == 0xFFFFFFFFu;
    }
  EXPECT_GT(red, 0);
  EXPECT_EQ(white, 0);
  ControllerPortBlock.LagFlag = 0;
}

// The counter's 7 x 6 cells per character are cut at the buffer's ends:
// exactly the cells that fall inside are written, whatever the position.
TEST_F(OsdTest, CounterIsCutAtTheEndsOfTheFrameBuffer) {
  FrameCounterEnabled = 1;
  LagCounterEnabled = ShowInputEnabled = 0;
  FrameCounterFrames = 1;
  FrameCount = 1234567;  // seven characters
  const long pixels = static_cast<long>(std::size(FrameBuffer32));
  const uint32_t sentinel = 0x12345678u;
  for (long position : {0L, -5000L, -336L * 3, 80000L, 336L * 240 - 1, 2147483000L}) {
    std::fill(std::begin(FrameBuffer32), std::end(FrameBuffer32), sentinel);
    FrameCounterPosition = static_cast<int>(position);
    OsdDrawOverlays();
    long expected = 0, outsideCells = 0;
    std::vector<bool> cell(pixels, false);
    for (long y = 0; y < 7; ++y)
      for (long x = 0; x < 7 * 6; ++x) {
        long i = position + y * 336 + x;
        if (i >= 0 && i < pixels) cell[i] = true, ++expected;
      }
    long written = 0;
    for (long i = 0; i < pixels; ++i) {
      bool changed = FrameBuffer32[i] != sentinel;
      written += changed;
      outsideCells += changed && !cell[i];
    }
    EXPECT_EQ(written, expected) << "position " << position;
    EXPECT_EQ(outsideCells, 0) << "position " << position;
  }
}

TEST_F(OsdTest, RecordingMarkBlinksEvery32Presentations) {
  // The overlay asks the layer above for the movie's status.
  const auto status = ShellLinks.MovieStatus;
  ShellLinks.MovieStatus = [] { return int{kMovieRecording}; };
  int drawn = 0;
  for (int i = 0; i < 64; ++i) {
    FrameBuffer32[70869 + 3] = 0;
    OsdDrawOverlays();
    drawn += FrameBuffer32[70869 + 3] == 0xFFFE0000u;
  }
  EXPECT_EQ(drawn, 32);
  EXPECT_EQ(FrameBuffer16[70869 + 3 * 336 + 8], 0x9000);  // dark rim
  ShellLinks.MovieStatus = status;
}

TEST_F(OsdTest, FrameRateFromThePerformanceCounter) {
  FpsEnabled = 1;
  OsdResetFrameRate();
  clock.Frequency = 1000000;
  OsdDrawOverlays();  // first call: frequency only
  EXPECT_EQ(OsdFrameRateText, "");
  for (int i = 0; i < 16; ++i) {
    clock.Counter += 1000000 / 60;
    OsdDrawOverlays();
  }
  EXPECT_EQ(OsdFrameRateText, "60.0");
  for (int i = 0; i < 16; ++i) OsdDrawOverlays();
  EXPECT_EQ(OsdFrameRateText, "too much...");
}

TEST(Blend, WeightsAndChannels) {
  EXPECT_EQ(BlendPixel32(0x00000000, 0xFFFFFFFF, 128), 0x7F7F7F7Fu);
  EXPECT_EQ(BlendPixel32(0x12345678, 0xFFFFFFFF, 0), 0x12345678u);
  EXPECT_EQ(BlendPixel32(0x12345678, 0xFFFFFFFF, 256), 0xFFFFFFFFu);
  EXPECT_EQ(BlendPixel16(0x1234, 0xFFFF, 0), 0x1234);
  EXPECT_EQ(BlendPixel16(0x0000, 0xFFFF, 256), 0xFFFF);
  EXPECT_EQ(BlendPixel16(0x0000, 0xF800, 128), 0x7800);  // within the red field
}

}  // namespace

namespace {

TEST_F(OsdTest, InputDisplayShowsPressedButtonsInThePadsColours) {
  ShowInputEnabled = 1;
  FrameCounterPosition = 5392;
  ControllerPortBlock.Port1.A = 0;  // pressed
  ControllerPortBlock.Port1.Up = 1;
  ControllerPortBlock.Port1.PadType = 0;
  OsdDrawOverlays();
  // The cells sit 7 lines above the counter: cell 4 (A) in pad 1's colour.
  bool aShown = false, upShown = false;
  long base = 5392 - 2352;
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 4; ++x) {
      aShown |= FrameBuffer32[base + y * 336 + 16 + x] == 0xFF007FFFu;
      upShown |= FrameBuffer32[base + y * 336 + x] != 0xFF000000u;
    }
  EXPECT_TRUE(aShown);
  EXPECT_FALSE(upShown);
  ControllerPortBlock.Port1.A = 1;
}

}  // namespace
