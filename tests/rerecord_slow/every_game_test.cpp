// Every game of the data folder: a state saved at frame 200 (in memory and as
// a slot file) replays the next 400 frames exactly, also when saved with SRAM
// mapped, during a Z80 bus request and right after a DMA command.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/system.h"
#include "rerecord/files.h"
#include "rerecord/rerecord.h"
#include "rerecord/state_block.h"
#include "support/shell/state_machine.h"
#include "support/case_name.h"
#include "support/data.h"
#include "video/vdp/vdp.h"

using namespace state_test;

namespace {

// Runs a game for 200 frames, brings the machine into the condition a Moment stands for, and saves
// it both to a buffer and to a file. CheckGame then records hashes of the next 400 frames as the
// reference, and restores and replays them twice, once from each copy. FrameHash decides the
// result; RamHash and the FNV-1a hash of FrameBuffer32 taken here only tell in the failure message
// which part differs. Games picks the ROM paths, and both parameterized suites run them through
// CheckGame.
uint64_t PictureHash() {
  uint64_t h = 1469598103934665603ull;
  const uint8_t* b = reinterpret_cast<const uint8_t*>(FrameBuffer32);
  for (size_t i = 0; i < sizeof FrameBuffer32; ++i) h = (h ^ b[i]) * 1099511628211ull;
  return h;
}

enum class Moment { Plain, BusRequest, AfterDma, SramMapped };

void Prepare(Moment m) {
  switch (m) {
    case Moment::Plain:
      break;
    case Moment::BusRequest:
      SystemFlags.Z80State |= 2;
      break;
    case Moment::AfterDma:  // a 68000-to-VRAM transfer of work RAM, partly charged
      // Registers 0x13 and 0x14 take a length of 0x0080 words. Registers 0x15 to 0x17 take 00, 80
      // and 7F, the word address 0x7F8000, which doubled is 0xFF0000, the start of work RAM.
      // Register 1 has to be set before the final two command words: its value 0x74 holds the DMA
      // enable bit (0x10), without which they would start no transfer.
      VdpWriteControl(0x8174);
      VdpWriteControl(0x9380);
      VdpWriteControl(0x9400);
      VdpWriteControl(0x9500);
      VdpWriteControl(0x9680);
      VdpWriteControl(0x977F);
      VdpWriteControl(0x4000);
      VdpWriteControl(0x0080);
      break;
    case Moment::SramMapped:
      SramState.SramStart = 0x200000;
      SramState.SramEnd = 0x20FFFF;
      SramState.SramEnabled = SramState.SramWritable = 1;
      Sram[3] = 0x99;
      break;
  }
}

void CheckGame(const std::filesystem::path& rom, Moment m) {
  ASSERT_EQ(Start(rom), 1) << rom;
  for (uint32_t n = 0; n < 200; ++n) RunFrame(n);
  Prepare(m);
  const std::vector<uint8_t> saved = Build();
  StateSlot = 1;
  const std::string file = StateFileName();
  ASSERT_EQ(StateSaveFile(file), 1);
  std::vector<uint64_t> hashes, ramHashes, pictureHashes;
  for (uint32_t n = 200; n < 600; ++n) {
    RunFrame(n);
    hashes.push_back(FrameHash());
    ramHashes.push_back(RamHash());
    pictureHashes.push_back(PictureHash());
  }
  // Pass 1 begins where the replay of pass 0 ended, so each restore has to take the machine back
  // over 400 frames.
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 0) {
      ASSERT_EQ(StateImport(saved.data(), saved.size()), saved.size());
    } else {
      ASSERT_EQ(StateLoadFile(file), 1);
    }
    const std::vector<uint8_t> again = Build();
    // The loop below indexes both buffers up to saved.size(), so the sizes have to agree first.
    ASSERT_EQ(again.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i)
      ASSERT_EQ(again[i], saved[i]) << rom << ": build, import, build differs at byte " << i;
    for (uint32_t n = 200; n < 600; ++n) {
      RunFrame(n);
      ASSERT_EQ(FrameHash(), hashes[n - 200])
          << rom << " frame " << n << " pass " << pass << (RamHash() == ramHashes[n - 200] ? " (RAM equal)" : " (RAM differs)")
          << (PictureHash() == pictureHashes[n - 200] ? " (picture equal)" : " (picture differs)");
    }
  }
}

// The games of the data folder, a case each (every third of them for the
// awkward moments); one empty case that reports the skip when there is none.
std::vector<std::filesystem::path> Games(size_t step) {
  const auto roms = kivo_test::DataFiles("roms", {".bin", ".md", ".gen"});
  std::vector<std::filesystem::path> games;
  // With seven ROMs, a step of 3 takes the indexes 0, 3 and 6.
  for (size_t i = 0; i < roms.size(); i += step) games.push_back(roms[i]);
  if (games.empty()) games.push_back({});
  return games;
}

// Parameters are bound to a suite, so the two lists need a fixture class each.
class EveryGame : public ::testing::TestWithParam<std::filesystem::path> {};
class EveryThirdGame : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(EveryGame, AStateReplaysTheFramesThatFollowedIt) {
  KIVO_REQUIRE_DATA("roms");
  if (GetParam().empty()) GTEST_SKIP() << "no ROM in the data folder";
  CheckGame(GetParam(), Moment::Plain);
}

TEST_P(EveryThirdGame, StatesTakenAtAwkwardMomentsReplayToo) {
  KIVO_REQUIRE_DATA("roms");
  if (GetParam().empty()) GTEST_SKIP() << "no ROM in the data folder";
  for (const Moment m : {Moment::BusRequest, Moment::AfterDma, Moment::SramMapped}) CheckGame(GetParam(), m);
}

INSTANTIATE_TEST_SUITE_P(DataFolder, EveryGame, ::testing::ValuesIn(Games(1)),
                         kivo_test::CaseNameBy<std::filesystem::path>(kivo_test::DataCaseName));
INSTANTIATE_TEST_SUITE_P(DataFolder, EveryThirdGame, ::testing::ValuesIn(Games(3)),
                         kivo_test::CaseNameBy<std::filesystem::path>(kivo_test::DataCaseName));

}  // namespace
