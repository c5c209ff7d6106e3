// Bounded mutation runs over what a user hands the 32X: cartridges and boot
// ROMs of any size and content, and damaged state blocks. Every run must stay
// inside the machine's buffers (the sanitizer builds check it) and end.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>

#include "../mars_fixture.h"
#include "core/main_bus.h"
#include "rerecord/state_block.h"
#include "support/guided_fuzz.h"

namespace {

class TempDir {
 public:
  TempDir() {
    path_ = std::filesystem::temp_directory_path() / ("kivo_mars_fuzz_" + std::to_string(getpid()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::filesystem::path Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const auto p = path_ / name;
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
    return p;
  }

 private:
  std::filesystem::path path_;
};

std::vector<uint8_t> RandomBytes(std::mt19937& rng, size_t n) {
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

TEST(MarsFuzz, AnyCartridgeAndBootRomsStayInside) {
  TempDir dir;
  std::mt19937 rng(32);
  const size_t sizes[] = {0, 1, 0x3F1, 0x800, 0x10000, 0x200001, 0x400000, 0x5A0000};
  int started = 0, refused = 0;
  for (int round = 0; round < 48; ++round) {
    SCOPED_TRACE(round);
    const size_t size = sizes[round % 8];
    std::vector<uint8_t> rom = RandomBytes(rng, size);
    if (size >= 0x200) std::memcpy(rom.data() + 0x100, "SEGA 32X", 8);
    Mars68kBiosPath = dir.Write("v.bin", RandomBytes(rng, rng() % 300)).string();
    MarsMasterBiosPath = dir.Write("m.bin", RandomBytes(rng, rng() % 2100)).string();
    MarsSlaveBiosPath = dir.Write("s.bin", RandomBytes(rng, rng() % 1100)).string();
    const auto path = dir.Write("c.32x", rom);
    if (!mars_test::Start(path)) {
      // A refusal says why and leaves nothing running.
      ++refused;
      EXPECT_FALSE(RomLoadError.empty());
      EXPECT_EQ(SystemFlags.Started32x, 0);
      continue;
    }
    ++started;
    // Random register traffic from the 68000 side on top of the program's own.
    for (int i = 0; i < 200; ++i) {
      const uint32_t a = 0xA15100 + (rng() % 0x300);
      if (rng() & 1)
        Main68kWriteWord(a & ~1u, rng() & 0xFFFF);
      else
        Main68kWriteByte(a, rng() & 0xFF);
    }
    // And from both SH2s, into every region they reach.
    const uint32_t bases[] = {0x20004000, 0x00004100, 0x20004200, 0x04000000, 0x24020000, 0x06000000,
                              0x02000000, 0xC0000000, 0xFFFFFE00};
    for (int i = 0; i < 300; ++i) {
      Sh2Context* c = (rng() & 1) ? &SlaveSh2 : &MasterSh2;
      const uint32_t a = bases[rng() % 9] + (rng() % 0x40000);
      const uint32_t d = static_cast<uint32_t>(rng());
      switch (rng() % 6) {
        case 0: Sh2WriteByte(c, a, d & 0xFF); break;
        case 1: Sh2WriteWord(c, a & ~1u, d & 0xFFFF); break;
        case 2: Sh2WriteLong(c, a & ~3u, d); break;
        case 3: Sh2ReadByte(c, a); break;
        case 4: Sh2ReadWord(c, a & ~1u); break;
        default: Sh2ReadLong(c, a & ~3u); break;
      }
    }
    for (int f = 0; f < 3; ++f) FrameRender();
    // The registers keep only the bits they have.
    EXPECT_LE(MarsRegisters.HCount, 0xFFu);
    CloseRom();
  }
  // Both ends are reached: files refused, and damaged games that run.
  EXPECT_GT(refused, 0);
  EXPECT_GT(started, 0);
}

TEST(MarsFuzz, DamagedStatesLoadInsideTheLimits) {
  KIVO_REQUIRE_MARS_IMAGES();
  mars_test::UseTestBootRoms();
  ASSERT_TRUE(mars_test::Start(mars_test::Image("cart.32x")));
  for (int f = 0; f < 20; ++f) FrameRender();
  std::vector<uint8_t> good(state_layout::kStateBufferSize);
  const size_t size = StateBuild(good.data(), good.size());
  ASSERT_NE(size, 0u);
  std::mt19937 rng(7);
  std::vector<uint8_t> bad;
  int refused = 0, taken = 0;
  for (int round = 0; round < 150; ++round) {
    bad = good;
    const size_t part = state_layout::kGenesisPartSize;
    for (int k = 0; k < 64; ++k) {
      // Mostly the 32X part's registers and CPU words, sometimes anywhere.
      const size_t at = (rng() % 4) ? part + (rng() % 5000) + ((rng() & 1) ? 4928 : 0)
                                    : (rng() % 3 ? part + 272000 + rng() % 300 : rng() % size);
      bad[at] = static_cast<uint8_t>(rng());
    }
    bad[part + 539008 + rng() % 96] = static_cast<uint8_t>(rng());
    // A refused block says why and changes nothing; a taken one is cut to
    // what the machine keeps, so that it gives the same block again.
    std::vector<uint8_t> before(state_layout::kStateBufferSize);
    ASSERT_EQ(StateBuild(before.data(), before.size()), size);
    if (StateImport(bad.data(), round % 10 == 0 ? rng() % size : size) == 0) {
      ++refused;
      EXPECT_FALSE(StateImportError.empty()) << round;
      std::vector<uint8_t> after(state_layout::kStateBufferSize);
      ASSERT_EQ(StateBuild(after.data(), after.size()), size);
      EXPECT_TRUE(after == before) << round;
    } else {
      ++taken;
      std::vector<uint8_t> once(state_layout::kStateBufferSize), twice(state_layout::kStateBufferSize);
      ASSERT_EQ(StateBuild(once.data(), once.size()), size);
      ASSERT_EQ(StateImport(once.data(), size), size) << StateImportError;
      ASSERT_EQ(StateBuild(twice.data(), twice.size()), size);
      EXPECT_TRUE(once == twice) << round;
    }
    FrameRender();
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(taken, 0);
  CloseRom();
}

// 32X state blocks grown by coverage (guided in the clang sanitizer
// build): a refused block says why and changes nothing, a taken one builds
// again the same, and the good block afterwards restores the machine.
std::vector<uint8_t> gGood;
size_t gGoodSize = 0;

std::vector<uint8_t> BuildNow() {
  std::vector<uint8_t> b(state_layout::kStateBufferSize);
  b.resize(StateBuild(b.data(), b.size()));
  return b;
}

std::string ImportOneMarsState(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> good(gGood.begin(), gGood.begin() + static_cast<long>(gGoodSize));
  std::string broken;
  if (StateImport(data, size) == 0) {
    if (StateImportError.empty()) broken = "a refused state without a reason";
    else if (BuildNow() != good) broken = "a refused state changed the machine";
  } else {
    const std::vector<uint8_t> once = BuildNow();
    if (StateImport(once.data(), once.size()) != once.size()) broken = "the machine's own block was refused";
    else if (BuildNow() != once) broken = "a taken state does not build again the same";
    if (StateImport(good.data(), good.size()) != good.size() || BuildNow() != good)
      broken = "the good state no longer restores the machine";
  }
  return broken;
}

TEST(MarsFuzz, GuidedStatesAreTakenWholeOrRefusedUnchanged) {
  KIVO_REQUIRE_MARS_IMAGES();
  mars_test::UseTestBootRoms();
  ASSERT_TRUE(mars_test::Start(mars_test::Image("cart.32x")));
  for (int f = 0; f < 20; ++f) FrameRender();
  gGood = BuildNow();
  gGoodSize = gGood.size();
  ASSERT_NE(gGoodSize, 0u);
  const std::string seed(gGood.begin(), gGood.end());
  EXPECT_EQ(kivo_test::GuidedFuzz({seed}, kivo_test::FuzzIsGuided() ? 600 : 100, seed.size(), ImportOneMarsState),
            "");
  CloseRom();
}

}  // namespace
