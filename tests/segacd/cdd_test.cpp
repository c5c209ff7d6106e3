// The drive's commands and reports through the mailbox registers, against a
// small disc: a data track and two audio tracks.
#include "cd_fixture.h"
#include "segacd/cd_toc.h"
#include "segacd/cdd.h"

namespace {

class Cdd : public CdFixture {
 protected:
  void SetUp() override {
    CdFixture::SetUp();
    CdToc = {};
    CdToc.FirstTrack = 1;
    CdToc.LastTrack = 3;
    CdToc.Entries[0] = {1, 1, 0, 2, 0};
    CdToc.Entries[1] = {0, 2, 10, 0, 0};
    CdToc.Entries[2] = {0, 3, 20, 0, 0};
    CdToc.Entries[3] = {0, 4, 30, 0, 0};
    CddState.DiscPresent = 1;
    CddState.ImageKind = 2;
  }
  // Sends command c0 with nibbles c1..c8 and runs a tick; returns R0..R9.
  std::vector<int> Command(std::vector<int> nibbles, bool tick = true) {
    nibbles.resize(10, 0);
    for (int i = 0; i < 9; ++i) SubPutByte(0xFF8042 + i, nibbles[i]);
    SubPutByte(0xFF804B, nibbles[9]);
    if (tick) CdDriveTick();
    std::vector<int> r;
    for (int i = 0; i < 10; ++i) r.push_back(static_cast<int>(SubByte(0xFF8038 + i)));
    return r;
  }
};

using R = std::vector<int>;

TEST_F(Cdd, ResetStatusAndChecksum) {
  CddReset();
  R r;
  for (int i = 0; i < 10; ++i) r.push_back(static_cast<int>(SubByte(0xFF8038 + i)));
  EXPECT_EQ(r, (R{0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF}));
  // A status command keeps a report whose R0 is not 2, 7 or E.
  EXPECT_EQ(Command({0}), (R{0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF}));
  CddState.Report[0] = 0x400;
  ExportCddStatus();
  EXPECT_EQ(SubByte(0xFF8041), 0xBu);
}

TEST_F(Cdd, TocRequests) {
  struct Case {
    std::vector<int> command;
    R report;  // R0-R8
  };
  CddState.CurrentLba = 45000 + 75;  // 10:03:00, 3 s into track 2
  const Case cases[] = {
      {{2, 0, 0, 0}, {4, 0, 1, 0, 0, 3, 0, 0, 0}},
      {{2, 0, 0, 1}, {4, 1, 0, 0, 0, 3, 0, 0, 0}},
      {{2, 0, 0, 2}, {4, 2, 0, 2, 0, 0, 0, 0, 0}},
      {{2, 0, 0, 3}, {4, 3, 3, 0, 0, 0, 0, 0, 0}},
      {{2, 0, 0, 4}, {4, 4, 0, 1, 0, 3, 0, 0, 0}},
      {{2, 0, 0, 5, 0, 0}, {4, 5, 0, 0, 0, 2, 0x8, 0, 1}},   // track 0 is clamped to 1, a data track
      {{2, 0, 0, 5, 0, 3}, {4, 5, 2, 0, 0, 0, 0, 0, 3}},
      {{2, 0, 0, 5, 9, 9}, {4, 5, 2, 0, 0, 0, 0, 0, 3}},
  };
  for (const Case& c : cases) {
    R r = Command(c.command);
    r.resize(9);
    EXPECT_EQ(r, c.report) << c.command[3];
  }
  // Above 5: report code F, R0 kept, nothing else changes.
  R r = Command({2, 0, 0, 6});
  EXPECT_EQ(r[0], 4);
  EXPECT_EQ(r[1], 0xF);
}

TEST_F(Cdd, RelativeTimeInThePregapIsZero) {
  CddState.CurrentLba = -100;  // in the lead-in before track 1
  R r = Command({2, 0, 0, 1});
  EXPECT_EQ(R(r.begin() + 2, r.begin() + 8), (R{0, 0, 0, 0, 0, 0}));
}

TEST_F(Cdd, PlayStartsAfterFiveTicks) {
  CddState.DriveStatus = kDrivePaused;
  R r = Command({3, 0, 0, 0, 0, 2, 0, 0});  // 00:02:00
  EXPECT_EQ(CddState.CurrentLba, 0);
  EXPECT_EQ(r[0], 1);
  EXPECT_EQ(r[1], 2);
  EXPECT_EQ(r[3], 1);
  EXPECT_EQ(CddState.ReadDelay, 4);  // five, one tick gone
  EXPECT_TRUE(CdDriveControl & kCdDataFlag);
  EXPECT_EQ(CddState.DriveStatus, kDrivePlaying);
}

TEST_F(Cdd, ScanningMovesTenSectorsATick) {
  CddState.CurrentLba = -145;
  Command({9});
  CdDriveTick();
  EXPECT_EQ(CddState.CurrentLba, -150);
  CddState.CurrentLba = 0;
  Command({8}, false);
  for (int i = 0; i < 75; ++i) CdDriveTick();
  EXPECT_EQ(CddState.CurrentLba, 750);
}

TEST_F(Cdd, TrackHundredReportsAsA2InPlayAnd99InScans) {
  EXPECT_EQ(CddBcdPair(100), 0x909);
  CddState.CurrentTrack = 100;
  R r = Command({8});
  EXPECT_EQ(r[2], 9);
  EXPECT_EQ(r[3], 9);
}

TEST_F(Cdd, CodesFiveAndElevenRaiseNoInterrupt) {
  SubPutByte(0xFF8033, 0x10);
  for (int code : {5, 11, 14}) {
    ClearPending();
    Command({code});
    EXPECT_EQ(PendingLevels() & 0x10, 0u) << code;
  }
}

TEST_F(Cdd, TrayStateMachine) {
  Command({13});
  EXPECT_EQ(CddState.DriveStatus, kDriveTrayOpen);
  EXPECT_EQ(CddState.DiscPresent, 0);
  R r = Command({13});  // already open
  EXPECT_EQ(r[0], 5);
  r = Command({3, 0, 0, 2});
  EXPECT_EQ(r[0], 5);
  EXPECT_EQ(CddState.DriveStatus, kDriveTrayOpen);
  // The close asks for a file; nobody answers here, so the tray stays open
  // and the report is all zeros.
  r = Command({12});
  EXPECT_EQ(CddState.DriveStatus, kDriveTrayOpen);
  EXPECT_EQ(R(r.begin(), r.begin() + 9), (R{0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(Cdd, NoDiscReportsStatusZero) {
  CddState.DiscPresent = 0;
  R r = Command({3, 0, 0, 2});
  EXPECT_EQ(r[0], 0);
  EXPECT_EQ(CddState.DriveStatus, kDriveNoDisc);
}

TEST(CdToc, TimeOperations) {
  Msf m;
  LbaToMsf(-150, m);
  EXPECT_EQ(PackMsf(m), 0u);
  LbaToMsf(-151, m);
  EXPECT_EQ(PackMsf(m), 0u);
  LbaToMsf(0, m);
  EXPECT_EQ(PackMsf(m), 0x000200u);
  EXPECT_EQ(MsfToLba(Msf{99, 59, 74}), 449849);
  struct Case {
    Msf from;
    int frames, seconds;
    Msf to;
  };
  const Case cases[] = {{{0, 59, 74}, 1, 0, {1, 0, 0}}, {{1, 0, 0}, -1, 0, {0, 59, 74}}, {{0, 0, 0}, 0, 4, {0, 4, 0}},
                        {{0, 2, 0}, 45000, 0, {10, 2, 0}}};
  for (const Case& c : cases) {
    Msf x = c.from;
    MsfAdd(x, c.frames, c.seconds);
    EXPECT_EQ(PackMsf(x), PackMsf(c.to));
  }
}

TEST(CdToc, TrackLookupsClamp) {
  CdToc = {};
  CdToc.FirstTrack = 1;
  CdToc.LastTrack = 2;
  CdToc.Entries[0] = {1, 1, 0, 2, 0};
  CdToc.Entries[1] = {0, 2, 10, 0, 0};
  CdToc.Entries[2] = {0, 3, 20, 0, 0};
  EXPECT_EQ(TrackOfLba(-150), 1);
  EXPECT_EQ(TrackOfLba(90000), 2);  // in the lead-out
  EXPECT_EQ(TrackOfLba(45000 - 151), 1);
  EXPECT_EQ(TrackOfLba(45000 - 150), 2);
  EXPECT_EQ(TrackStartLba(0), 0);
  EXPECT_EQ(TrackStartLba(99), 45000 - 150);
}

}  // namespace
