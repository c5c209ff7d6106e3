// Renderer and window-size commands in a real window: the driver sends the
// command identifiers through the window procedure and the window is read
// back. The built-in test picture has eight colour bars inside a white
// border (320 x 224); a homebrew ROM checks that a scale change shows the
// same picture at the new size.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "host/command_ids.h"
#include "frontend/platform/test_machine.h"
#include "support/data.h"

namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  uint32_t At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFF;
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
  }
  bool Load(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
      png_destroy_read_struct(&png, &info, nullptr);
      std::fclose(f);
      return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    width = static_cast<int>(png_get_image_width(png, info));
    height = static_cast<int>(png_get_image_height(png, info));
    bool ok =
        png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB && png_get_bit_depth(png, info) == 8;
    if (ok) {
      rgb.resize(static_cast<size_t>(width) * height * 3);
      for (int y = 0; y < height; ++y)
        png_read_row(png, &rgb[static_cast<size_t>(y) * width * 3], nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return ok;
  }
};

// What one capture reported.
struct Capture {
  std::map<std::string, std::string> values;
  Image image;
};

bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::stringstream ss(path);
  std::string dir;
  while (std::getline(ss, dir, ':'))
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

std::string WhyCannotRun() {
  if (std::string(KIVO_ACTIONS_DRIVER).empty())
    return "the window driver is not built (no SDL2/ImGui)";
  if (!OnPath("xvfb-run") || !OnPath("Xvfb")) return "xvfb-run/Xvfb not installed";
  return "";
}

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::filesystem::path TempFolder() {
  auto dir =
      std::filesystem::temp_directory_path() / ("kivo_actions_window_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

// A command at a frame, or a capture at a frame (id 0); a posted command
// takes the menu's way (queued, run after the interface frame).
struct Step {
  long frame;
  int id;
  bool post = false;
};

// Runs the driver with the steps; the captures in order.
std::vector<Capture> RunDriver(const std::vector<std::string>& game, const std::vector<Step>& steps,
                               long frames, int& exitCode) {
  std::string cmd = "xvfb-run -a -s '-screen 0 1024x768x24' " + Quote(KIVO_ACTIONS_DRIVER);
  for (const auto& g : game) cmd += " " + Quote(g);
  std::vector<std::string> pngs;
  for (const Step& s : steps) {
    if (s.id != 0) {
      cmd += (s.post ? " --post " : " --command ") + std::to_string(s.frame) + " " +
             std::to_string(s.id);
    } else {
      auto p = TempFolder() / ("capture" + std::to_string(pngs.size()) + ".png");
      std::filesystem::remove(p);
      pngs.push_back(p.string());
      cmd += " --capture " + std::to_string(s.frame) + " " + Quote(p.string());
    }
  }
  cmd += " --frames " + std::to_string(frames) + " 2>/dev/null";
  std::vector<Capture> out(pngs.size());
  std::FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {};
  std::string output;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p)) output += buf;
  int status = pclose(p);
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::stringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("kivo-test: ", 0) != 0) continue;
    std::stringstream words(line.substr(11));
    std::map<std::string, std::string> v;
    std::string w;
    while (words >> w) {
      auto eq = w.find('=');
      if (eq != std::string::npos) v[w.substr(0, eq)] = w.substr(eq + 1);
    }
    size_t index = static_cast<size_t>(std::atoi(v["capture"].c_str()));
    if (index < out.size()) out[index].values = v;
  }
  for (size_t i = 0; i < pngs.size(); ++i) out[i].image.Load(pngs[i]);
  return out;
}

#define REQUIRE_DRIVER()                   \
  do {                                     \
    std::string why = WhyCannotRun();      \
    if (!why.empty()) GTEST_SKIP() << why; \
  } while (0)

uint32_t Half(uint32_t c) { return (c >> 1) & 0x7F7F7F; }

// The picture's line y (0-223) and column x (0-319) in a capture whose
// destination rectangle shows the 320 x 224 picture at scale s.
struct Picture {
  int left, top;
  int s;
  int X(int x) const { return left + x * s; }
  int Y(int y) const { return top + y * s; }
};
Picture At(const Capture& c) {
  int l = 0, t = 0, r = 0, b = 0;
  std::sscanf(c.values.at("dst").c_str(), "%d,%d,%d,%d", &l, &t, &r, &b);
  return {l, t, (r - l) / 320};
}

// The destination of the 320 x 224 picture in a width x height window, as
// the presentation centres it with its aspect kept.
std::string DestinationText(int width, int height) {
  float s = std::min(static_cast<float>(width) / 320.0f, static_cast<float>(height) / 240.0f);
  float w = s * 320.0f, h = s * 224.0f;
  int left = static_cast<int>((static_cast<float>(width) - w) * 0.5f);
  int right = static_cast<int>(w + static_cast<float>(left));
  int top = static_cast<int>((static_cast<float>(height) - h) * 0.5f);
  return std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(right) + "," +
         std::to_string(top + static_cast<int>(h));
}

TEST(ActionsWindow, RendererCommandsChangeThePicture) {
  REQUIRE_DRIVER();
  int exitCode = -1;
  // NORMAL, then FULL SCANLINE by its command, then five steps of the cycle
  // from NORMAL (DOUBLE, EPX, EPX+, INTERPOLATED - 2xSaI is skipped with
  // 32-bit output - FULL SCANLINE; these as menu clicks), one step back
  // (INTERPOLATED), and the 50% scanline renderer by its command.
  std::vector<Step> steps = {{10, 0},
                             {10, ID_RENDER_FULL_SCANLINE},
                             {20, 0},
                             {20, ID_RENDER_NORMAL},
                             {20, ID_NEXT_RENDER, true},
                             {20, ID_NEXT_RENDER, true},
                             {20, ID_NEXT_RENDER, true},
                             {20, ID_NEXT_RENDER, true},
                             {20, ID_NEXT_RENDER, true},
                             {30, 0},
                             {30, ID_PREVIOUS_RENDER},
                             {40, 0},
                             {40, ID_RENDER_SCANLINE_50},
                             {50, 0}};
  auto caps = RunDriver({"--picture"}, steps, 50, exitCode);
  ASSERT_EQ(exitCode, 0);
  ASSERT_EQ(caps.size(), 5u);
  const int expectedRenderer[5] = {0, 4, 4, 3, 5};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(caps[i].image.width, 640);
    ASSERT_EQ(caps[i].image.height, 480);
    EXPECT_EQ(caps[i].values["renderer"], std::to_string(expectedRenderer[i]));
    EXPECT_EQ(caps[i].values["dst"], "0,16,640,464");
  }
  // At 640 x 480 every picture line covers two window lines: the upper one
  // of the pair shows the bar, the lower one what the renderer puts there.
  for (int bar = 0; bar < 8; ++bar) {
    SCOPED_TRACE(bar);
    uint32_t c = TestMachineBarColor(bar);
    int x = 2 * (40 * bar + 20);
    for (int line : {60, 112, 200}) {
      int y = 16 + 2 * line;
      EXPECT_EQ(caps[0].image.At(x, y), c);
      EXPECT_EQ(caps[0].image.At(x, y + 1), c);  // NORMAL: stretched
      EXPECT_EQ(caps[1].image.At(x, y), c);
      EXPECT_EQ(caps[1].image.At(x, y + 1), 0u);       // FULL SCANLINE: black lines
      EXPECT_EQ(caps[2].image.At(x, y + 1), 0u);       // reached through the cycle
      EXPECT_EQ(caps[3].image.At(x, y + 1), c);        // INTERPOLATED: the average of equal lines
      EXPECT_EQ(caps[4].image.At(x, y + 1), Half(c));  // 50% SCANLINE
    }
  }
}

TEST(ActionsWindow, WindowSizeCommandsScaleThePicture) {
  REQUIRE_DRIVER();
  int exitCode = -1;
  // NORMAL at 1x (320 x 240; the window starts at 640 x 480 with the
  // factor 1, so 2x first), 3x (960 x 720), back to 2x; then the scanline
  // renderer at 1x, whose window base is 640 x 480.
  std::vector<Step> steps = {{5, ID_WINDOW_SIZE_1X + 1},
                             {5, ID_WINDOW_SIZE_1X},
                             {10, 0},
                             {10, ID_WINDOW_SIZE_1X + 2},
                             {20, 0},
                             {20, ID_WINDOW_SIZE_1X + 1},
                             {30, 0},
                             {30, ID_RENDER_FULL_SCANLINE},
                             {30, ID_WINDOW_SIZE_1X},
                             {40, 0}};
  auto caps = RunDriver({"--picture"}, steps, 40, exitCode);
  ASSERT_EQ(exitCode, 0);
  ASSERT_EQ(caps.size(), 4u);
  // The window is never narrower than the menu bar on one line.
  const int widths[4] = {320, 960, 640, 640}, heights[4] = {240, 720, 480, 480};
  const char* scales[4] = {"1", "3", "2", "1"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    int menuBar = std::atoi(caps[i].values["menubar"].c_str());
    int w = std::max(widths[i], menuBar), h = heights[i];
    std::string client = std::to_string(w) + "x" + std::to_string(h);
    EXPECT_EQ(caps[i].values["client"], client);
    EXPECT_EQ(caps[i].values["dst"], DestinationText(w, h));
    EXPECT_EQ(caps[i].values["scale"], scales[i]);
    std::string size =
        std::to_string(caps[i].image.width) + "x" + std::to_string(caps[i].image.height);
    EXPECT_EQ(size, client);
  }
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    Picture p = At(caps[i]);
    // The border on the rectangle's edges, each bar where the scale puts it,
    // every window pixel of a picture pixel the same.
    EXPECT_EQ(caps[i].image.At(p.X(0), p.Y(0)), 0xFFFFFFu);
    EXPECT_EQ(caps[i].image.At(p.X(320) - 1, p.Y(224) - 1), 0xFFFFFFu);
    EXPECT_EQ(caps[i].image.At(p.X(0), p.Y(224)), 0u);  // below the picture
    for (int bar = 0; bar < 8; ++bar)
      for (int dy = 0; dy < p.s; ++dy)
        for (int dx = 0; dx < p.s; ++dx)
          EXPECT_EQ(caps[i].image.At(p.X(40 * bar + 20) + dx, p.Y(100) + dy),
                    TestMachineBarColor(bar))
              << "bar " << bar << " +" << dx << "," << dy;
  }
  // Scanline at 1x: the doubled picture one to one.
  EXPECT_EQ(caps[3].values["renderer"], "4");
  Picture q = At(caps[3]);
  EXPECT_EQ(caps[3].image.At(q.left + 2 * 60, 16 + 200), TestMachineBarColor(1));
  EXPECT_EQ(caps[3].image.At(q.left + 2 * 60, 16 + 201), 0u);
}

// A game's picture at 1x and at 2x: the same frame (a fixed frame skip of 0
// runs one frame per pass, so the capture frame is exact), every pixel of
// the small window a 2 x 2 block of the large one.
TEST(ActionsWindow, GamePictureFollowsTheScale) {
  REQUIRE_DRIVER();
  KIVO_REQUIRE_DATA("roms");
  auto roms = kivo_test::DataFiles("roms", {".bin", ".md", ".gen", ".smd"});
  if (roms.empty()) GTEST_SKIP() << "no ROM in the data folder";
  // The first game of the folder that shows a picture at frame 300 (of its
  // first five: a game may stay dark that long); an empty window is the
  // fault this test is here for.
  int exitCode = -1;
  std::vector<Capture> small;
  std::filesystem::path rom;
  constexpr int kTotal = 320 * 224;
  auto coloured = [](const Capture& c) {
    const Picture p = At(c);
    int n = 0;
    for (int y = 0; y < 224; ++y)
      for (int x = 0; x < 320; ++x) n += c.image.At(p.X(x), p.Y(y)) != 0;
    return n;
  };
  for (size_t i = 0; i < roms.size() && i < 5 && rom.empty(); ++i) {
    small = RunDriver({"--rom", roms[i].string()},
                      {{0, ID_FRAMESKIP_0}, {1, ID_WINDOW_SIZE_1X + 1}, {1, ID_WINDOW_SIZE_1X}, {300, 0}}, 300,
                      exitCode);
    ASSERT_EQ(exitCode, 0) << roms[i];
    ASSERT_EQ(small.size(), 1u) << roms[i];
    if (coloured(small[0]) >= kTotal / 20) rom = roms[i];
  }
  ASSERT_FALSE(rom.empty()) << "no game of the folder's first five shows a picture at frame 300";
  SCOPED_TRACE(rom.filename().string());
  auto large = RunDriver({"--rom", rom.string()}, {{0, ID_FRAMESKIP_0}, {1, ID_WINDOW_SIZE_1X + 1}, {300, 0}}, 300,
                         exitCode);
  ASSERT_EQ(exitCode, 0);
  ASSERT_EQ(large.size(), 1u);
  const Image& a = small[0].image;
  const Image& b = large[0].image;
  Picture pa = At(small[0]), pb = At(large[0]);
  ASSERT_EQ(pa.s, 1);
  ASSERT_EQ(pb.s, 2);
  // Picture pixel (x, y) of the small window against its 2 x 2 block.
  int same = 0, total = 0;
  for (int y = 0; y < 224; ++y)
    for (int x = 0; x < 320; ++x) {
      uint32_t c = a.At(pa.X(x), pa.Y(y));
      ++total;
      int bx = pb.X(x), by = pb.Y(y);
      bool block = b.At(bx, by) == c && b.At(bx + 1, by) == c && b.At(bx, by + 1) == c &&
                   b.At(bx + 1, by + 1) == c;
      same += block;
    }
  EXPECT_EQ(same, total);
}

}  // namespace
