// CD state blocks grown by coverage (guided in the clang sanitizer build)
// on a running CD machine: a refused block says why and leaves the machine
// exactly as it was, a taken one builds again the same, and the good block
// afterwards restores the machine exactly.
#include <gtest/gtest.h>

#include <vector>

#include "core/start.h"
#include "rerecord/state_block.h"
#include "segacd/cd_start.h"
#include "support/guided_fuzz.h"
#include "support/shell/cd_machine.h"
#include "support/shell/state_machine.h"

namespace {

std::vector<uint8_t> gGood;

std::string ImportOneCdState(const uint8_t* data, size_t size) {
  std::string broken;
  if (StateImport(data, size) == 0) {
    if (StateImportError.empty()) broken = "a refused state without a reason";
    else if (cd_machine::Build() != gGood) broken = "a refused state changed the machine";
  } else {
    const std::vector<uint8_t> once = cd_machine::Build();
    if (StateImport(once.data(), once.size()) != once.size()) broken = "the machine's own block was refused";
    else if (cd_machine::Build() != once) broken = "a taken state does not build again the same";
    if (StateImport(gGood.data(), gGood.size()) != gGood.size() || cd_machine::Build() != gGood)
      broken = "the good state no longer restores the machine";
  }
  return broken;
}

TEST(CdStateFuzz, GuidedCdStatesAreTakenWholeOrRefusedUnchanged) {
  state_test::InitOnce();
  ASSERT_EQ(cd_machine::Start(state_test::TempFolder()), 1) << CdStartError;
  for (uint32_t n = 0; n < 40; ++n) cd_machine::RunFrame(n);
  gGood = cd_machine::Build();
  const std::string seed(gGood.begin(), gGood.end());
  EXPECT_EQ(kivo_test::GuidedFuzz({seed}, kivo_test::FuzzIsGuided() ? 600 : 150, seed.size(), ImportOneCdState),
            "");
  CloseRom();
}

}  // namespace
