// The per-line CD timers: general timer sequences, the drive tick spacing,
// the stopwatch.
#include <vector>

#include "cd_fixture.h"

namespace {

using CdTimers = CdFixture;

uint32_t TimerRegister() { return Sub68kReadByte(0xFF8031); }

TEST_F(CdTimers, GeneralTimerSequences) {
  struct Case {
    const char* name;
    uint32_t reload;
    uint32_t mask;
    std::vector<uint32_t> reads;  // the register after lines 1, 2, ...
  } cases[] = {
      {"disabled, reload 5", 5, 0x00, {2, 0, 254, 252, 250, 248}},
      {"reload 0 freezes", 0, 0x08, {0, 0, 0}},
      {"enabled, reload 5", 5, 0x08, {2, 0, 3, 1, 4, 2}},
  };
  for (const Case& c : cases) {
    SetUp();
    Sub68kWriteByte(0xFF8033, c.mask);
    Sub68kWriteByte(0xFF8031, c.reload);
    for (size_t i = 0; i < c.reads.size(); ++i) {
      UpdateCdTimers();
      EXPECT_EQ(TimerRegister(), c.reads[i]) << c.name << " line " << i + 1;
    }
    if (c.mask == 0) {
      EXPECT_EQ(PendingLevels(), 0u) << c.name;
    }
  }
}

TEST_F(CdTimers, ReloadOfOneWrapsAfterTheInterrupt) {
  Sub68kWriteByte(0xFF8033, 0x08);
  Sub68kWriteByte(0xFF8031, 1);
  UpdateCdTimers();
  EXPECT_EQ(PendingLevels(), 1u << 3);
  EXPECT_EQ(CdGateSubRegs.TimerCounter, 0xFFEDE4u);
  EXPECT_EQ(TimerRegister(), 255u);
  ClearPending();
  int line = 1;
  while (PendingLevels() == 0 && line < 1000) {
    UpdateCdTimers();
    ++line;
  }
  EXPECT_EQ(line - 1, 124);  // lines from the first interrupt to the next
}

TEST_F(CdTimers, DriveTicksSeventyFiveTimesInSixtyFrames) {
  // A report pending at every tick shows when the ticks come.
  std::vector<int> tickLines;
  Sub68kWriteByte(0xFF8033, 0x10);
  for (int line = 0; line < 60 * 262; ++line) {
    CddState.ReportPending = 1;
    ClearPending();
    UpdateCdTimers();
    if (PendingLevels() & (1u << 4)) tickLines.push_back(line);
  }
  ASSERT_EQ(tickLines.size(), 75u);
  for (size_t i = 1; i < tickLines.size(); ++i) {
    const int gap = tickLines[i] - tickLines[i - 1];
    EXPECT_TRUE(gap == 209 || gap == 210) << gap;
  }
  SetCdTimersForRegion(true);
  CdDriveTickCounter = 0;
  int palTicks = 0;
  for (int line = 0; line < 50 * 312; ++line) {
    CddState.ReportPending = 1;
    ClearPending();
    UpdateCdTimers();
    if (PendingLevels() & (1u << 4)) ++palTicks;
  }
  EXPECT_EQ(palTicks, 75);
}

TEST_F(CdTimers, StopwatchTwelveBitsWrap) {
  CdGateMainRegs.Stopwatch = 0x0FFF0000;
  UpdateCdTimers();
  EXPECT_EQ(Main68kReadWord(0xA1200C), 0x001u);  // 0xFFF + 2.07 wraps to 1
}

TEST_F(CdTimers, DriveReportInterruptEdges) {
  // A rising report request with level 4 enabled raises it; a write never clears the bit.
  Sub68kWriteByte(0xFF8033, 0x10);
  Sub68kWriteByte(0xFF8037, 0x04);
  EXPECT_EQ(PendingLevels(), 1u << 4);
  ClearPending();
  CdDriveControl |= 4;  // set again (the export cleared it)
  Sub68kWriteByte(0xFF8037, 0x04);
  EXPECT_EQ(PendingLevels(), 0u);
  // Enabling level 4 while the bit is set raises it.
  Sub68kWriteByte(0xFF8033, 0x00);
  Sub68kWriteByte(0xFF8033, 0x10);
  EXPECT_EQ(PendingLevels(), 1u << 4);
  // The no-disc report carries its checksum.
  uint32_t sum = 0;
  for (uint32_t a = 0xFF8038; a <= 0xFF8040; ++a) sum += Sub68kReadByte(a);
  EXPECT_EQ(Sub68kReadByte(0xFF8041), ~sum & 0xF);
}

}  // namespace
