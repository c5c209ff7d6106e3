// Seek to Frame in the real program: with the game paused, the prompt
// opened by its hotkey gets a frame number typed as a user types it, and the
// game runs to exactly that frame and pauses there with its message.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "program_run.h"
#include "support/data.h"
#include "support/shell.h"

namespace {

// A key held a while, as a finger presses it (a dialog reads its keys once
// a drawn frame, and queues what it gets).
std::string Press(const std::string& key) {
  return "xdotool keydown " + key + "\nsleep 0.25\nxdotool keyup " + key + "\n";
}
// A hotkey (read once a pass of the main loop) held until the window shows
// what it did.
std::string HoldUntil(const std::string& key, const std::string& wait) {
  return "xdotool keydown " + key + "\n" + wait + "xdotool keyup " + key + "\n";
}

TEST(SeekWindow, ASeekTypedWhilePausedLandsOnItsFrame) {
  REQUIRE_PROGRAM();
  if (!kivo_test::OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  auto roms = kivo_test::DataFiles("roms", {".bin"});
  if (roms.empty()) GTEST_SKIP() << "no ROMs in the data folder (KIVO_DATA)";
  const std::string trace = TempPath("seek.trace");
  const std::string marks = TempPath("seek.marks");
  // The program runs in the folder of the temporary files: its Kivo.cfg
  // binds Seek to Frame to F (key code 0, no modifier, virtual key 'F'), a
  // key no pad is bound to.
  std::ofstream(TempPath("Kivo.cfg"), std::ios::binary) << "[Input]\r\nSeekToFrameKey=0,0,70\r\n";
  // Once frame 60 has run, Escape pauses (held until the window shows
  // "Paused"), F opens the prompt (held until it shows), 600 and Return
  // answer it. The run ends once the frame counter reaches 600: a seek that
  // stops short or does nothing while paused never gets there, and the
  // watchdog (a safety net) ends the run instead.
  ProgramRun run = RunProgramWithActions(
      {"--test-no-sound", "--test-frames", "600", "--test-hash-trace", trace, "-rom", roms.front().string()},
      "( sleep 150; kill $pid ) >/dev/null 2>&1 &\n"
      "xdotool windowfocus --sync \"$wid\"\n" +
          WaitForFrame(trace, 60) + HoldUntil("Escape", WaitForMark(marks, "paused-mark")) +
          HoldUntil("f", WaitForMark(marks, "prompt-frame")) + Press("6") + Press("0") + Press("0") +
          HoldUntil("Return", WaitUntilUnmarked(marks, "prompt-frame")),
      {"KIVO_TEST_UI_MARKS=" + marks});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.Number("frames"), 600);
  EXPECT_EQ(run.Number("paused"), 1) << "the seek pauses on its frame";
  const HashTrace t = ReadHashTrace(trace);
  size_t typed = 0, landed = 0;
  for (size_t i = 0; i < t.messages.size(); ++i) {
    if (t.messages[i] == "Seeking to frame 600") typed = t.messageAt[i];
    if (t.messages[i] == "Seek complete. Paused") landed = t.messageAt[i];
  }
  ASSERT_GT(typed, 0u) << "the prompt took the frame";
  ASSERT_GT(landed, typed) << "the seek's end";
  EXPECT_LT(t.frames[typed - 1].first, 500u) << "typed while paused, well before the frame";
  EXPECT_EQ(t.frames[landed - 1].first, 600u);
}

}  // namespace
