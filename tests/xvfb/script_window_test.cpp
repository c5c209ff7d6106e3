// The program with a script window: the script draws a box and text over a
// running game, saves a new version of itself after 90 frames, and the
// window's watcher reloads it (the window is read back into a PNG file;
// docs/script-window-reload.png is such a picture).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "program_run.h"
#include "support/data.h"

namespace {

const char* kScript = R"(-- Draws a box and text over the game; after 90 frames it saves a new
-- version of itself, which the script window reloads.
local me = debug.getinfo(1, 'S').source:sub(2)
print('version 1')
local frames = 0
gui.register(function()
  gui.box(10, 60, 170, 96, '#00004080', 'yellow')
  gui.text(16, 66, 'Kivo script overlay v1')
  gui.text(16, 78, 'frame ' .. emu.framecount(), 'cyan')
end)
emu.registerafter(function()
  frames = frames + 1
  if frames == 90 then
    local f = io.open(me, 'r') local text = f:read('*a') f:close()
    text = text:gsub('version 1', 'version 2'):gsub('overlay v1', 'overlay v2'):gsub('frames == 90', 'frames == -1')
    f = io.open(me, 'w') f:write(text) f:close()
  end
end)
)";

TEST(ScriptWindow, DrawsOverTheGameAndReloadsTheSavedScript) {
  const std::string why = WhyProgramCannotRun();
  if (!why.empty()) GTEST_SKIP() << why;
  const std::filesystem::path rom = kivo_test::DataDir() / "roms" / "cavestory.bin";
  if (!std::filesystem::exists(rom)) GTEST_SKIP() << "no " << rom << " (set KIVO_DATA)";
  const std::string script = TempPath("reload.lua"), shot = TempPath("script.png");
  std::ofstream(script, std::ios::binary) << kScript;
  const ProgramRun run =
      RunProgram({rom.string(), "-lua", script, "--test-frames", "600", "--test-no-sound", "--test-capture", shot});
  const size_t v1 = run.output.find("version 1"), v2 = run.output.find("version 2");
  ASSERT_NE(v1, std::string::npos) << run.output;
  ASSERT_NE(v2, std::string::npos) << "the saved script was not reloaded:\n" << run.output;
  EXPECT_LT(v1, v2);
  Image image;
  ASSERT_TRUE(image.Load(shot)) << shot;
  ASSERT_EQ(image.width, 640);
  // The picture is doubled at (0, 16): the box's yellow top edge at picture
  // line 60 is window line 136, its left edge at column 10 window column 20.
  for (auto [x, y] : {std::pair{60, 136}, {21, 150}, {200, 137}}) {
    const uint32_t p = image.At(x, y);
    EXPECT_GT(p >> 16, 200u) << x << "," << y;
    EXPECT_GT((p >> 8) & 0xFF, 200u) << x << "," << y;
    EXPECT_LT(p & 0xFF, 60u) << x << "," << y;
  }
}

}  // namespace
