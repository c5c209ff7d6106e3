// The data controller through the gate array's registers, as the sub CPU
// programs it.
#include <cstring>

#include "cd_fixture.h"
#include "segacd/cdc.h"
#include "segacd/cdd.h"
#include "segacd/pcm.h"

namespace {

// Drives the data controller as a program does: pick a register through 0xFF8005, pass its value
// through 0xFF8007, then let CdcDmaStep move the data or read it word by word from a host port.
// The tests share the global controller, gate and memory state, so those that loop over cases call
// CdcReset before each one, and those that change a memory mode or bank put it back.
class Cdc : public CdFixture {
 protected:
  // Writes CDC register r through the index and data port.
  void Reg(uint32_t r, uint32_t v) {
    // Set before each access, since reading the data port moves the index on by itself.
    SubPutByte(0xFF8005, r);
    SubPutByte(0xFF8007, v);
  }
  uint32_t ReadReg(uint32_t r) {
    SubPutByte(0xFF8005, r);
    return SubByte(0xFF8007);
  }
  // A transfer of dbc + 1 bytes from dac to destination.
  void Start(uint32_t destination, uint32_t dbc, uint32_t dac, uint32_t dma = 0) {
    // Must come before the DMA address: writing this byte clears the address.
    SubPutByte(0xFF8004, destination);
    SubPutWord(0xFF800A, dma);
    Reg(1, 0x42);  // DOUTEN, DTEIEN
    Reg(2, dbc & 0xFF);
    // The count is one less than the bytes to move: 2047 is 0x7FF, sent as FF and 07.
    Reg(3, dbc >> 8);
    Reg(4, dac & 0xFF);
    Reg(5, dac >> 8);
    // The write itself starts the transfer, whatever its value, so count and address have to be in
    // place by now.
    Reg(6, 0);  // DTTRG
  }
  void FillBuffer() {
    // i * 7 alone would repeat every 256 bytes; adding i >> 8 makes each page differ by 1 from the
    // one before, so data taken from the wrong page shows.
    for (uint32_t i = 0; i < kCdcBufferSize; ++i) CdcBuffer[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  }
};

TEST_F(Cdc, HostReadsDeliverTheBlockAndEndTheTransfer) {
  for (uint32_t port : {2u, 3u}) {
    CdcReset();
    FillBuffer();
    Start(port, 2047, 4);
    CdcDmaStep();  // sets DSR
    EXPECT_TRUE(CdcGate.Mode & kCdcDsr);
    uint32_t last = 0;
    // 2048 bytes are 1024 words. The last holds bytes 4 + 2046 and 4 + 2047 of the buffer, high
    // byte first.
    for (int i = 0; i < 1024; ++i) last = port == 2 ? MainWord(0xA12008) : SubWord(0xFF8008);
    EXPECT_EQ(last, uint32_t(CdcBuffer[2050]) << 8 | CdcBuffer[2051]) << port;
    EXPECT_TRUE(CdcGate.Mode & kCdcEdt);
    EXPECT_FALSE(CdcGate.Mode & kCdcDsr);
    EXPECT_EQ(CdcState.Dbc, 0);
    EXPECT_FALSE(CddState.DriveFlags & kCdcTransferActive);
    // The other port and reads after the end give 0.
    EXPECT_EQ(port == 2 ? MainWord(0xA12008) : SubWord(0xFF8008), 0u);
  }
}

TEST_F(Cdc, DmaToProgramRamTakesFourLines) {
  FillBuffer();
  Start(5, 2047, 4, 0x1000);
  int lines = 0;
  while (CddState.DriveFlags & kCdcTransferActive) {
    CdcDmaStep();
    ++lines;
    // Keeps a transfer that never ends from hanging the test.
    ASSERT_LT(lines, 10);
  }
  EXPECT_EQ(lines, 4);
  // The address counts units of 8 bytes: 0x1000 is byte 0x8000, and 2048 bytes move it on by
  // 0x100. Program RAM is stored with the bytes of each word swapped, hence the ^ 1.
  EXPECT_EQ(CdcGate.DmaAddress, 0x1100);
  for (uint32_t i = 0; i < 2048; ++i) ASSERT_EQ(PrgRam[(0x8000 + i) ^ 1], CdcBuffer[4 + i]) << i;
  EXPECT_EQ(PrgRam[0x8800 ^ 1], 0);
}

TEST_F(Cdc, DmaDestinationsLandWhereTheAddressSays) {
  struct Case {
    uint32_t destination, dma, mode;
    uint8_t* memory;
    uint32_t at;
    bool swapped;
  };
  // For PCM RAM the address counts units of 4 bytes, 0x3FF x 4 = 0xFFC; for word RAM units of 8,
  // 0x10 x 8 = 0x80. Mode 2 writes to bank 1 and mode 3 to bank 0.
  const Case cases[] = {
      {4, 0x3FF, 0, PcmWaveRam, 0xFFC, false},
      {7, 0x0010, 0, WordRam.Image2M, 0x80, true},
      {7, 0x0010, 2, WordRam.Bank[1], 0x80, true},
      {7, 0x0010, 3, WordRam.Bank[0], 0x80, true},
  };
  for (const Case& c : cases) {
    CdcReset();
    FillBuffer();
    PcmReset();
    WordRamMode = c.mode;
    Start(c.destination, 15, 0, c.dma);
    CdcDmaStep();
    for (uint32_t i = 0; i < 16; ++i)
      ASSERT_EQ(c.memory[c.swapped ? (c.at + i) ^ 1 : c.at + i], CdcBuffer[i]) << c.destination << " " << i;
  }
  WordRamMode = 0;
}

TEST_F(Cdc, OutOfRangeAddressesStayInsideTheMemories) {
  FillBuffer();
  for (uint32_t destination : {4u, 5u, 7u}) {
    CdcReset();
    PcmChip.Bank = 0xF000;
    std::memset(PrgRam, 0, kPrgRamSize);
    std::memset(WordRam.Image2M, 0, sizeof WordRam.Image2M);
    // 65536 bytes with all addresses near their top. 0xFFFF x 8 is 0x7FFF8, the last 8 bytes of
    // program RAM, and wraps to 0x3FFF8 in word RAM; buffer address 0xFFFE wraps to 0x7FFE.
    Start(destination, 0xFFFF, 0xFFFE, 0xFFFF);
    for (int i = 0; i < 200 && (CddState.DriveFlags & kCdcTransferActive); ++i) CdcDmaStep();
    // The first bytes land at the top of the memory the address wraps in
    // (eight bytes per DMA step of program and word RAM), from the top of
    // the buffer's address range.
    if (destination == 5) {
      EXPECT_EQ(PrgRam[0x7FFF8 ^ 1], CdcBuffer[0x7FFE]);
      EXPECT_EQ(PrgRam[0x7FFF9 ^ 1], CdcBuffer[0x7FFF]);
    } else if (destination == 7) {
      EXPECT_EQ(WordRam.Image2M[0x3FFF8 ^ 1], CdcBuffer[0x7FFE]);
      EXPECT_EQ(WordRam.Image2M[0x3FFF9 ^ 1], CdcBuffer[0x7FFF]);
    }
  }
  PcmChip.Bank = 0;
}

TEST_F(Cdc, StoppingThroughIfctrlEndsWithoutEdt) {
  Start(3, 2047, 0);
  // Clears DOUTEN and leaves DTEIEN set, which drops the transfer and its count.
  Reg(1, 0x40);
  EXPECT_FALSE(CddState.DriveFlags & kCdcTransferActive);
  EXPECT_EQ(CdcState.Dbc, 0);
  EXPECT_FALSE(CdcGate.Mode & kCdcEdt);
  EXPECT_EQ(PendingLevels() & 0x20, 0u);
}

TEST_F(Cdc, TransferEndRaisesLevelFiveWhenEnabled) {
  SubPutByte(0xFF8033, 0x20);
  ClearPending();
  Start(5, 15, 0);
  CdcDmaStep();
  EXPECT_TRUE(PendingLevels() & 0x20);
  // IFSTAT bits are active low: 0 means the interrupt is pending, and the DTACK write sets the bit
  // again.
  EXPECT_EQ(CdcState.Ifstat & 0x40, 0);
  Reg(7, 0);  // DTACK
  EXPECT_EQ(CdcState.Ifstat & 0x40, 0x40);
}

TEST_F(Cdc, RegisterWalkStopsAtFifteen) {
  SubPutByte(0xFF8005, 0);
  // Register 1 is IFSTAT with nothing pending, 7 is HEAD3, and 10 and 11 hold 4704 = 0x1260 as 60
  // and 12.
  const uint32_t expect[16] = {0, 0xFF, 0, 0, 0, 0, 0, 1, 0, 0, 4704 & 0xFF, 4704 >> 8, 0x80, 0, 0, 0};
  for (int r = 0; r < 16; ++r) EXPECT_EQ(SubByte(0xFF8007), expect[r]) << r;
  EXPECT_EQ(SubByte(0xFF8005), 15u);
  EXPECT_EQ(SubByte(0xFF8007), 0u);
  EXPECT_EQ(SubByte(0xFF8005), 15u);
}

TEST_F(Cdc, StatusIsUsedUpAfterEveryRegisterWasRead) {
  Reg(10, 0x84);  // DECEN, WRRQ
  Reg(1, 0x20);   // DECIEN
  uint8_t sector[2048] = {};
  CddState.CurrentLba = 0;
  ASSERT_TRUE(CdcSectorArrival(sector, true));
  EXPECT_EQ(CdcState.Ifstat & 0x20, 0);
  SubPutByte(0xFF8005, 1);
  SubByte(0xFF8007);  // IFSTAT
  SubPutByte(0xFF8005, 4);
  // Each read moves the index on, so one write of 4 serves all six registers.
  for (int r = 4; r <= 9; ++r) SubByte(0xFF8007);  // HEAD0-3, PT
  SubPutByte(0xFF8005, 12);
  for (int r = 12; r <= 14; ++r) SubByte(0xFF8007);  // STAT0-2
  EXPECT_EQ(SubByte(0xFF8007), 0u);  // STAT3 as it was
  // The index stays at 15, so both reads are of STAT3: the first completes the set and still gives
  // the old value, the second shows the status as used up.
  EXPECT_EQ(SubByte(0xFF8007), 0x80u);
  EXPECT_EQ(CdcState.Ifstat & 0x20, 0x20);
}

TEST_F(Cdc, SectorsLandAtPtWithTheirHeader) {
  struct Case {
    int32_t lba;
    uint8_t head[4];
  };
  // The ends of the range: 449849 + 150 = 449999 is 99:59:74, and -150 is 00:00:00.
  const Case cases[] = {{0, {0x00, 0x02, 0x00, 1}}, {449849, {0x99, 0x59, 0x74, 1}}, {-150, {0, 0, 0, 1}}};
  for (const Case& c : cases) {
    CdcReset();
    Reg(10, 0x84);
    CddState.CurrentLba = c.lba;
    uint8_t sector[2048];
    for (int i = 0; i < 2048; ++i) sector[i] = static_cast<uint8_t>(i);
    ASSERT_TRUE(CdcSectorArrival(sector, true));
    EXPECT_EQ(CdcState.Pt, 2352);
    EXPECT_EQ(std::memcmp(&CdcBuffer[2352], c.head, 4), 0) << c.lba;
    EXPECT_EQ(std::memcmp(&CdcBuffer[2356], sector, 2048), 0);
    EXPECT_EQ(CddState.CurrentLba, c.lba + 1);
  }
}

TEST_F(Cdc, DecoderOffHoldsDataButMovesAudio) {
  uint8_t sector[2352] = {};
  CddState.CurrentLba = 10;
  EXPECT_FALSE(CdcSectorArrival(sector, true));
  // The refused data sector is not skipped, so it can still be read once the decoder is on. Audio
  // plays on without the decoder, so its position moves although nothing is stored.
  EXPECT_EQ(CddState.CurrentLba, 10);
  EXPECT_FALSE(CdcSectorArrival(sector, false));
  EXPECT_EQ(CddState.CurrentLba, 11);
}

TEST_F(Cdc, ResetKeepsWaAndHead3) {
  Reg(8, 1);
  Reg(9, 2);
  // Any write to register 15 resets the controller. WA then reads 4704, the same value as in the
  // register walk, not the 1 and 2 written above.
  Reg(15, 0);
  EXPECT_EQ(CdcState.Wa, 4704);
  EXPECT_EQ(CdcState.Head[3], 1);
  EXPECT_EQ(CdcState.Ifstat, 0xFF);
}

TEST_F(Cdc, ModeByteWriteClearsTheDmaAddress) {
  SubPutWord(0xFF800A, 0x1234);
  SubPutByte(0xFF8004, 5);
  EXPECT_EQ(CdcGate.DmaAddress, 0);
}

}  // namespace
