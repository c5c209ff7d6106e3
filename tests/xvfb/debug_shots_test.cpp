// The debugging tools in the real window: the 68000 debugger stopped at a
// breakpoint on a game's vertical-interrupt handler, the Z80 debugger, the
// VDP viewers and the debug screens of a cartridge, a CD game and a 32X game. Each
// run leaves its picture in the build folder's shots/ as debug-*.png.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/command_ids.h"
#include "program_run.h"
#include "segacd/test_disc.h"
#include "support/data.h"

namespace fs = std::filesystem;

namespace {

// The data folder's first game (empty when there is none).
fs::path FirstRom() {
  const auto roms = kivo_test::DataFiles("roms", {".bin", ".md", ".gen", ".smd"});
  return roms.empty() ? fs::path() : roms.front();
}

std::string Shot(const std::string& name) {
  fs::create_directories(KIVO_SHOTS_DIR);
  return (fs::path(KIVO_SHOTS_DIR) / name).string();
}

// The game's vertical-interrupt vector.
uint32_t VerticalInterruptHandler(const fs::path& rom) {
  std::ifstream f(rom, std::ios::binary);
  f.seekg(0x78);
  unsigned char b[4] = {};
  f.read(reinterpret_cast<char*>(b), 4);
  return static_cast<uint32_t>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
}

// Pixels of one colour in a rectangle.
int Count(const Image& img, int x0, int y0, int x1, int y1, uint32_t colour) {
  int n = 0;
  for (int y = y0; y < std::min(y1, img.height); ++y)
    for (int x = x0; x < std::min(x1, img.width); ++x) n += img.At(x, y) == colour;
  return n;
}
int Lit(const Image& img, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < std::min(y1, img.height); ++y)
    for (int x = x0; x < std::min(x1, img.width); ++x) n += img.At(x, y) != 0;
  return n;
}

TEST(DebugShots, The68kDebuggerStopsAtTheVerticalInterruptBesideTheGame) {
  REQUIRE_PROGRAM();
  const fs::path rom = FirstRom();
  if (rom.empty()) GTEST_SKIP() << "no ROM in " << kivo_test::DataDir() / "roms" << " (set KIVO_DATA)";
  char address[16];
  std::snprintf(address, sizeof address, "%X", VerticalInterruptHandler(rom) & 0xFFFFFF);
  const std::string png = Shot("debug-m68k.png");
  fs::remove(png);
  ProgramRun run = RunProgram({rom.string(), "--test-no-sound", "--test-scale", "4", "--test-command-after", "240",
                               "--test-break", address, "--test-frames", "2000", "--test-capture", png});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.Value("stopped"), "1") << run.output;
  EXPECT_EQ(run.Value("stop_pc"), std::string(6 - std::strlen(address), '0') + address);
  EXPECT_EQ(run.Value("status"), "Breakpoint");  // "Breakpoint PC:..." up to its space
  Image img;
  ASSERT_TRUE(img.Load(png));
  // The view's white paper (375 x 468) is in the picture, the game beside it.
  EXPECT_GT(Count(img, 0, 0, img.width, img.height, 0xFFFFFF), 375 * 468 * 8 / 10);
  EXPECT_GT(Lit(img, 0, 100, 500, 900), 1000) << "the game shows to the left";
}

struct WindowShot {
  const char* file;
  int command;
};

TEST(DebugShots, TheToolWindowsOverARunningGame) {
  REQUIRE_PROGRAM();
  const fs::path rom = FirstRom();
  if (rom.empty()) GTEST_SKIP() << "no ROM in " << kivo_test::DataDir() / "roms" << " (set KIVO_DATA)";
  const WindowShot shots[] = {{"debug-z80.png", ID_Z80_DEBUG},
                              {"debug-vdp-ram.png", ID_VDP_RAM},
                              {"debug-vdp-sprites.png", ID_VDP_SPRITES}};
  for (const WindowShot& s : shots) {
    const std::string png = Shot(s.file);
    fs::remove(png);
    ProgramRun run = RunProgram({rom.string(), "--test-no-sound", "--test-scale", "4", "--test-command-after", "240",
                                 "--test-command", std::to_string(s.command), "--test-frames", "260",
                                 "--test-capture", png});
    ASSERT_EQ(run.exitCode, 0) << s.file << run.output;
    EXPECT_EQ(run.Number("frames"), 260) << s.file;
    Image img;
    ASSERT_TRUE(img.Load(png)) << s.file;
    EXPECT_GT(Lit(img, 0, 0, img.width, img.height), 20000) << s.file;
  }
}

struct ScreenShot {
  const char* file;
  int screen;
};

void DebugScreens(const std::vector<std::string>& start, const std::vector<ScreenShot>& shots,
                  const std::string& folder = "") {
  std::vector<std::vector<uint8_t>> seen;
  for (const ScreenShot& s : shots) {
    const std::string png = Shot(s.file), frame = Shot(std::string("frame-") + s.file);
    fs::remove(png);
    std::vector<std::string> args = start;
    for (const char* a : {"--test-no-sound", "--test-scale", "2", "--test-command-after", "120", "--test-frames", "140"})
      args.push_back(a);
    for (const std::string& a : {std::string("--test-command"), std::to_string(ID_DEBUG_SCREEN_1 + s.screen - 1),
                                 std::string("--test-capture"), png, std::string("--test-frame-dump"), frame})
      args.push_back(a);
    ProgramRun run = RunProgram(args, {}, folder);
    ASSERT_EQ(run.exitCode, 0) << s.file << run.output;
    // Emulation stood still while the screen showed.
    EXPECT_EQ(run.Number("frames"), 120) << s.file;
    Image img;
    ASSERT_TRUE(img.Load(frame)) << s.file;
    // The top-left panel's title row holds text; screen 9 is a picture.
    if (s.screen == 9) EXPECT_GT(Lit(img, 0, 0, img.width, img.height), 10000) << s.file;
    else EXPECT_GT(Lit(img, 8 + 20, 0, 8 + 140, 8), 40) << s.file;
    seen.push_back(img.rgb);
    for (size_t k = 0; k + 1 < seen.size(); ++k) EXPECT_NE(seen[k], seen.back()) << s.file;
  }
}

TEST(DebugShots, TheCartridgeDebugScreens) {
  REQUIRE_PROGRAM();
  const fs::path rom = FirstRom();
  if (rom.empty()) GTEST_SKIP() << "no ROM in " << kivo_test::DataDir() / "roms" << " (set KIVO_DATA)";
  DebugScreens({rom.string()},
               {{"debug-screen-1.png", 1}, {"debug-screen-2.png", 2}, {"debug-screen-3.png", 3}});
}

TEST(DebugShots, The32xDebugScreens) {
  REQUIRE_PROGRAM();
  const fs::path rom = kivo_test::DataDir() / "32x/240p-test-suite/240pMars-v1.0.32x";
  const fs::path bios = KIVO_MARS_IMAGES_DIR;
  if (!fs::exists(rom)) GTEST_SKIP() << "no " << rom;
  if (!fs::exists(bios / "boot_master.bin")) GTEST_SKIP() << "the 32X test boot ROMs were not assembled";
  DebugScreens({rom.string(), "--test-bios-32x", bios.string()},
               {{"debug-screen-7.png", 7}, {"debug-screen-8.png", 8}, {"debug-screen-9.png", 9}});
}

// The CD screens on the test disc running through the test boot ROM (the
// disc's programs are done by the time the screens show).
TEST(DebugShots, TheCdDebugScreens) {
  REQUIRE_PROGRAM();
  test_disc::Images images;
  std::string why;
  if (!test_disc::LoadImages(images, &why)) GTEST_SKIP() << why;
  const fs::path dir = fs::path(TempPath("cd-screens")).parent_path() / "cd-screens";
  fs::create_directories(dir);
  test_disc::WriteFile(dir / "boot.bin", images.boot);
  const fs::path iso = test_disc::WriteIso(test_disc::Build(images), dir);
  // Run in the temporary folder: the disc's backup RAM file goes there.
  DebugScreens({iso.string(), "--test-bios-cd", (dir / "boot.bin").string()},
               {{"debug-screen-4.png", 4}, {"debug-screen-5.png", 5}, {"debug-screen-6.png", 6}}, dir.string());
  fs::remove_all(dir);
}

}  // namespace
