// The real program in a virtual display: the picture at the destination
// rectangle for the default window and two window sizes, with the built-in
// test picture and with a homebrew ROM; the idle screen; the played sound
// stream; message boxes; full screen; clean shut-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "program_run.h"
#include "support/case_name.h"
#include "support/data.h"

namespace {

struct Rect {
  int left, top, right, bottom;
};

// The destination of a 320-wide (aspect kept) picture of `lines` lines in a
// width x height area, as the presentation rules give it.
Rect Destination(int width, int height, int lines) {
  float s = std::min(static_cast<float>(width) / 320.0f, static_cast<float>(height) / 240.0f);
  float w = s * 320.0f, h = s * static_cast<float>(lines);
  Rect r;
  r.left = static_cast<int>((static_cast<float>(width) - w) * 0.5f);
  r.right = static_cast<int>(w + static_cast<float>(r.left));
  r.top = static_cast<int>((static_cast<float>(height) - h) * 0.5f);
  r.bottom = r.top + static_cast<int>(h);
  return r;
}

std::string RectText(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

bool Near(uint32_t a, uint32_t b, int tolerance = 8) {
  for (int s = 0; s < 24; s += 8)
    if (std::abs(static_cast<int>(a >> s & 0xFF) - static_cast<int>(b >> s & 0xFF)) > tolerance) return false;
  return true;
}

int NonBlackOutside(const Image& img, const Rect& r) {
  int n = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      if (!inside && img.At(x, y) != 0) ++n;
    }
  return n;
}

int NonBlackIn(const Image& img, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += img.At(x, y) != 0;
  return n;
}

const unsigned kBars[8] = {0xC0C0C0, 0xC0C000, 0x00C0C0, 0x00C000, 0xC000C0, 0xC00000, 0x0000C0, 0x202020};

struct SizeCase {
  int scale;  // 0: the default window
  int width, height;
};
const SizeCase kSizes[] = {{0, 640, 480}, {3, 960, 720}, {4, 1280, 960}};

std::vector<std::string> SizeArgs(const SizeCase& c) {
  if (c.scale == 0) return {};
  return {"--test-scale", std::to_string(c.scale)};
}

TEST(Window, TestPictureAtTheDestinationRectangle) {
  REQUIRE_PROGRAM();
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale);
    std::string png = TempPath("picture" + std::to_string(c.scale) + ".png");
    std::vector<std::string> args = {"--test-picture", "--test-no-sound", "--test-frames", "30", "--test-capture", png};
    for (auto& a : SizeArgs(c)) args.push_back(a);
    ProgramRun run = RunProgram(args);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.Value("client"), std::to_string(c.width) + "x" + std::to_string(c.height));
    Rect dst = Destination(c.width, c.height, 224);
    EXPECT_EQ(run.Value("dst"), RectText(dst));
    Image img;
    ASSERT_TRUE(img.Load(png));
    ASSERT_EQ(img.width, c.width);
    ASSERT_EQ(img.height, c.height);
    float s = static_cast<float>(dst.right - dst.left) / 320.0f;
    // The white border lies exactly on the rectangle's edges, black outside.
    EXPECT_EQ(img.At(dst.left, dst.top), 0xFFFFFFu);
    EXPECT_EQ(img.At(dst.right - 1, dst.bottom - 1), 0xFFFFFFu);
    EXPECT_EQ(img.At(dst.right - 1, dst.top), 0xFFFFFFu);
    EXPECT_EQ(img.At(dst.left, dst.bottom - 1), 0xFFFFFFu);
    EXPECT_EQ(NonBlackOutside(img, {dst.left, dst.top, dst.right, dst.bottom}), 0);
    // Each bar where the picture puts it.
    int y = dst.top + static_cast<int>(112 * s);
    for (int i = 0; i < 8; ++i) {
      int x = dst.left + static_cast<int>((40 * i + 20) * s);
      EXPECT_EQ(img.At(x, y), kBars[i]) << "bar " << i;
    }
  }
}

TEST(Window, DoublingRendererDrawsItsScanlines) {
  REQUIRE_PROGRAM();
  std::string png = TempPath("scanline.png");
  ProgramRun run = RunProgram({"--test-picture", "--test-no-sound", "--test-renderer", "5", "--test-frames", "20",
                               "--test-capture", png});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.Number("renderer"), 5);
  Image img;
  ASSERT_TRUE(img.Load(png));
  // 640 x 480: the doubled picture maps one to one; odd lines at half.
  EXPECT_EQ(img.At(60, 16 + 200), 0xC0C0C0u);
  EXPECT_EQ(img.At(60, 16 + 201), 0x606060u);
  EXPECT_EQ(img.At(260, 16 + 200), 0x00C000u);
  EXPECT_EQ(img.At(260, 16 + 201), 0x006000u);
}

std::filesystem::path FirstRom() {
  auto roms = kivo_test::DataFiles("roms", {".bin", ".md", ".gen", ".smd"});
  return roms.empty() ? std::filesystem::path() : roms.front();
}

// The game's picture: whatever the emulated machine shows, presented inside
// the destination rectangle with the frame counter at its place.
TEST(Window, GameAtTheDestinationRectangle) {
  REQUIRE_PROGRAM();
  KIVO_REQUIRE_DATA("roms");
  auto rom = FirstRom();
  if (rom.empty()) GTEST_SKIP() << "no ROM in the data folder";
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale);
    std::string png = TempPath("game" + std::to_string(c.scale) + ".png");
    std::string frame = TempPath("frame" + std::to_string(c.scale) + ".png");
    std::vector<std::string> args = {rom.string(), "--test-no-sound", "--test-frames", "120", "--test-capture", png,
                                     "--test-frame-dump", frame};
    for (auto& a : SizeArgs(c)) args.push_back(a);
    ProgramRun run = RunProgram(args);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.Number("frames"), 120);
    EXPECT_EQ(run.Value("title").rfind("Kivo Quenrath mod - ", 0), 0u);
    EXPECT_EQ(run.Value("title").find("Idle"), std::string::npos) << run.Value("title");
    Rect d224 = Destination(c.width, c.height, 224), d240 = Destination(c.width, c.height, 240);
    std::string dstText = run.Value("dst");
    ASSERT_TRUE(dstText == RectText(d224) || dstText == RectText(d240)) << dstText;
    Rect dst = dstText == RectText(d224) ? d224 : d240;
    Image img;
    ASSERT_TRUE(img.Load(png));
    EXPECT_EQ(NonBlackOutside(img, dst), 0);
    // The frame counter: picture column 8, lines 16-22.
    float s = static_cast<float>(dst.right - dst.left) / 320.0f;
    int x0 = dst.left + static_cast<int>(8 * s), y0 = dst.top + static_cast<int>(16 * s);
    EXPECT_GT(NonBlackIn(img, x0, y0, x0 + static_cast<int>(12 * s), y0 + static_cast<int>(7 * s)), 0);
    // Every window pixel of the rectangle is the frame-buffer pixel that the
    // source rectangle maps to it (nearest sampling; pixels on the edge of
    // two source pixels are left out).
    Image fb;
    ASSERT_TRUE(fb.Load(frame));
    Rect src{};
    ASSERT_EQ(std::sscanf(run.Value("src").c_str(), "%d,%d,%d,%d", &src.left, &src.top, &src.right, &src.bottom), 4);
    double sx = static_cast<double>(src.right - src.left) / (dst.right - dst.left);
    double sy = static_cast<double>(src.bottom - src.top) / (dst.bottom - dst.top);
    int compared = 0, differ = 0;
    for (int y = dst.top; y < dst.bottom; y += 3)
      for (int x = dst.left; x < dst.right; x += 3) {
        double u = (x + 0.5 - dst.left) * sx, v = (y + 0.5 - dst.top) * sy;
        if (u - std::floor(u) < 0.05 || u - std::floor(u) > 0.95 || v - std::floor(v) < 0.05 || v - std::floor(v) > 0.95)
          continue;
        ++compared;
        differ += img.At(x, y) != fb.At(src.left + static_cast<int>(u), src.top + static_cast<int>(v));
      }
    EXPECT_GT(compared, 1000);
    EXPECT_EQ(differ, 0) << "of " << compared;
  }
}

// Each game of the data folder, a case of its own: a clean run, nothing
// drawn outside the destination rectangle, and when the machine's frame
// buffer holds a picture at frame 240 (below the counters and the input
// display), the window shows one there too.
class EveryRomInTheWindow : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(EveryRomInTheWindow, PresentsInsideTheDestination) {
  REQUIRE_PROGRAM();
  KIVO_REQUIRE_DATA("roms");
  const std::filesystem::path rom = GetParam();
  if (rom.empty()) GTEST_SKIP() << "no ROM in the data folder";
  std::string png = TempPath("rom.png"), frame = TempPath("rom-frame.png");
  ProgramRun run = RunProgram(
      {rom.string(), "--test-no-sound", "--test-frames", "240", "--test-capture", png, "--test-frame-dump", frame});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.Number("frames"), 240);
  Rect d224 = Destination(640, 480, 224), d240 = Destination(640, 480, 240);
  Rect dst = run.Value("dst") == RectText(d240) ? d240 : d224;
  EXPECT_EQ(run.Value("dst"), RectText(dst));
  Image img;
  ASSERT_TRUE(img.Load(png));
  EXPECT_EQ(NonBlackOutside(img, dst), 0);
  // The frame buffer below line 40, and the window below its 80th row.
  Image fb;
  ASSERT_TRUE(fb.Load(frame)) << "no frame dump (depth " << run.Value("depth") << ")";
  Rect src{};
  ASSERT_EQ(std::sscanf(run.Value("src").c_str(), "%d,%d,%d,%d", &src.left, &src.top, &src.right, &src.bottom), 4);
  const int drawn = NonBlackIn(fb, src.left, src.top + 40, src.right, src.bottom);
  const int shown = NonBlackIn(img, dst.left, dst.top + 80, dst.right, dst.bottom);
  if (drawn > 500) {
    EXPECT_GT(shown, drawn) << "the machine drew " << drawn << " pixels, shown 2x2 each";
  }
}

INSTANTIATE_TEST_SUITE_P(DataFolder, EveryRomInTheWindow,
                         ::testing::ValuesIn(kivo_test::DataCases("roms", {".bin", ".md", ".gen", ".smd"})),
                         kivo_test::CaseNameBy<std::filesystem::path>(kivo_test::DataCaseName));

TEST(Window, IdleScreenWithoutARom) {
  REQUIRE_PROGRAM();
  std::string png = TempPath("idle.png");
  ProgramRun run = RunProgram({"--test-no-sound", "--test-frames", "15", "--test-capture", png});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.Value("title"), "Kivo Quenrath mod - Idle");
  EXPECT_EQ(run.Number("frames"), 0);
  Image img;
  ASSERT_TRUE(img.Load(png));
  // "   Kivo Initialized" at picture (10, 210), doubled in the 640 x 480 window.
  EXPECT_GT(NonBlackIn(img, 20, 16 + 418, 200, 16 + 436), 40);
  EXPECT_EQ(NonBlackIn(img, 0, 100, 640, 16 + 400), 0);  // nothing else below the counters on intro style 0

  std::string intro = TempPath("intro.png");
  run = RunProgram({"--test-no-sound", "--test-intro", "1", "--test-frames", "40", "--test-capture", intro});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(img.Load(intro));
  EXPECT_GT(NonBlackIn(img, 0, 100, 640, 380), 1000);  // the intro picture
}

TEST(Window, DiskAudioHoldsTheFramesPaced) {
  REQUIRE_PROGRAM();
  struct Source {
    std::string name;
    std::vector<std::string> args;
  };
  std::vector<Source> sources = {{"test picture", {"--test-picture"}}};
  auto rom = FirstRom();
  if (!rom.empty()) sources.push_back({"game", {rom.string()}});
  for (const Source& src : sources) {
    SCOPED_TRACE(src.name);
    std::string raw = TempPath("sound.raw");
    std::vector<std::string> args = src.args;
    for (const char* a : {"--test-frames", "120"}) args.push_back(a);
    ProgramRun run = RunProgram(args, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_EQ(run.Number("sound"), 1) << run.output;
    // A frame of stereo samples: 735, or 882 for a game that runs at 50
    // frames a second.
    long segment = run.Number("segment_bytes");
    EXPECT_EQ(segment, (run.Number("pal") == 1 ? 882 : 735) * 4) << run.output;
    // The file holds exactly what the device took until it was closed (it
    // keeps playing between the report and the shut-down).
    long size = static_cast<long>(std::filesystem::file_size(raw));
    EXPECT_EQ(size, run.Number("shutdown_played"));
    EXPECT_GE(size, run.Number("played"));
    // Paced by the ring: the loop never runs ahead of the device, so between
    // the first and the 120th frame the device played at least one segment
    // per frame (within one segment), however fast the machine is. A slow or
    // loaded machine only adds to it (a frame held up lets the device play
    // on), and while the device stalls the clock moves the cursor by what it
    // would have played.
    long between = run.Number("played_between_first_and_last_frame");
    double periods = static_cast<double>(between) / static_cast<double>(segment) - 119.0;
    EXPECT_GE(periods, -1.0) << between;
    if (run.Number("byclock") == 0) {
      // The cursor moved with the device alone: by whole device chunks (the
      // ring asks for chunks of 256 sample frames against a 735-frame
      // segment).
      EXPECT_EQ(between % (256 * 4), 0) << between;
    } else {
      EXPECT_EQ(run.Number("byclock") % 4, 0) << "the clock moves the cursor by whole sample frames";
    }
    if (src.name == "test picture") {
      // The tone reached the file: +-4000 at the default master volume 128.
      auto bytes = kivo_test::ReadFileBytes(raw);
      int loud = 0;
      for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        int16_t v = static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8);
        loud += v == 2000 || v == -2000;
      }
      EXPECT_GT(loud, 100 * 735);
    }
  }
}

TEST(Window, MessageBoxReturnsTheAnswer) {
  REQUIRE_PROGRAM();
  struct { const char* type; const char* answer; const char* expect; } rows[] = {
      {"4", "no", "message box \"Notice\": 7"},
      {"4", "yes", "message box \"Notice\": 6"},
      {"1", "cancel", "message box \"Notice\": 2"},
  };
  for (const auto& r : rows) {
    ProgramRun run = RunProgram({"--test-no-sound", "--test-box", r.type, "--test-frames", "3"},
                                {std::string("KIVO_TEST_BOX_ANSWER=") + r.answer});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find(r.expect), std::string::npos) << run.output;
  }
}

TEST(Window, FullScreenWithAModeChangeShowsThe16BitPicture) {
  REQUIRE_PROGRAM();
  std::string png = TempPath("full.png");
  ProgramRun run = RunProgram({"--test-picture", "--test-no-sound", "--test-fullscreen", "--test-frames", "20",
                               "--test-capture", png},
                              {"KIVO_TEST_BOX_ANSWER=ok"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_EQ(run.Number("fullscreen"), 1) << run.output;
  EXPECT_EQ(run.Number("depth"), 16);
  EXPECT_EQ(run.Number("renderer"), 1);  // "Render Fullscreen"
  // The picture went through the emulated RGB565 display: the grey bar
  // (0xC0C0C0) comes back from its 5-6-5 bits (0xC5C2C5 or, with bit
  // replication, 0xC6C3C6), never as itself. (Without a window
  // manager the virtual display cannot give the window the whole screen, so
  // the picture's place is not checked here.)
  Image img;
  ASSERT_TRUE(img.Load(png));
  int quantised = 0, exact = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      uint32_t p = img.At(x, y);
      quantised += p != 0xC0C0C0u && Near(p, 0xC5C2C5u, 2);
      exact += p == 0xC0C0C0u;
    }
  EXPECT_GT(quantised, 1000);
  EXPECT_EQ(exact, 0);
}

TEST(Window, FullScreenWithoutAModeChangeStays32Bit) {
  REQUIRE_PROGRAM();
  std::string png = TempPath("full32.png");
  ProgramRun run = RunProgram({"--test-picture", "--test-no-sound", "--test-fullscreen", "--test-no-res-change",
                               "--test-frames", "20", "--test-capture", png});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_EQ(run.Number("fullscreen"), 1) << run.output;
  EXPECT_EQ(run.Number("depth"), 32);
  Image img;
  ASSERT_TRUE(img.Load(png));
  int exact = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) exact += img.At(x, y) == 0xC0C0C0u;
  EXPECT_GT(exact, 1000);
}

TEST(Window, ShutsDownCleanlyAndGivesTheScreenSaverBack) {
  REQUIRE_PROGRAM();
  ProgramRun run = RunProgram({"--test-picture", "--test-frames", "10"});
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_NE(run.output.find("kivo-test: frames=10 "), std::string::npos) << run.output;
  EXPECT_EQ(run.Number("screensaver"), 0);  // off while running
  EXPECT_NE(run.output.find("kivo-test: shutdown_screensaver=1"), std::string::npos) << run.output;
}

}  // namespace
