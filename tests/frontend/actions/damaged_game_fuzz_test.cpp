// Whole games on damaged cartridges: the homebrew ROMs of the data folder
// with random bytes of their code and header overwritten, started and run
// for a second each on the real CPUs, video and sound. Whatever the damaged
// code does (wild jumps, odd addresses, DMA from anywhere, bad VDP writes),
// the machine stays inside its buffers.
#include <fstream>
#include <random>

#include "tests/frontend/actions/actions_fixture.h"

namespace {

using DamagedGame = ActionsTest;

TEST_F(DamagedGame, DamagedCartridgesRunSafely) {
  KIVO_REQUIRE_DATA("roms");
  auto roms = kivo_test::DataFiles("roms", {".bin", ".md", ".gen", ".smd"});
  ASSERT_FALSE(roms.empty());
  std::mt19937 rng(31337);
  int games = 0, frames = 0;
  for (int i = 0; i < 24; ++i) {
    const auto& original = roms[static_cast<size_t>(i) % roms.size()];
    std::ifstream in(original, std::ios::binary);
    std::vector<char> image((std::istreambuf_iterator<char>(in)), {});
    if (image.size() < 0x400) continue;
    // Up to a few hundred damaged bytes, most of them in the first 64 KB
    // (the vectors, the header and the start of the code).
    int edits = 1 + static_cast<int>(rng() % 300);
    for (int e = 0; e < edits; ++e) {
      size_t span = (rng() % 4) ? std::min<size_t>(image.size(), 0x10000) : image.size();
      image[rng() % span] = static_cast<char>(rng());
    }
    auto path = folder / ("damaged" + std::to_string(i) + ".bin");
    std::ofstream(path, std::ios::binary).write(image.data(), static_cast<std::streamsize>(image.size()));
    int result = LoadAndStartRom(path.string());
    ASSERT_TRUE(result == 1 || result == -1) << result;
    if (result != 1) {
      // A refusal says why and leaves nothing running.
      EXPECT_FALSE(RomLoadError.empty());
      EXPECT_EQ(SystemFlags.LoadedGame, nullptr);
      continue;
    }
    ++games;
    for (int f = 0; f < 60; ++f, ++frames) RunOneUpdate();
    CloseRom();
  }
  std::printf("damaged games run: %d, frames: %d\n", games, frames);
  EXPECT_GT(games, 0);
}

}  // namespace
