#include "support/shell/line_timing_check.h"

#include <gtest/gtest.h>

#include <string>

#include "core/state_layout.h"
#include "core/system.h"
#include "cpu/m68k/m68k.h"
#include "rerecord/state_block.h"

namespace state_test {

void ExpectHostileLineTimingRefused(const std::function<std::vector<uint8_t>()>& build,
                                    const std::function<void()>& runFrame) {
  namespace sl = state_layout;
  const std::vector<uint8_t> good = build();
  ASSERT_GT(good.size(), sl::kLineTiming + 12);
  const auto put32 = [](std::vector<uint8_t>& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
  };
  struct Case {
    size_t at;  // 0: the 68000's cycles per line, 8: the Z80's
    int32_t cycles;
    const char* says;
  } cases[] = {
      {0, 0, "68000"}, {0, 1, "68000"},  {0, 403, "68000"}, {0, 404, "68000"},
      {0, 4096, "68000"}, {0, -1, "68000"}, {8, 0, "Z80"}, {8, 167, "Z80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at) + ": " + std::to_string(c.cycles));
    std::vector<uint8_t> b = good;
    put32(b, sl::kLineTiming + c.at, c.cycles);
    EXPECT_EQ(StateImport(b.data(), b.size()), 0u);
    EXPECT_NE(StateImportError.find(c.says), std::string::npos) << StateImportError;
    EXPECT_EQ(build(), good);
  }
  // Reached some other way, such lines still give frames that end, their
  // targets never wrapping below the frame's start (with the wait-loop skip
  // off, which would otherwise pass over most of a wrapped target quickly).
  const bool skip = M68kShortcuts.SkipWaitLoops;
  M68kShortcuts.SkipWaitLoops = false;
  for (const int32_t cycles : {0, 1, 403}) {
    SCOPED_TRACE(cycles);
    LineTiming.CyclesPerLine68k = cycles;
    for (int frame = 0; frame < 2; ++frame) {
      runFrame();
      // The 68000's cycles of the frame: a few lines' worth at most, never
      // the billions of a wrapped target.
      EXPECT_LT(M68kReadOdometer(), 1u << 20);
    }
    EXPECT_EQ(LineTiming.CyclesPerLine68k, cycles);
  }
  LineTiming.CyclesPerLine68k = 488;
  LineTiming.CyclesPerLineZ80 = 0;
  runFrame();
  M68kShortcuts.SkipWaitLoops = skip;
  EXPECT_EQ(StateImport(good.data(), good.size()), good.size()) << StateImportError;
  EXPECT_EQ(build(), good);
}

}  // namespace state_test
