// State files in slots, and the save RAM files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/memory.h"
#include "core/rom.h"
#include "core/start.h"
#include "rerecord/files.h"
#include "rerecord/rerecord.h"
#include "rerecord/state_block.h"
#include "support/shell/state_machine.h"

using namespace state_test;
namespace fs = std::filesystem;

namespace {

// The 20 frames run after the save move the machine on, so the block built after the load can
// match the saved one only if the load brings the old state back.
TEST(StateFiles, ASlotFileLoadsBackTheMachine) {
  ASSERT_EQ(Start(SomeRom()), 1);
  for (uint32_t n = 0; n < 30; ++n) RunFrame(n);
  StateSlot = 3;
  const std::string name = StateFileName();
  EXPECT_EQ(fs::path(name).filename().string(), RomName + ".ks3");
  ASSERT_EQ(StateSaveFile(name), 1);
  EXPECT_EQ(fs::file_size(name), 213888u + 1);  // no movie: the block and one 0 byte
  for (const auto& e : fs::directory_iterator(fs::path(name).parent_path()))
    EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
  const std::vector<uint8_t> saved = Build();
  for (uint32_t n = 30; n < 50; ++n) RunFrame(n);
  ASSERT_EQ(StateLoadFile(name), 1);
  const std::vector<uint8_t> loaded = Build();
  ASSERT_EQ(loaded.size(), saved.size());
  // Comparing byte by byte names the first offset that differs, where a vector comparison would
  // print two blocks of 213888 bytes.
  for (size_t i = 0; i < saved.size(); ++i) ASSERT_EQ(loaded[i], saved[i]) << "byte " << i;
}

TEST(StateFiles, AMissingOrBadFileLeavesTheGameAsItWas) {
  ASSERT_EQ(Start(SomeRom()), 1);
  for (uint32_t n = 0; n < 10; ++n) RunFrame(n);
  const std::vector<uint8_t> before = Build();
  const fs::path bad = TempFolder() / "bad.ks0";
  std::ofstream(bad, std::ios::binary) << "not a state at all";
  const fs::path empty = TempFolder() / "empty.ks0";
  std::ofstream(empty, std::ios::binary).flush();
  // One path has no file, one holds 18 bytes that lack the block's signature, and one is empty.
  // All three are held against the same earlier block, so a change made by any refused load shows
  // up in that pass.
  for (const fs::path& p : {TempFolder() / "missing.ks0", bad, empty}) {
    EXPECT_EQ(StateLoadFile(p.string()), 0) << p;
    EXPECT_EQ(Build(), before) << p;
  }
}

TEST(SramFiles, TheSavedSizeIsThePowerOfTwoCoveringTheLastByte) {
  struct Case {
    size_t lastNonZero;  // SIZE_MAX: all zero
    size_t size;
  };
  // The last byte's index plus one is rounded up to a power of two: 0x1234 is 4660, so 4661 bytes
  // are needed and 8192 is the next power. Index 0 needs exactly 1 byte, and all zeros give 0.
  const Case cases[] = {{0x1234, 8192}, {0, 1}, {1, 2}, {0xFFFF, 65536}, {SIZE_MAX, 0}};
  for (const Case& c : cases) {
    std::vector<uint8_t> sram(65536, 0);
    if (c.lastNonZero != SIZE_MAX) sram[c.lastNonZero] = 7;
    EXPECT_EQ(SramSaveSize(sram.data(), sram.size()), c.size) << c.lastNonZero;
  }
}

TEST(SramFiles, TheGamesSramSurvivesCloseAndReopen) {
  ASSERT_EQ(Start(SramWritingCartridge()), 1);
  const std::string file = SramFileName();
  // With any earlier file gone, the file found after CloseRom must have been written by this run.
  fs::remove(file);
  for (uint32_t n = 0; n < 3; ++n) RunFrame(n);
  ASSERT_EQ(Sram[1], 0x42);
  CloseRom();
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(fs::file_size(file), 8192u);
  // Clearing the memory first means the bytes checked after the restart, before any frame runs,
  // come from the file and not from the previous session.
  std::memset(Sram, 0, kSramSize);
  ASSERT_EQ(LoadAndStartRom(SramWritingCartridge().string()), 1);
  EXPECT_EQ(Sram[1], 0x42);
  EXPECT_EQ(Sram[0x1235], 0x17);
  // An erased SRAM replaces the file, so the old save does not come back.
  std::memset(Sram, 0, kSramSize);
  EXPECT_EQ(SramSaveFile(), 1);
  // SramSaveSize gives 0 for all zeros, yet the file is written with one byte.
  EXPECT_EQ(fs::file_size(file), 1u);
  CloseRom();
}

TEST(BackupRam, TheFormatBlockNamesItsBlockCount) {
  uint8_t block[64];
  BramWriteFormatBlock(512, block);  // a 32 KB cartridge
  // Bytes 16 to 23 hold the same 16-bit number four times, high byte first: 0x01FD is 509, the 512
  // blocks less 3. For 128 blocks it is 125, so byte 16 is 0.
  EXPECT_EQ(0, std::memcmp(block, "___________\0\0\0\0\x40\x01\xFD\x01\xFD\x01\xFD\x01\xFD", 24));
  EXPECT_EQ(0, std::memcmp(block + 32, "SEGA_CD_ROM\0\x01\0\0\0RAM_CARTRIDGE___", 32));
  BramWriteFormatBlock(128, block);
  EXPECT_EQ(block[16], 0);
  EXPECT_EQ(block[17], 125);
}

}  // namespace
