// The key capture of the pad key dialog in the real program: Input Settings
// opens player 1's key dialog over itself, the capture of the Up button
// waits with its prompt drawn, and the key pressed meanwhile ends up in
// Kivo.cfg after exit.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "program_run.h"
#include "support/shell.h"

namespace fs = std::filesystem;

namespace {

TEST(KeyCaptureWindow, ThePromptShowsWhileTheCaptureWaitsAndTheKeyIsTaken) {
  const std::string why = WhyProgramCannotRun();
  if (!why.empty()) GTEST_SKIP() << why;
  char tmpl[] = "/tmp/kivo-capture-XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  fs::create_directories(KIVO_SHOTS_DIR);
  const fs::path shot = fs::path(KIVO_SHOTS_DIR) / "pad-keys-capture.png";
  fs::remove(shot);
  using kivo_test::Quote;
  const std::string cmd = "cd " + Quote(dir.string()) + " && env KIVO_TEST_KEY_CAPTURE=" + Quote(shot.string()) +
                          " KIVO_TEST_KEY_CAPTURE_PRESS=K KIVO_TEST_OPTIONS_ANSWER=ok KIVO_TEST_SAVE_CONFIG=1"
                          " timeout 120 xvfb-run -a -s '-screen 0 1024x768x24' " +
                          Quote(KIVO_PROGRAM) + " --test-no-sound --test-frames 30 --test-command 40183 2>/dev/null";
  int code = -1;
  const std::string out = kivo_test::CommandOutput(cmd, &code);
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("kivo-test: frames="), std::string::npos) << out;

  // The window read back during the wait: the pad dialog's title bar (blue)
  // over the Input Settings dialog, and the prompt's white text under the
  // twelve buttons.
  Image img;
  ASSERT_TRUE(img.Load(shot.string())) << "no picture while the capture waited";
  const uint32_t title = img.At(200, 144);
  EXPECT_GT(title & 0xFF, (title >> 16) & 0xFF) << std::hex << title;
  bool text = false;
  for (int y = 308; y < 326 && !text; ++y)
    for (int x = 84; x < 300 && !text; ++x) text = (img.At(x, y) & 0xFF) > 0xC0 && ((img.At(x, y) >> 16) & 0xFF) > 0xC0;
  EXPECT_TRUE(text) << "the prompt is not drawn";

  // K (key code 37) for player 1's Up.
  std::ifstream in(dir / "Kivo.cfg", std::ios::binary);
  const std::string cfg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(cfg.find("P1.Up=37"), std::string::npos) << cfg.substr(0, 400);
  fs::remove_all(dir);
}

}  // namespace
