// The clipboard of the X display the program runs in: "Screen Shot To
// Clipboard" leaves a PNG of the game's picture there (read back by xclip as
// any other program would), and the hex editor's Ctrl+C and Ctrl+V carry
// work RAM bytes as text: copied from one place, pasted at another, and
// pasted from text another program put on the clipboard.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "program_run.h"
#include "support/data.h"
#include "support/shell.h"

namespace fs = std::filesystem;

namespace {

std::string Hex2(long v) {
  char b[4];
  std::snprintf(b, sizeof b, "%02X", static_cast<unsigned>(v) & 0xFF);
  return b;
}

class ClipboardWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = WhyProgramCannotRun();
    if (!why.empty()) GTEST_SKIP() << why;
    if (!kivo_test::OnPath("xclip")) GTEST_SKIP() << "xclip is not installed (scripts/install-deps.sh)";
  }

  ProgramRun Run(const fs::path& rom, const std::string& name, const std::string& script, long frames) {
    const std::string file = TempPath(name + ".script");
    std::ofstream(file) << script;
    trace_ = TempPath(name + ".trace");
    frame_ = TempPath(name + "-frame.png");
    return RunProgram({fs::absolute(rom).string(), "--test-frames", std::to_string(frames), "--test-no-sound",
                       "--test-script", file, "--test-hash-trace", trace_, "--test-frame-dump", frame_},
                      {"KIVO_TEST_BOX_ANSWER=no"});
  }

  std::string trace_;
  std::string frame_;  // the frame buffer at the run's end
};

TEST_F(ClipboardWindow, ScreenShotToClipboardLeavesAPng) {
  const auto roms = kivo_test::DataFiles("roms", {".bin", ".md", ".gen", ".smd"});
  if (roms.empty()) GTEST_SKIP() << "no ROM in " << kivo_test::DataDir() / "roms" << " (set KIVO_DATA)";
  const std::string png = TempPath("clip.png");
  const ProgramRun run = Run(roms.front(), "shot",
                             "200 command 40063\n"
                             "202 x-clipboard-png " + png + "\n",
                             202);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.Number("xclip_rc"), 0) << run.output;
  std::ifstream trace(trace_);
  std::string text((std::istreambuf_iterator<char>(trace)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("message=Screen shot saved to clipboard"), std::string::npos);
  // The game's picture (the source rectangle of the window's picture), of
  // more than two colours when the game shows more: its frame buffer at the
  // run's end two frames later, between the counters (lines 16-30) and the
  // message (from line 204), which the frame buffer holds and the shot does
  // not.
  Image img;
  ASSERT_TRUE(img.Load(png)) << "no PNG on the clipboard";
  int left = 0, top = 0, right = 0, bottom = 0;
  ASSERT_EQ(std::sscanf(run.Value("src").c_str(), "%d,%d,%d,%d", &left, &top, &right, &bottom), 4) << run.output;
  EXPECT_EQ(img.width, right - left);
  EXPECT_EQ(img.height, bottom - top);
  auto colours = [](const Image& i, int x0, int y0, int x1, int y1) {
    std::set<uint32_t> seen;
    for (int y = y0; y < y1; y += 4)
      for (int x = x0; x < x1; x += 4) seen.insert(i.At(x, y));
    return seen.size();
  };
  Image fb;
  ASSERT_TRUE(fb.Load(frame_)) << frame_;
  if (colours(fb, left, top + 40, right, top + 200) > 2) {
    EXPECT_GT(colours(img, 0, 0, img.width, img.height), 2u);
  }
}

// Work RAM bytes the game leaves alone (the cartridge of tests/data that
// only loops, so any byte is): the copied bytes are read at the copy, the
// pasted ones right after the paste.
TEST_F(ClipboardWindow, HexEditorCopiesAndPastesWorkRamAsText) {
  std::string script =
      "36 open hex\n"
      "38 hex-goto FFF000\n"
      "39 hex-type 9E2B47D1\n"
      "42 hex-select FFF000 FFF003\n"
      "43 key-down ctrl+c\n"
      "45 key-up ctrl+c\n"
      "46 report-clipboard copied\n";
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i);
    script += "46 report-ram src" + n + " FFF00" + n + "\n";
  }
  script +=
      "48 hex-goto FFF800\n"
      "49 key-down ctrl+v\n"
      "51 key-up ctrl+v\n";
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i);
    script += "52 report-ram dst" + n + " FFF80" + n + "\n";
  }
  // Text from another program on the display's clipboard.
  script +=
      "54 x-clipboard-text 5A A5 3C C3\n"
      "56 report-clipboard outside\n"
      "57 hex-goto FFF810\n"
      "58 key-down ctrl+v\n"
      "60 key-up ctrl+v\n";
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i);
    script += "61 report-ram ext" + n + " FFF81" + n + "\n";
  }
  // A copy in the temporary folder: whatever the program writes beside its
  // game lands there.
  const std::string cart = TempPath("loop.bin");
  fs::copy_file(kivo_test::FixtureDir() / "odd_size.bin", cart);
  const ProgramRun run = Run(cart, "hex", script, 66);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // The editor's Ctrl+C is its copy, not the main window's Close ROM.
  EXPECT_EQ(run.Number("frames"), 66) << run.output;
  std::string source;
  for (int i = 0; i < 4; ++i) source += Hex2(run.Number("src" + std::to_string(i)));
  EXPECT_EQ(source, "9E2B47D1") << "the typed bytes";
  EXPECT_EQ(run.Value("copied"), source) << run.output;
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(run.Number("dst" + std::to_string(i)), run.Number("src" + std::to_string(i))) << i << run.output;
  EXPECT_EQ(run.Value("outside"), "5A_A5_3C_C3") << run.output;
  const long want[] = {0x5A, 0xA5, 0x3C, 0xC3};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(run.Number("ext" + std::to_string(i)), want[i]) << i << run.output;
}

}  // namespace
