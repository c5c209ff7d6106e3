// The CD system's frame draws its picture as the Genesis frame does, lines
// written into the frame buffer as they are drawn: with the VDP's line
// shortcuts on (composition at the line, the line cache, kept planes, kept
// sprite choice) every frame's picture and state are those of the plain
// drawing, in both pixel depths and with either way of running the two CPUs.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "core/main_bus.h"
#include "core/shortcuts.h"
#include "core/settings.h"
#include "core/start.h"
#include "core/system.h"
#include "rerecord/rerecord.h"
#include "rerecord/state_block.h"
#include "segacd/cd_start.h"
#include "segacd/segacd.h"
#include "support/shell/same_start.h"
#include "test_disc.h"
#include "test_disc_fixture.h"
#include "video/vdp/vdp.h"

namespace {

using namespace test_disc;

uint64_t Fnv(uint64_t h, const void* p, size_t n) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  return h;
}

// The renderer's shortcuts of the registry all on or all off; the others on.
void SetShortcuts(bool on) { ShortcutSwitches::AllOn().SetChip(ShortcutChip::kVdp, on).Apply(); }

void VdpRegister(uint32_t reg, uint32_t value) { Main68kWriteWord(0xC00004, 0x8000 | reg << 8 | value); }
// A write command of the data port: code 1 VRAM, 3 CRAM, 5 VSRAM.
void VdpAddress(uint32_t code, uint32_t address) {
  Main68kWriteWord(0xC00004, (code & 3) << 14 | (address & 0x3FFF));
  Main68kWriteWord(0xC00004, (code & 0x3C) << 2 | address >> 14);
}

uint32_t Next(uint32_t& seed) {
  seed = seed * 1103515245u + 12345u;
  return seed >> 8;
}

// Planes, sprites and colours from a fixed series of words: a picture with
// every layer in it.
void FillVdp() {
  VdpRegister(0x01, 0x74);  // display, V interrupt, DMA, mode 5
  VdpRegister(0x02, 0x30);  // plane A at 0xC000
  VdpRegister(0x03, 0x2C);  // window at 0xB000
  VdpRegister(0x04, 0x07);  // plane B at 0xE000
  VdpRegister(0x05, 0x54);  // sprites at 0xA800
  VdpRegister(0x0B, 0x03);  // line scroll
  VdpRegister(0x0C, 0x81);  // 40 cells
  VdpRegister(0x0D, 0x2B);  // H scroll at 0xAC00
  VdpRegister(0x0F, 0x02);
  VdpRegister(0x10, 0x01);  // 64 x 32 cells
  VdpRegister(0x11, 0x05);
  VdpRegister(0x12, 0x06);  // the window over a band of rows
  uint32_t seed = 44;
  VdpAddress(1, 0);
  for (int i = 0; i < 0x8000; ++i) Main68kWriteWord(0xC00000, Next(seed) & 0xFFFF);
  VdpAddress(3, 0);
  for (int i = 0; i < 64; ++i) Main68kWriteWord(0xC00000, Next(seed) & 0x0EEE);
  VdpAddress(5, 0);
  for (int i = 0; i < 40; ++i) Main68kWriteWord(0xC00000, Next(seed) & 0x3FF);
}

class CdPicture : public TestDiscFixture {
 protected:
  void SetUp() override { SetUpDisc("kivo_cdpicture_"); }
  void TearDown() override {
    SetShortcuts(true);
    ColorDepth32 = 1;
    TestDiscFixture::TearDown();
  }

  // Each frame's picture and state block; the picture changes a little
  // every frame (a plane entry and the vertical scroll).
  std::vector<uint64_t> pictures;
  std::vector<uint64_t> Run(bool shortcuts, bool depth32, int synced) {
    PerfectSynchro = synced;
    ColorDepth32 = depth32 ? 1 : 0;
    SetShortcuts(false);
    pictures.clear();
    const std::string cue = WriteBinCue(Build(images_), dir_).string();
    EXPECT_EQ(StartCdSystem(cue), 1) << CdStartError;
    // What outlives a start (the pads' counters) as the first start had it.
    std::string error;
    EXPECT_TRUE(kivo_test::SameStartAsFirst(cue, error)) << error;
    std::memset(FrameBuffer32, 0, sizeof FrameBuffer32);
    std::memset(FrameBuffer16, 0, sizeof FrameBuffer16);
    FillVdp();
    SetShortcuts(shortcuts);
    std::vector<uint64_t> out;
    std::vector<uint8_t> block(state_layout::kStateBufferSize);
    for (int f = 0; f < 90; ++f) {
      if (f % 3 == 0) {
        VdpAddress(1, 0xC000 + static_cast<uint32_t>(f) * 38);
        Main68kWriteWord(0xC00000, static_cast<uint32_t>(f) * 0x1357);
        VdpAddress(5, 0);
        Main68kWriteWord(0xC00000, static_cast<uint32_t>(f) * 5);
      }
      FrameRender();
      uint64_t h = depth32 ? Fnv(1469598103934665603ull, FrameBuffer32, sizeof FrameBuffer32)
                           : Fnv(1469598103934665603ull, FrameBuffer16, sizeof FrameBuffer16);
      const size_t n = StateBuild(block.data(), block.size());
      out.push_back(Fnv(h, block.data(), n));
      pictures.push_back(h);
    }
    CloseRom();
    return out;
  }
};

TEST_F(CdPicture, TheLineShortcutsChangeNoFrame) {
  if (IsSkipped()) return;
  struct Case {
    bool depth32;
    int synced;
  };
  for (const Case c : {Case{true, 0}, Case{false, 0}, Case{true, 1}}) {
    SCOPED_TRACE(::testing::Message() << (c.depth32 ? "32-bit" : "16-bit") << (c.synced ? ", synced" : ""));
    const std::vector<uint64_t> plain = Run(false, c.depth32, c.synced);
    const std::vector<uint64_t> plainPictures = pictures;
    const std::vector<uint64_t> fast = Run(true, c.depth32, c.synced);
    ASSERT_EQ(plain.size(), fast.size());
    for (size_t f = 0; f < plain.size(); ++f) ASSERT_EQ(plain[f], fast[f]) << "frame " << f << (plainPictures[f] != pictures[f] ? " picture" : " state");
    // The picture is no still screen: it changes from frame to frame.
    EXPECT_NE(pictures.front(), pictures.back());
  }
  PerfectSynchro = 0;
}

}  // namespace
