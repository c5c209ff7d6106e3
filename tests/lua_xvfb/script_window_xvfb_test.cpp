// The program under a virtual display with a script window: the script
// draws a box and text over a running game, saves a new version of itself
// after 90 frames, and the window's watcher reloads it (the window is read
// back into a PNG file; docs/script-window-reload.png is such a picture).
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/core/temp_dir.h"
#include "tests/support/data.h"

namespace fs = std::filesystem;

namespace {

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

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

TEST(ScriptWindowXvfb, DrawsOverTheGameAndReloadsTheSavedScript) {
  if (std::string(KIVO_PROGRAM).empty() || std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "needs the program and xvfb-run";
  const fs::path rom = kivo_test::DataDir() / "roms" / "cavestory.bin";
  if (!fs::exists(rom)) GTEST_SKIP() << "no " << rom << " (set KIVO_DATA)";
  const fs::path dir = kivo_test::MakeProcessTempDir("kivo_lua_xvfb_");
  const fs::path script = dir / "reload.lua", shot = dir / "shot.png";
  std::ofstream(script, std::ios::binary) << kScript;
  const std::string cmd = "cd " + Quote(dir.string()) + " && timeout 120 xvfb-run -a -s '-screen 0 1024x768x24' " +
                          Quote(KIVO_PROGRAM) + " " + Quote(rom.string()) + " -lua " + Quote(script.string()) +
                          " --test-frames 600 --test-no-sound --test-capture " + Quote(shot.string()) +
                          " 2>/dev/null";
  std::string out;
  if (std::FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  const size_t v1 = out.find("version 1"), v2 = out.find("version 2");
  ASSERT_NE(v1, std::string::npos) << out;
  ASSERT_NE(v2, std::string::npos) << "the saved script was not reloaded:\n" << out;
  EXPECT_LT(v1, v2);

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, shot.string().c_str())) << shot;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  ASSERT_EQ(image.width, 640u);
  // The picture is doubled at (0, 16): the box's yellow top edge at picture
  // line 60 is window line 136, its left edge at column 10 window column 20.
  auto at = [&](int x, int y) { return &pixels[(static_cast<size_t>(y) * image.width + x) * 3]; };
  for (auto [x, y] : {std::pair{60, 136}, {21, 150}, {200, 137}}) {
    const uint8_t* p = at(x, y);
    EXPECT_GT(p[0], 200) << x << "," << y;
    EXPECT_GT(p[1], 200) << x << "," << y;
    EXPECT_LT(p[2], 60) << x << "," << y;
  }
}

}  // namespace
