// The main CPU's CD map and its gate-array registers.
#include "cd_fixture.h"
#include "core/memory.h"

namespace {

using MainMap = CdFixture;

// Only run state 1 closes the window: reads give 0 and writes are dropped. The other states, 3
// included, reach the selected 128 KB bank.
TEST_F(MainMap, ProgramRamWindowOnlyWhileTheSubCpuDoesNotRunWithItsBus) {
  struct Case {
    int runState;
    uint32_t bank;
    uint32_t expect;
  } cases[] = {{0, 0, 0xA1B2}, {2, 0, 0xA1B2}, {3, 0, 0xA1B2}, {1, 0, 0}, {0, 2, 0xC3D4}, {1, 2, 0}};
  for (const Case& c : cases) {
    // Both words are put back for each case, since the write of 0x5555 below replaces one of them
    // whenever the window is open.
    HostPutWord(PrgRam, kPrgRamSize - 1, 0x00100, 0xA1B2);
    HostPutWord(PrgRam, kPrgRamSize - 1, 0x40100, 0xC3D4);
    SystemFlags.SubCpuRunState = 0;
    MainPutByte(0xA12003, c.bank << 6);
    SystemFlags.SubCpuRunState = c.runState;
    EXPECT_EQ(MainWord(0x020100), c.expect) << "run state " << c.runState << " bank " << c.bank;
    MainPutWord(0x020100, 0x5555);
    // Bank 2 starts at 2 * 0x20000, so the window's offset 0x100 is the word planted at 0x40100.
    const uint32_t stored = HostWord(PrgRam, kPrgRamSize - 1, c.bank * 0x20000 + 0x100);
    EXPECT_EQ(stored, c.runState == 1 ? (c.bank ? 0xC3D4u : 0xA1B2u) : 0x5555u);
  }
  EXPECT_EQ(MainWord(0x040000), 0u);  // beyond the window
}

TEST_F(MainMap, BankSelectsTheFetchWindowToo) {
  MainPutByte(0xA12003, 2u << 6);
  EXPECT_EQ(Main68kFetchList[3].First, 0x020000u);
  // HostOffset is what turns a CPU address into a host pointer by plain addition, so the region's
  // first address must land on the start of bank 2.
  EXPECT_EQ(Main68kFetchList[3].HostOffset + 0x020000, reinterpret_cast<uintptr_t>(PrgRam + 0x40000));
  EXPECT_EQ(MainByte(0xA12003) >> 6, 2u);
}

TEST_F(MainMap, WordRamIn2MReachesTheImageWhoeverOwnsIt) {
  MainPutByte(0xA12003, 0x02);  // DMNA: hand word RAM to the sub CPU
  ASSERT_EQ(WordRamMode, 1u);
  // Mode 1 gives word RAM to the sub CPU, yet the main CPU's write still lands in the last word of
  // the 256 KB image. The next address up reads 0.
  MainPutWord(0x23FFFE, 0xBEEF);
  EXPECT_EQ(Image(0x3FFFE), 0xBE);
  EXPECT_EQ(MainWord(0x23FFFE), 0xBEEFu);
  EXPECT_EQ(MainWord(0x240000), 0u);
}

TEST_F(MainMap, CellImageViewReadsTheWordTheTableNames) {
  BuildCellImageAddressTable();
  WordRamMode = 2;
  for (uint32_t i = 0; i < kWordRam1MSize; ++i) WordRam.Bank[0][i] = static_cast<uint8_t>(i * 7 + 3);
  for (uint32_t u : {0u, 2u, 0x3FEu, 0x10000u, 0x17FFEu, 0x18000u, 0x1C000u, 0x1FFFEu}) {
    // The table is indexed by word offset in the view and yields a word index in the bank, hence
    // the halving here and the doubling below.
    const uint32_t word = CellImageAddressTable[u / 2];
    const uint32_t expect = HostWord(WordRam.Bank[0], kWordRam1MSize - 1, word * 2);
    EXPECT_EQ(MainWord(0x220000 + u), expect) << std::hex << u;
    EXPECT_EQ(MainByte(0x220000 + u), expect >> 8);
    EXPECT_EQ(MainByte(0x220001 + u), expect & 0xFF);
  }
}

TEST_F(MainMap, CellImageTableReachesEveryBankWordOnce) {
  BuildCellImageAddressTable();
  std::vector<int> seen(0x10000, 0);
  // Counting hits proves the table is a permutation: 0x10000 entries with each bank word seen once
  // leave no word unreachable or doubled.
  for (uint32_t w = 0; w < 0x10000; ++w) ++seen[CellImageAddressTable[w]];
  for (uint32_t w = 0; w < 0x10000; ++w) ASSERT_EQ(seen[w], 1) << "bank word " << w;
  // The first cell: rows of 4 bytes, one row per 256 bytes of the bank.
  EXPECT_EQ(CellImageByteAddress(0), 0u);
  EXPECT_EQ(CellImageByteAddress(4), 256u);
  // 0x400 bytes are 256 rows of 4 bytes, so a column of cells ends there and the next one begins 4
  // bytes along in the bank.
  EXPECT_EQ(CellImageByteAddress(0x400), 4u);
}

TEST_F(MainMap, RamCartridgeBytesAndEnable) {
  BackupRam.CartEnable = 0x101;
  // The cartridge holds one byte per word address, taken from the low half. A word write also puts
  // its high byte in the following cell, and byte reads give the same value at even and odd
  // addresses.
  MainPutWord(0x600000, 0x1234);
  EXPECT_EQ(BackupRam.Cart[0], 0x34);
  EXPECT_EQ(BackupRam.Cart[1], 0x12);
  MainPutByte(0x600001, 0x56);
  EXPECT_EQ(MainByte(0x600000), 0x56u);
  EXPECT_EQ(MainByte(0x600001), 0x56u);
  // Offset 0x1FFFE halves to index 0xFFFF, so the high byte goes to 0x10000 and the buffer needs
  // that one byte more.
  MainPutWord(0x61FFFE, 0xABCD);  // the spare byte after 64 KB
  EXPECT_EQ(BackupRam.Cart[0xFFFF], 0xCD);
  EXPECT_EQ(BackupRam.Cart[0x10000], 0xAB);
  MainPutByte(0x7FFFFF, 3);  // not exactly 1: read-only
  EXPECT_EQ(MainByte(0x7FFFFF), 3u);
  MainPutByte(0x600000, 0x99);
  EXPECT_EQ(BackupRam.Cart[0], 0x56);
  BackupRam.CartEnable = 0x001;  // unplugged: reads 0
  EXPECT_EQ(MainByte(0x600000), 0u);
  BackupRam.CartSizeCode = 3;
  EXPECT_EQ(MainByte(0x400001), 3u);
  EXPECT_EQ(MainWord(0x400000), 3u);
  EXPECT_EQ(MainByte(0x400003), 0u);
}

TEST_F(MainMap, FlagBytesRotateOnTheCrossWrite) {
  CdGateMainRegs.SubFlags = 0x44;
  // The byte lands in the other flag register rotated left by one: 0x81 becomes 0x03. The sub
  // CPU's flags at 0xA1200F stay as they were.
  MainPutByte(0xA1200F, 0x81);
  EXPECT_EQ(MainByte(0xA1200E), 0x03u);
  EXPECT_EQ(MainByte(0xA1200F), 0x44u);
  // A word write stores its high byte unrotated and drops the low byte, 0x99.
  MainPutWord(0xA1200E, 0x7F99);
  EXPECT_EQ(MainWord(0xA1200E), 0x7F44u);
}

TEST_F(MainMap, ResetEdgeOfTheRunState) {
  struct Step {
    uint32_t value;
    // A reset comes only when bit 0 goes from 0 to 1. The steps build on each other, and the first
    // relies on the bit starting clear.
    bool resets;
  } steps[] = {{1, true}, {1, false}, {3, false}, {1, false}, {0, false}, {2, false}, {3, true}};
  for (const Step& s : steps) {
    // The planted value shows whether the write reset the sub CPU, because a reset clears D0.
    Sub68kContext().D[0] = 0x1234;
    MainPutByte(0xA12001, s.value);
    EXPECT_EQ(Sub68kContext().D[0] == 0, s.resets) << "write " << s.value;
    EXPECT_EQ(MainByte(0xA12001), s.value & 3);
  }
}

TEST_F(MainMap, LevelTwoOnlyWhileEnabledAndNeverLatched) {
  MainPutByte(0xA12000, 0x01);
  EXPECT_EQ(PendingLevels(), 0u);
  // Enabling the level afterwards does not bring back the request made while it was disabled.
  SubPutByte(0xFF8033, 0x04);
  EXPECT_EQ(PendingLevels(), 0u);
  EXPECT_EQ(MainByte(0xA12000), 0x80u);  // IEN2
  MainPutWord(0xA12000, 0x0100);           // IFL2 in the high byte, run state 0
  EXPECT_EQ(PendingLevels(), 1u << 2);
  // 24 plus the level is the 68000's autovector number.
  EXPECT_EQ(Sub68kContext().Interrupts[2], 24 + 2);
  EXPECT_EQ(MainByte(0xA12000), 0x80u);  // the flag is not stored
}

TEST_F(MainMap, RegisterTable) {
  // Registers that both CPUs see the same way through the main side.
  CdGateMainRegs.Status[3] = 0x1357;
  // Only the upper 16 bits are visible to the CPU, so 0x0ABC1234 reads as 0x0ABC.
  CdGateMainRegs.Stopwatch = 0x0ABC1234;
  // The ^ 1 is needed because the buffer keeps the two bytes of each word swapped. 0x72 is the low
  // word of the level 4 vector at 0x70.
  RomBuffer[0x72 ^ 1] = 0x12;
  RomBuffer[0x73 ^ 1] = 0x34;
  struct Case {
    uint32_t address;
    int size;
    uint32_t expect;
  } cases[] = {
      {0xA12026, 2, 0x1357}, {0xA12026, 1, 0x13}, {0xA12027, 1, 0x57}, {0xA1200C, 2, 0x0ABC},
      {0xA1200C, 1, 0x0A},   {0xA1200D, 1, 0xBC}, {0xA12006, 2, 0x1234}, {0xA12007, 1, 0x34},
      {0xA12008, 2, 0},      {0xA12030, 1, 0},    {0xA10006, 2, 0},      {0xA10007, 1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.size == 1 ? MainByte(c.address) : MainWord(c.address), c.expect) << std::hex << c.address;
  // Status words are the sub CPU's; command words the main CPU's.
  MainPutWord(0xA12020, 0xFFFF);
  EXPECT_EQ(CdGateMainRegs.Status[0], 0u);
  MainPutByte(0xA12011, 0x77);
  MainPutByte(0xA12010, 0x66);
  EXPECT_EQ(SubWord(0xFF8010), 0x6677u);
  SubPutWord(0xFF8010, 0);  // the sub CPU cannot write them
  EXPECT_EQ(MainWord(0xA12010), 0x6677u);
  MainPutWord(0xA12006, 0xCAFE);
  EXPECT_EQ(RomBuffer[0x72 ^ 1], 0xCA);
  EXPECT_EQ(RomBuffer[0x73 ^ 1], 0xFE);
  MainPutWord(0xA12002, 0x4000);
  // The high byte of the word write goes to 0xA12002; the low byte, 0, goes to the memory-mode
  // register beside it.
  EXPECT_EQ(CdGateMainRegs.WriteProtect, 0x40);
  EXPECT_EQ(SubByte(0xFF8002), 0x40u);
  SubPutByte(0xFF8002, 0x10);  // not writable from the sub side
  EXPECT_EQ(CdGateMainRegs.WriteProtect, 0x40);
}

}  // namespace
