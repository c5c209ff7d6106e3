// Bounded mutation run of the GYM player: a recorded log damaged byte by
// byte and cut at random lengths plays to its end (or stops) without
// touching anything outside the chips' registers and the mix buffers.
#include <random>

#include "dump_fixture.h"

namespace {

using sound_test::DumpTest;

TEST_F(DumpTest, DamagedGymLogsPlaySafely) {
  // A log of register records of every kind, with end-of-frame records.
  std::vector<uint8_t> base;
  std::mt19937 rng(99);
  for (int frame = 0; frame < 20; ++frame) {
    for (int r = 0; r < 12; ++r) {
      base.push_back(static_cast<uint8_t>(1 + rng() % 2));
      base.push_back(static_cast<uint8_t>(0x22 + rng() % 0x96));
      base.push_back(static_cast<uint8_t>(rng()));
    }
    base.push_back(3);
    base.push_back(static_cast<uint8_t>(rng()));
    base.push_back(0);
  }
  SystemFlags.LoadedGame = nullptr;
  const std::string path = Path("damaged.gym");
  int tried = 0;
  for (int i = 0; i < 3000; ++i) {
    std::vector<uint8_t> b = base;
    int edits = 1 + static_cast<int>(rng() % 16);
    for (int e = 0; e < edits && !b.empty(); ++e) {
      size_t at = rng() % b.size();
      switch (rng() % 4) {
        case 0: b[at] = static_cast<uint8_t>(rng()); break;
        case 1: b[at] = static_cast<uint8_t>(rng() % 5); break;  // a record kind
        case 2: b.resize(at); break;
        case 3: b[at] ^= 0x80; break;
      }
    }
    std::filesystem::remove(path);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    ASSERT_EQ(GymStartPlay(path.c_str()), 1) << i;
    int frames = 0;
    while (GymPlayFrame() == 1) ASSERT_LE(++frames, static_cast<int>(b.size()) + 1);
    GymStopPlay();
    ++tried;
  }
  std::printf("GYM logs tried: %d\n", tried);
}

}  // namespace
