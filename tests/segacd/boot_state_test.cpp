// States of the test disc's boot (the assembled boot ROM and disc programs
// of test_disc.h, as a BIN with a cue sheet and audio tracks): a state saved
// at any frame of the programs (sector reads by DMA and through the host
// data port, the stamp unit, the PCM chip, CD audio) loads back to the same
// following frames, and a run resumed from a state ends as the whole run does.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "core/main_bus.h"
#include "core/memory.h"
#include "core/settings.h"
#include "core/start.h"
#include "core/system.h"
#include "core/temp_dir.h"
#include "host/update.h"
#include "rerecord/files.h"
#include "rerecord/rerecord.h"
#include "rerecord/state_block.h"
#include "segacd/cd_memory.h"
#include "segacd/cd_start.h"
#include "segacd/segacd.h"
#include "sound/sound.h"
#include "test_disc.h"
#include "test_disc_fixture.h"
#include "video/vdp/vdp.h"

namespace {

namespace fs = std::filesystem;
using namespace test_disc;

constexpr uint32_t kIpResults = 0xFFF000;
constexpr int kFrameLimit = 600;
constexpr uint16_t kDone = 'D' << 8 | 'N';

uint64_t Fnv(uint64_t h, const void* p, size_t n) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  return h;
}

// The frame buffer, the frame's sound and every RAM of both CPUs.
uint64_t MachineHash() {
  uint64_t h = Fnv(1469598103934665603ull, Main68kRam, kMain68kRamSize);
  h = Fnv(h, FrameBuffer32, sizeof FrameBuffer32);
  h = Fnv(h, MixBufferLeft, sizeof(int32_t) * static_cast<size_t>(SamplesPerFrame));
  h = Fnv(h, MixBufferRight, sizeof(int32_t) * static_cast<size_t>(SamplesPerFrame));
  h = Fnv(h, PrgRam, kPrgRamSize);
  return Fnv(h, &WordRam, sizeof WordRam);
}

std::vector<uint8_t> Build() {
  std::vector<uint8_t> b(state_layout::kStateBufferSize);
  b.resize(StateBuild(b.data(), b.size()));
  return b;
}

class CdBootState : public TestDiscFixture {
 protected:
  void SetUp() override {
    SetUpDisc("kivo_cdbootstate_");
    if (IsSkipped()) return;
    cue_ = WriteBinCue(Build(images_), dir_);
    ASSERT_EQ(StartCdSystem(cue_.string()), 1) << CdStartError;
  }
  static bool Done() { return Main68kReadWord(kIpResults + 10) == kDone; }
  static std::vector<uint64_t> Frames(int n) {
    std::vector<uint64_t> h;
    for (int i = 0; i < n && !Done(); ++i) {
      FrameRender();
      h.push_back(MachineHash());
    }
    return h;
  }
  fs::path cue_;
};

TEST_F(CdBootState, AStateOfEveryFrameLoadsBackToTheSameFrames) {
  std::set<uint16_t> stages;
  int frame = 0;
  for (; frame < kFrameLimit && !Done(); ++frame) {
    stages.insert(CdGateMainRegs.Status[3]);
    SCOPED_TRACE(testing::Message() << "frame " << frame << ", stage " << std::hex << CdGateMainRegs.Status[3]);
    const std::vector<uint8_t> saved = Build();
    ASSERT_EQ(saved.size(), state_layout::kCdBlockSize);
    const std::vector<uint64_t> first = Frames(6);
    ASSERT_EQ(StateImport(saved.data(), saved.size()), saved.size()) << StateImportError;
    ASSERT_EQ(Build(), saved);
    ASSERT_EQ(Frames(static_cast<int>(first.size())), first);
    ASSERT_EQ(StateImport(saved.data(), saved.size()), saved.size());
    FrameRender();
  }
  EXPECT_TRUE(Done()) << "the disc's programs did not end";
  EXPECT_GE(stages.size(), 3u) << "the programs passed too few stages at frame ends";
}

TEST_F(CdBootState, ARunResumedFromAStateEndsAsTheWholeRunDoes) {
  for (int i = 0; i < 40; ++i) FrameRender();
  const std::vector<uint8_t> saved = Build();
  int frames = 0;
  while (!Done() && frames < kFrameLimit) FrameRender(), ++frames;
  ASSERT_TRUE(Done());
  const uint64_t end = MachineHash();
  // Further frames change the machine; the state brings it back to frame 40.
  for (int i = 0; i < 30; ++i) FrameRender();
  ASSERT_EQ(StateImport(saved.data(), saved.size()), saved.size()) << StateImportError;
  int again = 0;
  while (!Done() && again < kFrameLimit) FrameRender(), ++again;
  EXPECT_EQ(again, frames);
  EXPECT_EQ(MachineHash(), end);
}

}  // namespace
