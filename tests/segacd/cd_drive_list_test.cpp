// The drive layer's list of drives: the drives found among the device
// paths, their names from INQUIRY, the current drive of the settings and its
// selection.
#include <gtest/gtest.h>

#include "support/fake_cd_drive.h"
#include "segacd/segacd.h"

namespace {

class CdDriveList_ : public ::testing::Test {
 protected:
  void SetUp() override { CdDriveIndex = 0; }
  void TearDown() override { CdDriveIndex = 0; }
  FakeCdDrives fakes;
};

TEST_F(CdDriveList_, TheDrivesFoundAreListedInDeviceOrderWithTheirNames) {
  FakeCdDrives::Present()[CdDrivePath(3)] = FakeCdDrives::Inquiry("PLEXTOR CD-R   PX-W4012A1.07");
  FakeCdDrives::Present()[CdDrivePath(0)] = FakeCdDrives::Inquiry("HL-DT-ST DVDRAM GH24NSD1KL01");
  FakeCdDrives::Present()["/dev/sr8"] = FakeCdDrives::Inquiry("NOT LOOKED AT");
  EXPECT_EQ(RealDriveInit(), 2);
  ASSERT_EQ(CdDriveList.size(), 2u);
  EXPECT_EQ(CdDriveList[0].Path, "/dev/sr0");
  EXPECT_EQ(CdDriveList[0].Name, "HL-DT-ST DVDRAM GH24NSD1KL01");
  EXPECT_EQ(CdDriveList[1].Path, "/dev/sr3");
  EXPECT_EQ(CdDriveList[1].Name, "PLEXTOR CD-R   PX-W4012A1.07");
  // The current drive (0) is the one in use.
  EXPECT_TRUE(RealDriveAvailable());
  EXPECT_EQ(FakeCdDrives::Alive(), std::vector<std::string>{"/dev/sr0"});
  // Looking again lists them again, without doubles.
  EXPECT_EQ(RealDriveInit(), 2);
  EXPECT_EQ(CdDriveList.size(), 2u);
}

TEST_F(CdDriveList_, NamesComeFromTheInquiryTextAsTheDriveGivesIt) {
  struct Case {
    const char* what;
    std::vector<uint8_t> inquiry;
    std::string name;
  } cases[] = {
      {"blanks at the end go", FakeCdDrives::Inquiry("SONY    CD-ROM CDU-31A 1.0   "), "SONY    CD-ROM CDU-31A 1.0"},
      {"the text ends at a NUL", FakeCdDrives::Inquiry(std::string("ACME\0JUNK", 9)), "ACME"},
      {"28 bytes at most", FakeCdDrives::Inquiry("VENDOR  PRODUCT NAME 16REV1EXTRA BYTES"),
       "VENDOR  PRODUCT NAME 16REV1E"},
      {"control bytes show as blanks", FakeCdDrives::Inquiry("BAD\x01\x1B[2JNAME\x7F!"), "BAD  [2JNAME !"},
      {"no answer", {}, "CD-ROM drive"},
      {"an empty text", FakeCdDrives::Inquiry("        "), "CD-ROM drive"},
  };
  for (Case& c : cases) {
    FakeCdDrives::Present().clear();
    FakeCdDrives::Present()[CdDrivePath(1)] = c.inquiry;
    ASSERT_EQ(RealDriveInit(), 1) << c.what;
    EXPECT_EQ(CdDriveList[0].Name, c.name) << c.what;
  }
  // An answer whose additional length stops before the product: only what it gave.
  std::vector<uint8_t> shortAnswer = FakeCdDrives::Inquiry("VENDOR  PRODUCT");
  shortAnswer[4] = 11;  // bytes 0-15
  FakeCdDrives::Present()[CdDrivePath(1)] = shortAnswer;
  RealDriveInit();
  EXPECT_EQ(CdDriveList[0].Name, "VENDOR");
}

TEST_F(CdDriveList_, SelectingADriveMakesItCurrentAndInUse) {
  FakeCdDrives::Present()[CdDrivePath(0)] = FakeCdDrives::Inquiry("DRIVE A");
  FakeCdDrives::Present()[CdDrivePath(2)] = FakeCdDrives::Inquiry("DRIVE B");
  ASSERT_EQ(RealDriveInit(), 2);
  FakeCdDrives::Opened().clear();
  EXPECT_TRUE(RealDriveSelect(1));
  EXPECT_EQ(CdDriveIndex, 1);
  EXPECT_EQ(FakeCdDrives::Opened(), std::vector<std::string>{"/dev/sr2"});
  EXPECT_EQ(FakeCdDrives::Alive(), std::vector<std::string>{"/dev/sr2"});
  EXPECT_TRUE(RealDriveAvailable());
  // Past the drives found, or negative: nothing changes.
  for (int n : {2, 7, -1}) {
    EXPECT_FALSE(RealDriveSelect(n)) << n;
    EXPECT_EQ(CdDriveIndex, 1);
  }
  EXPECT_EQ(FakeCdDrives::Opened().size(), 1u);
  // A drive gone since the list was made leaves none in use.
  FakeCdDrives::Present().erase(CdDrivePath(0));
  EXPECT_TRUE(RealDriveSelect(0));
  EXPECT_FALSE(RealDriveAvailable());
  EXPECT_TRUE(FakeCdDrives::Alive().empty());
  EXPECT_NE(RealDriveMissingMessage(), "");
}

TEST_F(CdDriveList_, TheSavedDriveIsTheOneUsedAndAMissingOneFallsBackToTheFirst) {
  FakeCdDrives::Present()[CdDrivePath(0)] = FakeCdDrives::Inquiry("DRIVE A");
  FakeCdDrives::Present()[CdDrivePath(5)] = FakeCdDrives::Inquiry("DRIVE B");
  CdDriveIndex = 1;
  ASSERT_EQ(RealDriveInit(), 2);
  EXPECT_EQ(FakeCdDrives::Alive(), std::vector<std::string>{"/dev/sr5"});
  EXPECT_EQ(CdDriveIndex, 1);
  RealDriveUse(nullptr);
  CdDriveIndex = 4;  // saved when more drives were there
  ASSERT_EQ(RealDriveInit(), 2);
  EXPECT_EQ(CdDriveIndex, 0);
  EXPECT_EQ(FakeCdDrives::Alive(), std::vector<std::string>{"/dev/sr0"});
  EXPECT_TRUE(RealDriveAvailable());
  // No drive at all: none in use, and the message says so.
  RealDriveUse(nullptr);
  FakeCdDrives::Present().clear();
  EXPECT_EQ(RealDriveInit(), 0);
  EXPECT_FALSE(RealDriveAvailable());
  EXPECT_NE(RealDriveMissingMessage().find("No CD-ROM drive"), std::string::npos);
}

}  // namespace
