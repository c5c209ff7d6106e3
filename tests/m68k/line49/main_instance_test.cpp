// Lines 4-9 on the main instance: a subroutine loop in the cartridge image
// with its stack in work RAM (the direct path), exercising BSR, DBF, LINK,
// MOVEM, ADDQ, UNLK and RTS together, with the cycle total.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "core/memory.h"
#include "cpu/m68k/m68k.h"
#include "tests/m68k/main_instance.h"

namespace {

uint32_t RamPeek16(uint32_t a) {
  a &= 0xFFFEu;
  return static_cast<uint32_t>(Main68kRam[a ^ 1]) << 8 | Main68kRam[(a + 1) ^ 1];
}

TEST(MainInstanceLines49, SubroutineLoopWithFramesAndRegisterSaves) {
  M68kContext c{};
  c.Sr = 0x2700;
  c.A[7] = 0xFFFF00;
  c.D[0] = 0x12345678;
  c.Pc = 0x200;
  m68k_test::StartMainInstance(c);
  m68k_test::RomCode(0x200, {
      0x7203,          // 200 MOVEQ #3,D1                4
      0x6106,          // 202 BSR.B 20A                 18
      0x51C9, 0xFFFC,  // 204 DBF D1,202               10 / 14
      0x60FE,          // 208 BRA.B 208                 10
      0x4E56, 0xFFF8,  // 20A LINK A6,#-8               16
      0x48E7, 0xC000,  // 20E MOVEM.L D0/D1,-(A7)   8 + 16
      0x5282,          // 212 ADDQ.L #1,D2               8
      0x4CDF, 0x0003,  // 214 MOVEM.L (A7)+,D0/D1  12 + 16
      0x4E5E,          // 218 UNLK A6                   12
      0x4E75,          // 21A RTS                       16
  });
  // Four calls of 122 cycles, three loops back (10) and the expiry (14).
  EXPECT_EQ(M68kRun(4 + 4 * 122 + 3 * 10 + 14), M68K_RUN_SLICE_OUT);
  M68kGetState(&c);
  EXPECT_EQ(c.Pc, 0x208u);
  EXPECT_EQ(c.Odometer, 536u);
  EXPECT_EQ(c.D[0], 0x12345678u);
  EXPECT_EQ(c.D[1], 0x0000FFFFu);
  EXPECT_EQ(c.D[2], 4u);
  EXPECT_EQ(c.A[6], 0u);
  EXPECT_EQ(c.A[7], 0xFFFF00u);
  // The last frame: return address, saved A6, then D0 and D1 below it.
  EXPECT_EQ(RamPeek16(0xFEFC) << 16 | RamPeek16(0xFEFE), 0x204u);
  EXPECT_EQ(RamPeek16(0xFEE8) << 16 | RamPeek16(0xFEEA), 0x12345678u);
  EXPECT_EQ(RamPeek16(0xFEEC) << 16 | RamPeek16(0xFEEE), 0x00000000u);
}

}  // namespace
