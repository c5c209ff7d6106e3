// The program under a virtual display: the menu bar drawn with a menu open,
// and a game opened through the Open ROM dialog (the window is read back
// into PNG files beside the test; docs/menu-*.png and docs/open-dialog-*.png
// are such pictures).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/data.h"

namespace fs = std::filesystem;

namespace {

bool OnPath(const char* tool) {
  std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs the program in folder with the environment and arguments; its output.
std::string RunProgram(const fs::path& folder, const std::vector<std::string>& env, const std::vector<std::string>& args) {
  std::string cmd = "cd " + Quote(folder.string()) + " && env";
  for (const auto& e : env) cmd += " " + Quote(e);
  cmd += " timeout 120 xvfb-run -a -s '-screen 0 1024x768x24' " + Quote(KIVO_PROGRAM);
  for (const auto& a : args) cmd += " " + Quote(a);
  cmd += " 2>/dev/null";
  std::string out;
  if (std::FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

// Width and height from a PNG file's header, or 0.
std::pair<int, int> PngSize(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::string h((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (h.size() < 24 || h.compare(1, 3, "PNG") != 0) return {0, 0};
  auto be = [&](size_t o) {
    return (static_cast<unsigned char>(h[o]) << 24) | (static_cast<unsigned char>(h[o + 1]) << 16) |
           (static_cast<unsigned char>(h[o + 2]) << 8) | static_cast<unsigned char>(h[o + 3]);
  };
  return {static_cast<int>(be(16)), static_cast<int>(be(20))};
}

class ProgramUnderXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(KIVO_PROGRAM).empty()) GTEST_SKIP() << "the program is not built";
    if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    char tmpl[] = "/tmp/kivo-xvfb-XXXXXX";
    dir_ = mkdtemp(tmpl);
    fs::create_directories(KIVO_SHOTS_DIR);
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(ProgramUnderXvfb, TheMenuBarWithTheFileMenuOpen) {
  std::ofstream(dir_ / "Kivo.cfg") << "[General]\r\nRom 1=/nowhere/Quill & Ember.bin\r\n";
  fs::path shot = fs::path(KIVO_SHOTS_DIR) / "menu-file.png";
  fs::remove(shot);
  std::string out = RunProgram(dir_, {"KIVO_TEST_MENU=File", "KIVO_TEST_MENU_CAPTURE=" + shot.string()},
                        {"--test-frames", "60", "--test-no-sound"});
  EXPECT_NE(out.find("kivo-test: frames="), std::string::npos) << out;
  // The whole window: the 640 x 480 client area and the menu bar above it.
  const auto size = PngSize(shot);
  EXPECT_EQ(size.first, 640);
  EXPECT_GT(size.second, 480);
  EXPECT_LT(size.second, 480 + 40);
  // Test runs leave the folder's configuration file as it was.
  std::ifstream in(dir_ / "Kivo.cfg", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
            "[General]\r\nRom 1=/nowhere/Quill & Ember.bin\r\n");
}

TEST_F(ProgramUnderXvfb, AGameOpenedThroughTheOpenRomDialog) {
  auto roms = kivo_test::DataFiles("roms", {".bin", ".gen", ".smd", ".md"});
  if (roms.empty()) GTEST_SKIP() << "no ROMs under " << kivo_test::DataDir() << " (set KIVO_DATA)";
  fs::path rom = dir_ / roms.front().filename();
  fs::copy_file(roms.front(), rom);
  fs::path dialog = fs::path(KIVO_SHOTS_DIR) / "open-dialog.png";
  fs::path game = fs::path(KIVO_SHOTS_DIR) / "open-dialog-game.png";
  fs::remove(dialog);
  fs::remove(game);
  std::string out = RunProgram(dir_,
                        {"KIVO_TEST_COMMAND=40000", "KIVO_TEST_DIALOG_CAPTURE=" + dialog.string(),
                         "KIVO_TEST_DIALOG_ANSWER=" + rom.string(), "KIVO_TEST_SAVE_CONFIG=1"},
                        {"--test-frames", "90", "--test-no-sound", "--test-capture", game.string()});
  // The game's title (the system's name follows its region).
  EXPECT_TRUE(out.find("title=Kivo Quenrath mod - Genesis : ") != std::string::npos ||
              out.find("title=Kivo Quenrath mod - Megadrive : ") != std::string::npos)
      << out;
  EXPECT_NE(out.find("kivo-test: frames=90"), std::string::npos) << out;
  // The dialog over the whole window (menu bar included); the game in the
  // 640 x 480 client area.
  EXPECT_EQ(PngSize(dialog).first, 640);
  EXPECT_GT(PngSize(dialog).second, 480);
  EXPECT_EQ(PngSize(game), std::make_pair(640, 480));
  // The exit save wrote a new configuration file with the game at the top
  // of the history and the dialog's filter.
  std::ifstream in(dir_ / "Kivo.cfg", std::ios::binary);
  std::string cfg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(cfg.find("Rom 1=" + rom.string() + "\n"), std::string::npos) << cfg;
  EXPECT_NE(cfg.find("Rom path=" + dir_.string() + "/\n"), std::string::npos) << cfg;
  EXPECT_NE(cfg.find("File type index=1\n"), std::string::npos);
  EXPECT_EQ(cfg.find("[General]"), 0u);
}

}  // namespace
