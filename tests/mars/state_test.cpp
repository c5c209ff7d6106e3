// A state taken from a running 32X program reproduces the following frames
// and sound exactly.
#include <vector>

#include "mars_fixture.h"
#include "rerecord/state_block.h"
#include "sound/sound.h"
#include "support/shell/line_timing_check.h"

namespace {

// A round trip plays a ROM up to some frame, builds a state block, records 90 frames of picture
// and sound, loads the block and records 90 more, which must match the first 90. The block is then
// loaded again and rebuilt, so an import must also bring back what a build stores. The other tests
// hand StateImport blocks that it must refuse. Everything runs on one global machine, so each test
// starts its ROM and closes it at the end.
struct Frame {
  uint32_t picture, sound;
  bool operator==(const Frame&) const = default;
};

// Moves the machine on by n frames, so a second call continues after the first unless a state is
// loaded in between. Only the left mix buffer enters the sound CRC.
std::vector<Frame> Record(int n) {
  std::vector<Frame> out;
  for (int i = 0; i < n; ++i) {
    FrameRender();
    out.push_back({mars_test::FrameCrc(), mars_test::Crc32(MixBufferLeft, sizeof(int32_t) * SamplesPerFrame)});
  }
  return out;
}

void RoundTrip(const std::filesystem::path& rom, int before) {
  mars_test::UseTestBootRoms();
  ColorDepth32 = 1;
  ASSERT_TRUE(mars_test::Start(rom)) << RomLoadError;
  for (int i = 0; i < before; ++i) FrameRender();
  std::vector<uint8_t> block(state_layout::kStateBufferSize);
  const size_t size = StateBuild(block.data(), block.size());
  ASSERT_EQ(size, state_layout::kMarsBlockSize);
  const std::vector<Frame> first = Record(90);
  ASSERT_EQ(StateImport(block.data(), block.size()), size) << StateImportError;
  const std::vector<Frame> second = Record(90);
  EXPECT_TRUE(first == second);
  // The block taken again at the same point is the same block.
  ASSERT_EQ(StateImport(block.data(), block.size()), size);
  // A fresh zeroed buffer, so a match cannot come from bytes left by the first build.
  std::vector<uint8_t> again(state_layout::kStateBufferSize);
  ASSERT_EQ(StateBuild(again.data(), again.size()), size);
  EXPECT_TRUE(std::equal(block.begin(), block.begin() + static_cast<long>(size), again.begin()));
  CloseRom();
}

TEST(MarsState, RoundTripOnTheTestCartridge) {
  KIVO_REQUIRE_MARS_IMAGES();
  RoundTrip(mars_test::Image("cart.32x"), 10);
}

TEST(MarsState, RoundTripOnTheSuiteMenu) {
  KIVO_REQUIRE_MARS_IMAGES();
  KIVO_REQUIRE_DATA("32x");
  const auto rom = kivo_test::DataDir() / "32x" / "240p-test-suite" / "240pMars-v1.0.32x";
  if (!std::filesystem::exists(rom)) GTEST_SKIP() << rom << " not found";
  RoundTrip(rom, 250);
}

TEST(MarsState, AGenesisBlockIsRefusedWhileA32xGameRuns) {
  KIVO_REQUIRE_MARS_IMAGES();
  mars_test::UseTestBootRoms();
  ASSERT_TRUE(mars_test::Start(mars_test::Image("cart.32x")));
  std::vector<uint8_t> block(state_layout::kStateBufferSize);
  ASSERT_EQ(StateBuild(block.data(), block.size()), state_layout::kMarsBlockSize);
  // The bytes are those of a valid 32X block; only the length passed is the Genesis one. The
  // import must return 0 and set StateImportError.
  EXPECT_EQ(StateImport(block.data(), state_layout::kGenesisBlockSize), 0u);
  EXPECT_FALSE(StateImportError.empty());
  CloseRom();
}

TEST(MarsState, LineLengthsNoRegionGivesAreRefused) {
  KIVO_REQUIRE_MARS_IMAGES();
  mars_test::UseTestBootRoms();
  ASSERT_TRUE(mars_test::Start(mars_test::Image("cart.32x"))) << RomLoadError;
  for (int i = 0; i < 10; ++i) FrameRender();
  const auto build = [] {
    std::vector<uint8_t> block(state_layout::kStateBufferSize);
    block.resize(StateBuild(block.data(), block.size()));
    return block;
  };
  state_test::ExpectHostileLineTimingRefused(build, [] { FrameRender(); });
  CloseRom();
}

}  // namespace
