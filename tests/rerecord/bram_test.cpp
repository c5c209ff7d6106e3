// The CD backup RAM file: formatting, the .brm layout with and without a RAM
// cartridge, and short or missing files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/rom.h"
#include "rerecord/files.h"
#include "rerecord/rerecord.h"
#include "segacd/cd_memory.h"
#include "segacd/segacd.h"
#include "support/shell/state_machine.h"

namespace {

// The tests work on the global backup RAM and cartridge settings. Each one starts without a backup
// file, and the cartridge settings are put back afterwards, even when an assertion ends the test
// early.
class BramFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    state_test::InitOnce();
    BramPath = "bram/";
    std::filesystem::create_directories(state_test::TempFolder() / "bram");
    // The path and the ROM name are set before BramFileName() is called, so the file removed here
    // is the one the tests use.
    RomName = "BRAMGAME";
    std::filesystem::remove(BramFileName());
    keepPlugged = RamCartPlugged;
    keepCode = RamCartSizeCode;
  }
  void TearDown() override {
    RamCartPlugged = keepPlugged;
    RamCartSizeCode = keepCode;
  }
  int keepPlugged = 0, keepCode = 0;
};

TEST_F(BramFiles, FormatWritesTheBlockCountOfEachMemory) {
  struct Case {
    int plugged, code;
    uint32_t cartBytes;
    uint8_t high, low;  // blocks - 3
  };
  // A block is 64 bytes: 32768 / 64 = 512, less 3 is 509 = 0x01FD. In the same way 8192 bytes give
  // 0x007D and 65536 give 0x03FD. The last case has a size code but no cartridge.
  for (const Case c : {Case{1, 2, 32768, 0x01, 0xFD}, Case{1, 0, 8192, 0x00, 0x7D}, Case{1, 3, 65536, 0x03, 0xFD},
                       Case{0, 3, 0, 0, 0}}) {
    RamCartPlugged = c.plugged;
    RamCartSizeCode = c.code;
    // Filled with a value other than 0, so the zeros found later must come from BramFormat().
    std::memset(BackupRam.Internal, 0xAA, sizeof BackupRam.Internal);
    std::memset(BackupRam.Cart, 0xAA, sizeof BackupRam.Cart);
    BramFormat();
    const uint8_t* block = BackupRam.Internal + kBackupRamSize - 64;
    EXPECT_EQ(block[16], 0x00);
    EXPECT_EQ(block[17], 0x7D);  // 128 - 3
    EXPECT_EQ(std::memcmp(block + 32, "SEGA_CD_ROM", 11), 0);
    EXPECT_EQ(BackupRam.Internal[0], 0);
    if (c.plugged) {
      const uint8_t* cart = BackupRam.Cart + c.cartBytes - 64;
      EXPECT_EQ(cart[16], c.high) << c.code;
      EXPECT_EQ(cart[23], c.low) << c.code;
      EXPECT_EQ(std::memcmp(cart + 48, "RAM_CARTRIDGE", 13), 0);
    } else {
      // Without a cartridge the whole cartridge memory is cleared, whatever the size code says.
      for (uint8_t b : BackupRam.Cart) ASSERT_EQ(b, 0);
    }
  }
}

TEST_F(BramFiles, SaveAndLoadKeepBothMemoriesAndAShortFileLeavesTheRestFormatted) {
  RamCartPlugged = 1;
  RamCartSizeCode = 2;
  BramFormat();
  BackupRam.Internal[5] = 0x11;
  BackupRam.Cart[7] = 0x22;
  ASSERT_EQ(BramSaveFile(), 1);
  EXPECT_EQ(std::filesystem::file_size(BramFileName()), 8192u + 32768u);
  // Formatting wipes the two marked bytes, so they can come back only from the file.
  BramFormat();
  ASSERT_EQ(BramLoadFile(), 1);
  EXPECT_EQ(BackupRam.Internal[5], 0x11);
  EXPECT_EQ(BackupRam.Cart[7], 0x22);
  // A file of 100 bytes: the rest stays formatted.
  std::vector<uint8_t> shortFile(100, 0x33);
  // The temporary stream closes the file at the end of the statement, before it is loaded.
  std::ofstream(BramFileName(), std::ios::binary).write(reinterpret_cast<const char*>(shortFile.data()), 100);
  ASSERT_EQ(BramLoadFile(), 1);
  EXPECT_EQ(BackupRam.Internal[99], 0x33);
  // Bytes 0 to 99 come from the file and byte 100 from the format, so the 0x22 saved earlier does
  // not matter here.
  EXPECT_EQ(BackupRam.Internal[100], 0);
  EXPECT_EQ(BackupRam.Internal[kBackupRamSize - 64], 0x5F);
  EXPECT_EQ(BackupRam.Cart[32768 - 64], 0x5F);
  // No file: both freshly formatted, nothing loaded.
  std::filesystem::remove(BramFileName());
  BackupRam.Internal[5] = 0x44;
  // The return value is 0, yet the memory has changed: the old 0x44 must not pass into a game that
  // has no file.
  EXPECT_EQ(BramLoadFile(), 0);
  EXPECT_EQ(BackupRam.Internal[5], 0);
  EXPECT_EQ(BackupRam.Internal[kBackupRamSize - 64], 0x5F);
}

}  // namespace
