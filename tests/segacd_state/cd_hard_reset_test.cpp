// The Hard Reset command on a running CD machine: the machine after it runs
// as a fresh start of the same disc.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/start.h"
#include "core/state_layout.h"
#include "core/system.h"
#include "host/command_ids.h"
#include "host/update.h"
#include "host/window_proc.h"
#include "segacd/cd_start.h"
#include "support/shell/cd_machine.h"
#include "support/shell/state_machine.h"

namespace sl = state_layout;

namespace {

// The state block after count frames from the pads of frame 0 on, without
// the PSG: the console's reset does not reach it (it keeps playing what it
// played, as the reset is defined to), a fresh start silences it.
std::vector<uint8_t> RunThenBuild(uint32_t count) {
  for (uint32_t n = 0; n < count; ++n) cd_machine::RunFrame(n);
  std::vector<uint8_t> b = cd_machine::Build();
  std::fill_n(b.begin() + sl::kPsgRegisters, 16, 0);
  std::fill_n(b.begin() + sl::kPsgChip, 96, 0);
  return b;
}

TEST(CdHardReset, TheMachineRunsAsAFreshStartOfTheSameDisc) {
  state_test::InitOnce();
  constexpr uint32_t kAfter = 150;
  ASSERT_EQ(cd_machine::Start(state_test::TempFolder()), 1) << ::CdStartError;
  const std::vector<uint8_t> fresh = RunThenBuild(kAfter);
  // Reset in the boot code, while the sub CPU reads the disc, and later.
  for (const uint32_t before : {1u, 97u, 240u}) {
    SCOPED_TRACE(before);
    ASSERT_EQ(cd_machine::Start(state_test::TempFolder()), 1) << ::CdStartError;
    for (uint32_t n = 0; n < before; ++n) cd_machine::RunFrame(n);
    DispatchCommand(ID_HARD_RESET);
    EXPECT_TRUE(SystemFlags.CdStarted);
    EXPECT_EQ(FrameCount, 0u);
    const std::vector<uint8_t> reset = RunThenBuild(kAfter);
    ASSERT_EQ(reset.size(), fresh.size());
    size_t first = 0;
    while (first < fresh.size() && reset[first] == fresh[first]) ++first;
    EXPECT_EQ(first, fresh.size()) << "the state blocks differ first at byte " << first;
  }
  CloseRom();
}

}  // namespace
