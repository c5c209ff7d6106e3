// Two fresh starts of a game in one process give the same frame buffers,
// columns outside the picture included: nothing of the first run (the VDP's
// line buffer, the frame buffers) shows through in the second.
#include <cstring>
#include <vector>

#include "rerecord/rerecord.h"
#include "support/shell/same_start.h"
#include "tests/frontend/actions/actions_fixture.h"

namespace {

using FreshStart = ActionsTest;

std::vector<uint32_t> FramesOf(const std::filesystem::path& rom, int frames) {
  // Each start finds no save RAM file: the first run's close kept one.
  kivo_test::CloseAndForgetSaves();
  EXPECT_EQ(LoadAndStartRom(rom.string()), 1) << RomLoadError;
  for (int i = 0; i < frames; ++i) RunOneUpdate();
  std::vector<uint32_t> out(FrameBuffer32, FrameBuffer32 + kLineBufferWidth * kLineBufferLines);
  out.insert(out.end(), VdpLineBuffer, VdpLineBuffer + kLineBufferWidth * kLineBufferLines);
  CloseRom();
  return out;
}

TEST_F(FreshStart, TwoFreshStartsGiveIdenticalFrameBuffers) {
  KIVO_REQUIRE_DATA("roms");
  auto roms = kivo_test::DataFiles("roms", {".bin", ".md", ".gen", ".smd"});
  ASSERT_FALSE(roms.empty());
  const std::string keptSram = SramPath, keptBram = BramPath;
  kivo_test::UseSaveFolders(folder);
  // Another game first leaves its pictures in every buffer.
  std::memset(VdpLineBuffer, 0x5A, sizeof VdpLineBuffer);
  FramesOf(roms.back(), 90);
  std::vector<uint32_t> first = FramesOf(roms.front(), 30);
  std::memset(VdpLineBuffer, 0xA5, sizeof VdpLineBuffer);
  std::vector<uint32_t> second = FramesOf(roms.front(), 30);
  SramPath = keptSram, BramPath = keptBram;
  ASSERT_EQ(first.size(), second.size());
  size_t differing = 0;
  for (size_t i = 0; i < first.size(); ++i) differing += first[i] != second[i];
  EXPECT_EQ(differing, 0u);
}

}  // namespace
