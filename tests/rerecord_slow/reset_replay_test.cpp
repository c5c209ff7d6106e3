// A reset in the middle of a scripted run: the frames after it do not depend
// on what the bus saw before it (the alternating 0xA11100 read starts over).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/main_bus.h"
#include "core/start.h"
#include "support/shell/state_machine.h"
#include "support/case_name.h"
#include "support/data.h"

using namespace state_test;

namespace {

std::vector<uint64_t> RunWithReset(const std::filesystem::path& rom, int extraToggleReads) {
  std::vector<uint64_t> hashes;
  if (Start(rom) != 1) return hashes;
  for (uint32_t n = 0; n < 100; ++n) RunFrame(n);
  for (int i = 0; i < extraToggleReads; ++i) Main68kReadByte(0xA11101);
  ResetGenesisSystem();
  for (uint32_t n = 100; n < 220; ++n) {
    RunFrame(n);
    hashes.push_back(FrameHash());
  }
  return hashes;
}

class ResetReplay : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(ResetReplay, FramesAfterAResetAreTheSameOnEveryRun) {
  KIVO_REQUIRE_DATA("roms");
  const std::filesystem::path rom = GetParam();
  if (rom.empty()) GTEST_SKIP() << "no ROM in the data folder";
  const std::vector<uint64_t> first = RunWithReset(rom, 0);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(RunWithReset(rom, 0), first);
  EXPECT_EQ(RunWithReset(rom, 1), first) << "a bus read before the reset showed after it";
}

INSTANTIATE_TEST_SUITE_P(DataFolder, ResetReplay,
                         ::testing::ValuesIn(kivo_test::DataCases("roms", {".bin", ".md", ".gen"})),
                         kivo_test::CaseNameBy<std::filesystem::path>(kivo_test::DataCaseName));

}  // namespace
