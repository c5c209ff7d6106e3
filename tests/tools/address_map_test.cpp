// The console address map: which memory holds an address, the byte order of
// each memory, the ROM read-only, the add-on ranges only while they run.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/memory.h"
#include "core/system.h"
#include "game.h"
#include "segacd/cd_memory.h"
#include "tools/address_map.h"

namespace {

class AddressMap : public ::testing::Test {
 protected:
  void SetUp() override {
    tools_test::StartLoopCartridge(0x40000);
    std::memset(Main68kRam, 0, sizeof Main68kRam);
    std::memset(Z80Ram, 0, sizeof Z80Ram);
    for (uint32_t i = 0; i < 0x100; ++i) tools_test::PokeRam(0xFF0000 + i, static_cast<uint8_t>(0x80 + i));
    for (uint32_t i = 0; i < 0x100; ++i) Z80Ram[i] = static_cast<uint8_t>(0x40 + i);
    reported_.clear();
    RamWriteReport = [](uint32_t a, int size) { reported_.push_back({a, size}); };
  }
  void TearDown() override {
    RamWriteReport = nullptr;
    SystemFlags.CdStarted = 0;
    SystemFlags.Started32x = 0;
    AddonMemories = saved_;
  }
  struct Report {
    uint32_t address;
    int size;
  };
  static inline std::vector<Report> reported_;
  ToolAddonMemories saved_ = AddonMemories;
};

uint32_t RomByte(uint32_t a) { return RomBuffer[a ^ 1]; }

TEST_F(AddressMap, ReadsBigEndianValuesFromEachMemory) {
  struct Case {
    uint32_t address;
    int size;
    uint32_t expected;
  } cases[] = {
      {0xFF0000, 2, 0x8081},        // console order, though the host keeps little-endian words
      {0xFF0001, 1, 0x81},
      {0xFF0001, 4, 0x81828384},    // odd start crosses a host word
      {0xFFFF0010, 1, 0x90},        // sign-extended address is cut to 24 bits
      {0xFFFF0010, 2, 0x9091},
      {0xA00001, 1, 0x41},          // Z80 RAM is a plain byte array
      {0xA00000, 4, 0x40414243},
      {0xA02000, 1, 0},             // past Z80 RAM
      {0x1000000, 1, 0},            // beyond 24 bits, not cut
      {0xFFFFFF, 2, 0},             // the second byte lies past the memory: reads 0
      {0xFF0000, 0, 0},             // sizes outside 1-4
      {0xFF0000, 5, 0},
  };
  Main68kRam[0xFFFF ^ 1] = 0;
  for (const Case& c : cases)
    EXPECT_EQ(RamReadValue(c.address, c.size), c.expected) << std::hex << c.address << " size " << c.size;
}

TEST_F(AddressMap, ReadsTheRomButNeverWritesIt) {
  EXPECT_EQ(RamReadValue(0x200, 2), 0x60FEu);
  EXPECT_EQ(RamReadValue(0x020000, 1), RomByte(0x020000));
  EXPECT_EQ(RamReadValue(0x03FFFF, 1), RomByte(0x03FFFF));
  EXPECT_EQ(RamReadValue(0x040000, 1), 0u);  // past the ROM's size
  EXPECT_FALSE(RamIsValidAddress(0x200));
  const uint8_t before = RomBuffer[0x201];
  EXPECT_FALSE(RamWriteValue(0x200, 0x1234, 2));
  EXPECT_EQ(RomBuffer[0x201], before);
  EXPECT_TRUE(reported_.empty());  // a refused write reaches no script hook
}

TEST_F(AddressMap, WritesRamBigEndianAndReportsTheCutAddress) {
  ASSERT_TRUE(RamWriteValue(0xFFFF1234, 0xAABBCCDD, 4));
  EXPECT_EQ(Main68kRam[0x1234 ^ 1], 0xAA);
  EXPECT_EQ(Main68kRam[0x1235 ^ 1], 0xBB);
  EXPECT_EQ(Main68kRam[0x1236 ^ 1], 0xCC);
  EXPECT_EQ(Main68kRam[0x1237 ^ 1], 0xDD);
  ASSERT_TRUE(RamWriteValue(0xA01FFF, 0x1234, 2));  // the byte past Z80 RAM is dropped
  EXPECT_EQ(Z80Ram[0x1FFF], 0x12);
  ASSERT_EQ(reported_.size(), 2u);
  EXPECT_EQ(reported_[0].address, 0xFF1234u);
  EXPECT_EQ(reported_[0].size, 4);
  EXPECT_EQ(reported_[1].address, 0xA01FFFu);
  EXPECT_FALSE(RamWriteValue(0x06000000, 1, 1));
  EXPECT_FALSE(RamWriteValue(0xFF0000, 1, 0));
  EXPECT_EQ(reported_.size(), 2u);
}

TEST_F(AddressMap, ValidAddressesFollowWhatRuns) {
  static uint8_t prg[kCdProgramRamSize], word2m[kCdWordRamSize], word1m[kCdWordRamSize], sdram[kMarsSdramSize];
  static uint32_t mode = 0;
  struct Case {
    uint32_t address;
    bool genesis, cd, mars;
  } cases[] = {
      {0xFF0000, true, true, true},     {0xFFFFFF, true, true, true},   {0xFFFF8000, true, true, true},
      {0xA00000, true, true, true},     {0xA01FFF, true, true, true},   {0xA02000, false, false, false},
      {0x020000, false, true, false},   {0x09FFFF, false, true, false}, {0x200000, false, true, false},
      {0x23FFFF, false, true, false},   {0x240000, false, false, false}, {0x06000000, false, false, true},
      {0x0603FFFF, false, false, true}, {0x06040000, false, false, false}, {0x000000, false, false, false},
  };
  // Without an add-on's memories its ranges stay invalid.
  AddonMemories = {};
  SystemFlags.CdStarted = 1;
  EXPECT_FALSE(RamIsValidAddress(0x020000));
  SystemFlags.CdStarted = 0;
  AddonMemories = {prg, word2m, word1m, &mode, sdram};
  for (const Case& c : cases) {
    SystemFlags.CdStarted = 0, SystemFlags.Started32x = 0;
    EXPECT_EQ(RamIsValidAddress(c.address), c.genesis) << std::hex << c.address;
    SystemFlags.CdStarted = 1;
    EXPECT_EQ(RamIsValidAddress(c.address), c.cd) << std::hex << c.address;
    SystemFlags.CdStarted = 0, SystemFlags.Started32x = 1;
    EXPECT_EQ(RamIsValidAddress(c.address), c.mars) << std::hex << c.address;
  }
}

TEST_F(AddressMap, TheCdRangesAreTheAddOnsOwnMemories) {
  EXPECT_EQ(AddonMemories.CdProgramRam, PrgRam);
  EXPECT_EQ(AddonMemories.CdWordRam2M, WordRam.Image2M);
  EXPECT_EQ(AddonMemories.CdWordRam1M, &WordRam.Bank[0][0]);
  EXPECT_EQ(AddonMemories.CdWordRam1M + kWordRam1MSize, &WordRam.Bank[1][0]);  // the banks one after the other
  SystemFlags.CdStarted = 1;
  const uint32_t savedMode = WordRamMode;
  WordRamMode = 2;
  WordRam.Bank[1][0 ^ 1] = 0x9C;
  EXPECT_EQ(RamReadValue(0x220000, 1), 0x9Cu);
  WordRamMode = savedMode;
}

TEST_F(AddressMap, CdRangesShadowTheRomAndFollowTheWordRamMode) {
  static uint8_t prg[kCdProgramRamSize], word2m[kCdWordRamSize], word1m[kCdWordRamSize], sdram[kMarsSdramSize];
  static uint32_t mode = 0;
  AddonMemories = {prg, word2m, word1m, &mode, sdram};
  prg[0 ^ 1] = 0x5A;
  word2m[0x10 ^ 1] = 0x22;
  word1m[0x10 ^ 1] = 0x11;
  sdram[3] = 0x77;
  EXPECT_EQ(RamReadValue(0x020000, 1), RomByte(0x020000));  // without the CD: the ROM
  SystemFlags.CdStarted = 1;
  EXPECT_EQ(RamReadValue(0x020000, 1), 0x5Au);  // with it: program RAM
  EXPECT_EQ(RamReadValue(0x200010, 1), 0x22u);
  mode = 2;
  EXPECT_EQ(RamReadValue(0x200010, 1), 0x11u);
  mode = 3;
  ASSERT_TRUE(RamWriteValue(0x200010, 0x33, 1));
  EXPECT_EQ(word1m[0x10 ^ 1], 0x33);
  EXPECT_EQ(word2m[0x10 ^ 1], 0x22);
  mode = 0;
  SystemFlags.CdStarted = 0;
  EXPECT_EQ(RamReadValue(0x06000000, 4), 0u);
  SystemFlags.Started32x = 1;
  EXPECT_EQ(RamReadValue(0x06000000, 4), 0x77u);  // SDRAM is big-endian as stored
}

}  // namespace
