// Data, control and status ports.
#include "vdp_fixture.h"

namespace vdp_test {
namespace {

using VdpPorts = VdpTest;

// The CRAM command first aims the port at access 10, address 0x20. The register word 0x8F02 then
// stores 2 in register 15 and drops that aim, so the read that follows comes from VRAM word 0 and
// steps the address by 2.
TEST_F(VdpPorts, RegisterWriteResetsTheDataPortToVramReadAtZero) {
  SetVWord(0, 0xBEEF);
  Command(kCramWrite, 0x20);
  VdpWriteControl(0x8F02);
  EXPECT_EQ(Vdp.Auto_Inc, 2u);
  EXPECT_EQ(Vdp.Flag, 0u);
  EXPECT_EQ(Vdp.Access, 5u);
  EXPECT_EQ(Vdp.Address, 0u);
  EXPECT_EQ(VdpReadData(), 0xBEEFu);
  EXPECT_EQ(Vdp.Address, 2u);
}

// The command latch: each row is a sequence of control words and what the
// port is aimed at afterwards.
TEST_F(VdpPorts, ControlLatch) {
  // The first word gives address bits 0-13 and the low two code bits. The second gives address
  // bits 14-15 in its bits 0-1 and the rest of the code from bit 4 up. So 0x4000, 0x0003 aims at
  // 0xC000, and a later 0x4010 alone gives 0xC010. A flag of 1 means that a second word is
  // awaited; access 0 means no target.
  struct {
    const char* what;
    std::initializer_list<uint32_t> words;
    uint32_t flag, access, address;
  } cases[] = {
      {"VRAM write at 0", {0x4000, 0x0000}, 0, 9, 0x0000},
      {"VRAM write at 0xC000", {0x4000, 0x0003}, 0, 9, 0xC000},
      {"first word alone re-aims with the old second word", {0x4000, 0x0003, 0x4010}, 1, 9, 0xC010},
      {"first word alone keeps the old CD5-CD2", {0xC000, 0x0010, 0x0004}, 1, 7, 0x0004},
      {"CRAM write", {0xC000, 0x0000}, 0, 10, 0},
      {"CRAM read", {0x0020, 0x0020}, 0, 6, 0x0020},
      {"VSRAM read", {0x0000, 0x0010}, 0, 7, 0},
      {"VSRAM write", {0x4002, 0x0010}, 0, 11, 2},
      {"register form taken as a second word while waiting", {0x4000, 0x8F02}, 0, 9, 0x8000},
      {"register form while idle", {0x8F02}, 0, 5, 0},
      {"code 0x07 names no memory", {0xC100, 0x0010}, 0, 0, 0x0100},
  };
  for (auto& c : cases) {
    // Address and code bits outlive a command, so without a reset a row would inherit them from
    // the row before.
    VdpReset();
    for (uint32_t w : c.words) VdpWriteControl(w);
    EXPECT_EQ(Vdp.Flag, c.flag) << c.what;
    EXPECT_EQ(Vdp.Access, c.access) << c.what;
    EXPECT_EQ(Vdp.Address, c.address) << c.what;
  }
}

TEST_F(VdpPorts, DataAccessBetweenTheWordsMakesTheSecondAFirstWord) {
  VdpWriteControl(0x4000);
  VdpWriteDataWord(0x1111);  // clears the latch
  VdpWriteControl(0x0003);   // now a first word: VRAM read (code 0), address 0x0003
  // Had the latch survived the data write, 0x0003 would have completed the command: flag 0, access
  // 9, address 0xC000.
  EXPECT_EQ(Vdp.Flag, 1u);
  EXPECT_EQ(Vdp.Access, 5u);
  EXPECT_EQ(Vdp.Address, 0x0003u);
}

// A word written to an odd address lands in the even-aligned pair with its bytes swapped, so at
// 0xFFFF it fills 0xFFFE and 0xFFFF without wrapping to 0. A byte write stores its value in both
// bytes of the pair.
TEST_F(VdpPorts, VramByteOrder) {
  struct {
    uint32_t address;
    bool byteWrite;
    uint32_t value;
    uint32_t at;      // VDP byte address checked
    uint32_t b0, b1;  // the two VDP bytes at `at`, `at` + 1
  } cases[] = {
      {0x0000, false, 0x1234, 0x0000, 0x12, 0x34},
      {0x0001, false, 0x1234, 0x0000, 0x34, 0x12},
      {0x0010, true, 0xAB, 0x0010, 0xAB, 0xAB},
      {0xFFFF, false, 0xA1B2, 0xFFFE, 0xB2, 0xA1},
  };
  for (auto& c : cases) {
    VdpReset();
    Command(kVramWrite, c.address);
    if (c.byteWrite) {
      VdpWriteDataByte(c.value);
    } else {
      VdpWriteDataWord(c.value);
    }
    EXPECT_EQ(VByte(c.at), c.b0) << std::hex << c.address;
    EXPECT_EQ(VByte(c.at + 1), c.b1) << std::hex << c.address;
    EXPECT_EQ(Vdp.SpriteDirty, 1u);
  }
}

// Unlike a write, a read at an odd address swaps nothing. The increment still works on the odd
// address itself: 0x101 + 2 = 0x103.
TEST_F(VdpPorts, VramReadReturnsTheStoredWordAtOddAddressesToo) {
  SetVWord(0x100, 0x1234);
  // The increment is set before the command because a register word sent to the control port would
  // re-aim the data port.
  WriteReg(15, 2);
  Command(kVramRead, 0x101);
  EXPECT_EQ(VdpReadData(), 0x1234u);
  EXPECT_EQ(Vdp.Address, 0x103u);
}

// 0xFFFE + 4 = 0x10002, kept as 0x0002.
TEST_F(VdpPorts, AddressWrapsAt64K) {
  WriteReg(15, 4);
  Command(kVramWrite, 0xFFFE);
  VdpWriteDataWord(0x1122);
  EXPECT_EQ(Vdp.Address, 0x0002u);
  VdpWriteDataWord(0x3344);
  EXPECT_EQ(VWord(0xFFFE), 0x1122u);
  EXPECT_EQ(VWord(0x0002), 0x3344u);
}

TEST_F(VdpPorts, CramAndVsramKeepAllBitsAndMaskTheirAddresses) {
  WriteReg(15, 2);
  Command(kCramWrite, 0);
  VdpWriteDataWord(0xFFFF);
  Command(kCramRead, 0);
  EXPECT_EQ(VdpReadData(), 0xFFFFu);
  // Byte address 0x7E is word 63, the last colour.
  Command(kCramWrite, 0x7E);
  VdpWriteDataWord(0x0123);
  VdpWriteDataWord(0x0456);  // wraps to word 0
  EXPECT_EQ(CramVsram.Cram[63], 0x0123);
  EXPECT_EQ(CramVsram.Cram[0], 0x0456);
  Command(kCramWrite, 0x1081);  // only 0x7E of the address counts: word 0x40
  VdpWriteDataWord(0x0ABC);
  EXPECT_EQ(CramVsram.Cram[0], 0x0ABC);
  Command(kVsramWrite, 0x50);
  VdpWriteDataWord(0x3FF);
  Command(kVsramRead, 0x50);
  EXPECT_EQ(VdpReadData(), 0x3FFu);
  EXPECT_EQ(CramVsram.Vsram[40], 0x3FF);
  // The reserved parts of the block are out of reach.
  for (uint16_t w : CramVsram.Reserved1) EXPECT_EQ(w, 0);
}

// Without a target even an increment of 2 leaves the address where it was.
TEST_F(VdpPorts, AccessWithoutTargetReadsZeroAndKeepsTheAddress) {
  WriteReg(15, 2);
  Command(0x07, 0x100);
  VdpWriteDataWord(0x1234);
  EXPECT_EQ(Vdp.Address, 0x100u);
  EXPECT_EQ(VdpReadData(), 0u);
  Command(kVramWrite, 0x100);
  EXPECT_EQ(VdpReadData(), 0u);  // a write code reads nothing
  EXPECT_EQ(Vdp.Address, 0x100u);
  // The dropped write must not have landed anywhere in VRAM. ASSERT ends the test at the first
  // mismatch instead of reporting every address.
  for (uint32_t a = 0; a < kVramSize; ++a) ASSERT_EQ(Vram[a], 0) << a;
}

TEST_F(VdpPorts, AccessCodeFromAStateIsMaskedAtUse) {
  Vdp.Access = 0x1234569;  // 9 after masking: VRAM write
  VdpWriteDataWord(0xABCD);
  EXPECT_EQ(VWord(0), 0xABCDu);
  // The low four bits are 5, the VRAM read code. The word read is zero because only word 0 has
  // been written.
  Vdp.Access = 0xFFFFFFF5;
  Vdp.Address = 0x123456;
  EXPECT_EQ(VdpReadData(), 0u);
}

TEST_F(VdpPorts, StatusReadSideEffects) {
  // From reset: FIFO bits alternate, the display-off V-blank is reported.
  EXPECT_EQ(VdpReadStatus(), 0x0208u);
  // The high byte flips as a whole between reads: 0x02 ^ 0xFF = 0xFD.
  EXPECT_EQ(VdpReadStatus(), 0xFD08u);
  EXPECT_EQ(VdpReadStatus(), 0x0208u);
  WriteReg(1, 0x40);
  EXPECT_EQ(VdpReadStatus(), 0xFD00u);
  // Collision and overflow clear on every read; bit 7 only outside V-blank.
  Vdp.Status = 0x02E8;
  EXPECT_EQ(VdpReadStatus(), 0x02E8u);
  // Bits 5 and 6 are gone and the high byte has flipped, but bit 7 stays because V-blank is still
  // set.
  EXPECT_EQ(Vdp.Status, 0xFD88u);
  Vdp.Status &= ~kVdpStatusVBlank;
  EXPECT_EQ(VdpReadStatus(), 0xFD80u);
  EXPECT_EQ(Vdp.Status, 0x0200u);
}

TEST_F(VdpPorts, StatusReadLeavesTheCommandLatch) {
  VdpWriteControl(0x4000);
  VdpReadStatus();
  EXPECT_EQ(Vdp.Flag, 1u);
  // If the status read had cleared the latch, this would be a first word and access would be 5,
  // not 9.
  VdpWriteControl(0x0000);
  EXPECT_EQ(Vdp.Access, 9u);
}

TEST_F(VdpPorts, PeekStatusChangesNothing) {
  Vdp.Status = 0x02E0;
  const VdpState before = Vdp;
  // The display is off after reset, so bit 3 is added to the result but not stored. The equal
  // second peek shows that the FIFO bits did not alternate.
  EXPECT_EQ(VdpPeekStatus(), 0x02E8u);
  EXPECT_EQ(VdpPeekStatus(), 0x02E8u);
  EXPECT_EQ(std::memcmp(&before, &Vdp, sizeof Vdp), 0);
  EXPECT_EQ(VdpReadStatus(), 0x02E8u);
}

}  // namespace
}  // namespace vdp_test
