// The system registers of the three CPUs, the communication ports, the
// command interrupt and the 68000-to-SH2 FIFO with its DREQ path through the
// master's DMA controller into SDRAM.
#include "machine_fixture.h"

namespace {

// Writes a register through one CPU's handlers and checks it through another's, or in
// MarsRegisters and the SH2 contexts. No CPU runs: interrupts, resets and DMA transfers show their
// effect as soon as the write returns. The FIFO tests set the length at 0xA15110 first, then bit 2
// of 0xA15107 to open the transfer, and only then push words to 0xA15112.
class RegistersTest : public MarsMachine {};

TEST_F(RegistersTest, AdapterControlResetsTheSh2sOnRisingRes) {
  // R0 is a marker: a reset zeroes it, so a surviving 0x55 proves that none happened.
  MasterSh2.R[0] = SlaveSh2.R[0] = 0x55;
  MarsSysWriteByte68k(0xA15101, 0x02);
  EXPECT_EQ(MasterSh2.R[0], 0u);
  EXPECT_EQ(SlaveSh2.R[0], 0u);
  MasterSh2.R[0] = 0x55;
  MarsSysWriteByte68k(0xA15101, 0x02);
  EXPECT_EQ(MasterSh2.R[0], 0x55u) << "writing RES again resets nothing";
  // RES has to fall before a new write of 1 counts as a rise.
  MarsSysWriteByte68k(0xA15101, 0x00);
  MarsSysWriteByte68k(0xA15101, 0x02);
  EXPECT_EQ(MasterSh2.R[0], 0u);
  MarsSysWriteByte68k(0xA15101, 0x03);
  EXPECT_EQ(MarsSysReadByte68k(0xA15101), 0x83u);
  MarsSysWriteByte68k(0xA15101, 0x02);
  EXPECT_EQ(MarsRegisters.Aden, 0) << "ADEN can be cleared again";
  MarsMasterRegWriteByte(&MasterSh2, 0x20004000, 0x80);
  EXPECT_EQ(MarsSysReadByte68k(0xA15100), 0x80u);
  EXPECT_EQ(MarsRegisters.MasterImage[0], 0x80) << "the master's write is in its image";
  EXPECT_EQ(MarsSysReadByte68k(0xA15140), 0x80u) << "0x40-0x7F repeat 0x00-0x3F";
}

TEST_F(RegistersTest, CommandInterruptFollowsEachMask) {
  MarsRegisters.MasterMask = 0x02;
  MarsRegisters.SlaveMask = 0x00;
  ClearRequests();
  // Both SH2s are asked, but only the master's mask has the command bit. The byte reads back 0
  // afterwards, the masked slave's bit included.
  MarsSysWriteByte68k(0xA15103, 0x03);
  EXPECT_TRUE(Requested(0, 8));
  EXPECT_FALSE(Requested(1, 8));
  EXPECT_EQ(MarsSysReadByte68k(0xA15103), 0u);
}

TEST_F(RegistersTest, CommunicationPortsAreSharedByAllThree) {
  MarsSysWriteWord68k(0xA15120, 0x1234);
  EXPECT_EQ(MarsMasterRegReadByte(&MasterSh2, 0x20004020), 0x12u);
  EXPECT_EQ(MarsSlaveRegReadByte(&SlaveSh2, 0x20004021), 0x34u);
  MarsSlaveRegWriteWord(&SlaveSh2, 0x2000402E, 0xBEEF);
  EXPECT_EQ(MarsSysReadWord68k(0xA1512E), 0xBEEFu);
  EXPECT_EQ(MarsSysReadByte68k(0xA1512F), 0xEFu);
  // The ports are big-endian: the long's low half, 0x3344, lands two bytes up at 0x26. The master
  // reads it through the cached address, the slave writes through the cache-through one.
  ShPutLong(0x20004024, 0x11223344, 1);
  EXPECT_EQ(ShLong(0x00004024, 0), 0x11223344u);
  EXPECT_EQ(MarsSysReadWord68k(0xA15126), 0x3344u);
}

TEST_F(RegistersTest, DreqRegistersKeepTheirWrittenBits) {
  // Byte writes leave the DREQ address at 0; it takes whole words only.
  MarsSysWriteByte68k(0xA1510A, 0x55);
  MarsSysWriteByte68k(0xA15112, 0x55);
  EXPECT_EQ(MarsSysReadWord68k(0xA1510A), 0u);
  MarsSysWriteWord68k(0xA1510A, 0x1235);
  EXPECT_EQ(MarsSysReadWord68k(0xA1510A), 0x1234u);
  // The length loses its low two bits, 0x1237 becoming 0x1234, so it stays a multiple of the
  // four-word bank. The address above loses just bit 0.
  MarsSysWriteWord68k(0xA15110, 0x1237);
  EXPECT_EQ(MarsSysReadWord68k(0xA15110), 0x1234u);
  EXPECT_EQ(MarsMasterRegReadWord(&MasterSh2, 0x20004010), 0x1234u);
  MarsMasterRegWriteWord(&MasterSh2, 0x20004010, 0);
  EXPECT_EQ(MarsSysReadWord68k(0xA15110), 0x1234u) << "the SH2s cannot write them";
}

TEST_F(RegistersTest, FifoBanksAndDreq0WithoutATransfer) {
  MarsSysWriteWord68k(0xA15110, 8);
  MarsSysWriteByte68k(0xA15107, 4);
  for (uint32_t w = 1; w <= 3; ++w) MarsSysWriteWord68k(0xA15112, w);
  EXPECT_EQ(MasterSh2.Dreq0Line, 0);
  EXPECT_EQ(MarsRegisters.FifoStatus, kFifoEmpty);
  // The fourth word completes a bank; until then the FIFO reports empty and DREQ0 stays low, so
  // the SH2 side cannot see a partial bank.
  MarsSysWriteWord68k(0xA15112, 4);
  EXPECT_EQ(MasterSh2.Dreq0Line, 1);
  EXPECT_EQ(MarsRegisters.FifoStatus, 0);
  for (uint32_t w = 5; w <= 8; ++w) MarsSysWriteWord68k(0xA15112, w);
  EXPECT_EQ(MarsSysReadByte68k(0xA15107) & 0x80, 0x80u) << "FULL";
  MarsSysWriteWord68k(0xA15112, 99);  // dropped
  for (uint32_t w = 1; w <= 8; ++w) EXPECT_EQ(MarsDreqFifoRead(), w);
  EXPECT_EQ(MarsRegisters.Dreq68s, 0) << "the length ran out";
  EXPECT_EQ(MasterSh2.Dreq0Line, 0);
  EXPECT_EQ(MarsDreqFifoRead(), 0u);
}

TEST_F(RegistersTest, LongReadTakesTheFifoBeforeTheLength) {
  MarsSysWriteWord68k(0xA15110, 8);
  MarsSysWriteByte68k(0xA15107, 4);
  for (uint32_t w = 1; w <= 4; ++w) MarsSysWriteWord68k(0xA15112, w);
  for (int i = 0; i < 3; ++i) MarsDreqFifoRead();
  // One long covers the length (high half) and the FIFO (low half). The low half is the fourth
  // word, 4, and the high half is 8 less the four words taken; reading the length first would give
  // a larger count.
  EXPECT_EQ(ShLong(0x20004010), 4u << 16 | 4u) << "the fourth read drained the bank first";
}

TEST_F(RegistersTest, FifoFeedsTheMastersDmaIntoSdram) {
  // Channel 0: word units from the FIFO register to SDRAM, module requests.
  Sh2IoWriteLong(0xFFFFFFB0, 1, &MasterSh2);            // DMAOR: DME
  Sh2IoWriteLong(0xFFFFFF80, 0x20004012, &MasterSh2);   // SAR0
  Sh2IoWriteLong(0xFFFFFF84, 0x26000100, &MasterSh2);   // DAR0
  Sh2IoWriteLong(0xFFFFFF88, 12, &MasterSh2);           // TCR0
  // The source mode bits are 0, so every unit reads the same FIFO register while the destination
  // advances.
  Sh2IoWriteLong(0xFFFFFF8C, 0x4401, &MasterSh2);       // CHCR0: DM inc, word, DE
  MarsSysWriteWord68k(0xA15110, 12);
  MarsSysWriteByte68k(0xA15107, 4);
  // Twelve words are more than the eight the FIFO holds, so all arrive only if the DMA drains each
  // bank while the pushes go on.
  for (uint32_t w = 0; w < 12; ++w) MarsSysWriteWord68k(0xA15112, 0xA000 + w);
  for (uint32_t w = 0; w < 12; ++w) {
    SCOPED_TRACE(w);
    // SDRAM is held high byte first: word 3, 0xA003, puts 0xA0 at 0x106 and 0x03 at 0x107.
    EXPECT_EQ(MarsSdram[0x100 + 2 * w], 0xA0);
    EXPECT_EQ(MarsSdram[0x101 + 2 * w], w);
  }
  EXPECT_EQ(MarsRegisters.Dreq68s, 0);
  EXPECT_EQ(MasterSh2.Dreq0Line, 0);
  EXPECT_EQ(MasterSh2.Chcr0 & 2, 2u) << "transfer end";
}

TEST_F(RegistersTest, Sh2ViewsOfMaskHcountAndDreqControl) {
  MarsMasterRegWriteWord(&MasterSh2, 0x20004000, 0x008C);
  // Each SH2 has its own mask behind the same address, so this write must leave the master's 0x8C
  // alone.
  MarsSlaveRegWriteWord(&SlaveSh2, 0x20004000, 0x0003);
  EXPECT_EQ(MarsRegisters.MasterMask, 0x8C);
  EXPECT_EQ(MarsRegisters.SlaveMask, 0x03);
  MarsSysWriteByte68k(0xA15101, 1);
  // The high byte's 0x02 is the ADEN bit the 68000 has just set; the low byte is the master's own
  // mask.
  EXPECT_EQ(MarsMasterRegReadWord(&MasterSh2, 0x20004000), 0x028Cu);
  MarsMasterRegWriteWord(&MasterSh2, 0x20004004, 0x0007);
  // Unlike the mask, this register is shared: the slave reads what the master wrote.
  EXPECT_EQ(MarsSlaveRegReadByte(&SlaveSh2, 0x20004005), 7u);
  MarsSysWriteByte68k(0xA15107, 5);
  EXPECT_EQ(MarsSlaveRegReadWord(&SlaveSh2, 0x20004006), 0x4005u) << "EMPTY, 68S, RV";
  EXPECT_EQ(MarsRegisters.SlaveImage[0], 0x00);
  EXPECT_EQ(MarsRegisters.SlaveImage[1], 0x03);
}

}  // namespace
