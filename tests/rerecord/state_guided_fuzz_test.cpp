// Genesis state blocks grown by coverage (guided in the clang sanitizer
// build) from a block of a running game: a refused block says why, a taken
// one is what the machine keeps (built again, it imports to the same
// block), and the good block afterwards restores the machine exactly.
#include <gtest/gtest.h>

#include <vector>

#include "core/start.h"
#include "rerecord/state_block.h"
#include "support/guided_fuzz.h"
#include "support/shell/state_machine.h"

namespace {

std::vector<uint8_t> gGood;

std::string ImportOneState(const uint8_t* data, size_t size) {
  std::string broken;
  if (StateImport(data, size) == 0) {
    if (StateImportError.empty()) broken = "a refused state without a reason";
  } else {
    const std::vector<uint8_t> once = state_test::Build();
    if (StateImport(once.data(), once.size()) != once.size()) broken = "the machine's own block was refused";
    else if (state_test::Build() != once) broken = "a taken state does not build again the same";
  }
  if (StateImport(gGood.data(), gGood.size()) != gGood.size() || state_test::Build() != gGood)
    broken = "the good state no longer restores the machine";
  return broken;
}

TEST(StateBlockFuzz, GuidedStatesAreTakenWholeOrRefusedWithAReason) {
  ASSERT_EQ(state_test::Start(state_test::SomeRom()), 1);
  for (uint32_t n = 0; n < 30; ++n) state_test::RunFrame(n);
  gGood = state_test::Build();
  const std::string seed(gGood.begin(), gGood.end());
  EXPECT_EQ(kivo_test::GuidedFuzz({seed}, kivo_test::FuzzIsGuided() ? 800 : 200, seed.size(), ImportOneState), "");
  CloseRom();
}

}  // namespace
