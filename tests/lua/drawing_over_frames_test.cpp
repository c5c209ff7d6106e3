// Drawing over a game's picture through the shell's own paths, a script's
// gui drawing at its moment after the frame and an on-screen message drawn
// as the frame is shown, over lines the line cache reuses: every picture
// from then on is the one of the same run with every shortcut off, in both
// frame-buffer depths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/shortcuts.h"
#include "host/osd.h"
#include "host/present.h"
#include "host/update.h"
#include "lua/host.h"
#include "script_fixture.h"
#include "support/data.h"
#include "support/frame_hash.h"
#include "video/vdp/vdp.h"
#include "video/vdp/vdp_internal.h"

namespace {

struct Depth {
  const char* name;
  uint8_t depth32;
};
void PrintTo(const Depth& d, std::ostream* os) { *os << d.name; }

class DrawingOverFrames : public lua_test::ScriptTest, public ::testing::WithParamInterface<Depth> {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    saved = {FrameCounterEnabled, LagCounterEnabled, ShowInputEnabled, MessageEnabled, FpsEnabled, FastBlurEnabled};
    savedDepth = ColorDepth32;
    // Only the drawings of the test go over the picture: no counters, no
    // input display, no blur.
    FrameCounterEnabled = LagCounterEnabled = ShowInputEnabled = FpsEnabled = FastBlurEnabled = 0;
    MessageEnabled = 1;
    ASSERT_EQ(DdrawInit(), 1);  // the overlays are drawn as a frame is shown
  }
  void TearDown() override {
    DdrawEnd();
    FrameCounterEnabled = saved[0], LagCounterEnabled = saved[1], ShowInputEnabled = saved[2];
    MessageEnabled = saved[3], FpsEnabled = saved[4], FastBlurEnabled = saved[5];
    ColorDepth32 = savedDepth;
    ScriptTest::TearDown();
  }
  std::vector<int> saved;
  uint8_t savedDepth = 1;
};

// Boxes, lines, text and pixels over the pictures of the run's frames 39 to
// 47 (the script counts from 1); the message comes with picture 55 and goes
// with the clock at 62.
const char* const kScript = R"(
  local start = emu.framecount()
  gui.register(function()
    local f = emu.framecount() - start
    if f == 40 then gui.box(4, 4, 300, 200, 0xFF0000FF, 0x00FF00FF) end
    if f == 42 then gui.line(0, 10, 319, 180, 0xFFFFFFFF) end
    if f == 44 then gui.text(10, 50, 'over the picture', 0xFFFFFFFF, 0x000000FF) end
    if f == 46 then gui.pixel(100, 100, 0xFF00FFFF) end
    if f == 48 then gui.box(20, 20, 200, 120, 0x00000000, 0x0000FF80) end
  end)
)";

TEST_P(DrawingOverFrames, TheNextFramesEqualPlainDrawing) {
  KIVO_REQUIRE_DATA("roms");
  const auto roms = kivo_test::DataFiles("roms", {".bin"});
  ASSERT_FALSE(roms.empty());
  const ShortcutSwitchesKept keptSwitches;
  auto run = [&](const ShortcutSwitches& switches) {
    switches.Apply();
    ColorDepth32 = GetParam().depth32;
    std::string error;
    EXPECT_TRUE(lua_test::StartRom(roms.front(), error)) << error;
    clock.Now += 10000;  // the message of the start goes before the first frame
    const int id = Run(kScript);
    EXPECT_TRUE(Started(id));
    std::vector<uint64_t> pictures;
    for (int f = 0; f < 90; ++f) {
      if (f == 55) ShowMessage("A MESSAGE OVER THE PICTURE");
      if (f == 62) clock.Now += 10000;
      RunOneUpdate();
      const uint64_t h = kivo_test::Hash(FrameView32(), sizeof(uint32_t) * kLineBufferWidth * kLineBufferLines);
      pictures.push_back(kivo_test::Hash(FrameView16(), sizeof(uint16_t) * kLineBufferWidth * kLineBufferLines, h));
    }
    LuaDestroyContext(id);
    return pictures;
  };
  const std::vector<uint64_t> plain = run(ShortcutSwitches::AllOff());
  const VdpLineCacheCountsRecord before = VdpLineCacheCounts;
  const std::vector<uint64_t> quick = run(ShortcutSwitches::AllOn());
  // The lines were reused and their rows kept, over the drawings too.
  EXPECT_GT(VdpLineCacheCounts.Reused - before.Reused, 224u * 40) << roms.front();
  EXPECT_GT(VdpLineCacheCounts.RowsKept - before.RowsKept, 224u * 20) << roms.front();
  ASSERT_EQ(plain.size(), quick.size());
  for (size_t f = 0; f < plain.size(); ++f) EXPECT_EQ(plain[f], quick[f]) << "frame " << f << ", " << roms.front();
  // The drawings showed: a picture with one differs from the one after it.
  EXPECT_NE(plain[39], plain[40]);
  EXPECT_NE(plain[61], plain[62]);
}

INSTANTIATE_TEST_SUITE_P(Depths, DrawingOverFrames,
                         ::testing::Values(Depth{"Depth32", 1}, Depth{"Depth16", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
