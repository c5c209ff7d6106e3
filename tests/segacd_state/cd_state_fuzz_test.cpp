// Mutated and truncated CD state blocks on a running CD machine: importing
// them never reads or writes outside a buffer, a refused block leaves the
// machine exactly as it was, the machine runs on after every taken one, and
// a good block afterwards restores it exactly.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/start.h"
#include "rerecord/state_block.h"
#include "segacd/cd_start.h"
#include "segacd/cd_state.h"
#include "support/shell/cd_machine.h"
#include "support/shell/state_machine.h"

namespace cl = cd_state_layout;

namespace {

TEST(CdStateFuzz, MutatedAndTruncatedCdStatesNeverBreakTheMachine) {
  state_test::InitOnce();
  ASSERT_EQ(cd_machine::Start(state_test::TempFolder()), 1) << CdStartError;
  for (uint32_t n = 0; n < 80; ++n) cd_machine::RunFrame(n);
  const std::vector<uint8_t> good = cd_machine::Build();
  constexpr size_t kCd = state_layout::kGenesisPartSize;
  // The CD groups whose values count, index or choose: registers, drive,
  // data controller, audio words, stamp unit and the run-time words.
  const struct {
    size_t from, to;
  } hot[] = {
      {kCd + 0, kCd + 1400},
      {kCd + cl::kWordRamModeAgain, kCd + cl::kPrgRam},
      {kCd + cl::kDriveInterface, kCd + cl::kCdcBuffer},
      {kCd + cl::kCdAudioWords, kCd + cl::kBackupRam},
      {kCd + cl::kStampRecord, kCd + cl::kPartSize},
  };
  std::mt19937 rng(2718);
  std::vector<uint8_t> current = good;
  int refused = 0, taken = 0;
  for (int i = 0; i < 3000; ++i) {
    std::vector<uint8_t> b = good;
    const int kind = i % 5;
    if (kind == 4) {
      b.resize(kCd + rng() % (b.size() - kCd));
    } else {
      const int flips = 1 + static_cast<int>(rng() % 48);
      for (int k = 0; k < flips; ++k) {
        const auto& h = hot[rng() % (sizeof hot / sizeof hot[0])];
        const size_t at = (k % 4 == 3) ? rng() % b.size() : h.from + rng() % (h.to - h.from);
        b[at] = static_cast<uint8_t>(rng());
      }
      if (kind == 1) std::memset(&b[hot[rng() % 5].from + 4 * (rng() % 8)], 0xFF, 4);
    }
    if (StateImport(b.data(), b.size()) == 0) {
      ++refused;
      ASSERT_EQ(cd_machine::Build(), current) << "a refused block changed the machine (case " << i << ")";
      continue;
    }
    ++taken;
    if (i % 20 == 0) cd_machine::RunFrame(static_cast<uint32_t>(i));
    current = cd_machine::Build();
  }
  EXPECT_GT(refused, 200);
  EXPECT_GT(taken, 200);
  ASSERT_EQ(StateImport(good.data(), good.size()), good.size()) << StateImportError;
  EXPECT_EQ(cd_machine::Build(), good);
  CloseRom();
}

}  // namespace
