// The Z80 context: reset values, get/set operations, page installers, the
// odometer from inside a slice, and the 92-byte register block image.
#include <cstring>

#include "cpu/z80/z80_internal.h"
#include "z80_fixture.h"

using namespace z80test;

namespace {

TEST_F(Z80Test, ResetValuesKeepTheOdometer) {
  z.BC = 0x1234;
  z.SP = 0x4321;
  z.IFF1 = z.IFF2 = 4;
  z.ILine = kZ80LineIrq;
  z.Status = kZ80Halted;
  Z80SetOdometer(&z, 777);
  Z80SetPc(&z, 0x1234);
  Z80Reset(&z);
  EXPECT_EQ(Af(), 0x0040u);
  EXPECT_EQ(Pc(), 0u);
  EXPECT_EQ(z.IX, 0xFFFF);
  EXPECT_EQ(z.IY, 0xFFFF);
  EXPECT_EQ(z.SP, 0);
  EXPECT_EQ(z.BC, 0);
  EXPECT_EQ(z.IFF1 | z.IFF2 | z.ILine | z.IM, 0);
  EXPECT_EQ(z.Status, 0u);
  EXPECT_EQ(Z80ReadOdometer(&z), 777u);
}

TEST_F(Z80Test, AfRoundTripsThroughTheSplitFlagStorage) {
  Z80SetAf(&z, 0x12FF);
  EXPECT_EQ(Af(), 0x12FFu);
  EXPECT_EQ(z.F, 0xD7);
  EXPECT_EQ(z.FlagsXY, 0x28);
  Z80SetAf2(&z, 0x3428);
  EXPECT_EQ(static_cast<uint32_t>(Z80GetAf2(&z)), 0x3428u);
}

uint32_t ReadSeven(uint32_t) { return 7; }

TEST_F(Z80Test, InstallersCutPagesToEightBitsAndIgnoreEmptyRanges) {
  Z80SetReadByte(&z, 0x40, 0x3F, ReadSeven);
  for (int p = 0; p < 256; ++p) EXPECT_NE(z.ReadBytePages[p], ReadSeven) << p;
  Z80SetReadByte(&z, 0x140, 0x17F, ReadSeven);
  for (int p = 0; p < 256; ++p) EXPECT_EQ(z.ReadBytePages[p] == ReadSeven, p >= 0x40 && p <= 0x7F) << p;
}

TEST_F(Z80Test, SetFetchMapsTheFirstPageToTheBufferStart) {
  static uint8_t buf[0x2000];
  buf[0] = 0x3E;  // LD A,0x5A at Z80 0x2000
  buf[1] = 0x5A;
  buf[0x345] = 0x06;  // LD B,0x77 at Z80 0x2345
  buf[0x346] = 0x77;
  Z80SetFetch(&z, 0x20, 0x3F, buf);
  Z80SetPc(&z, 0x2000);
  Run(1);
  EXPECT_EQ(z.A, 0x5A);
  Z80SetPc(&z, 0x2345);
  Run(1);
  EXPECT_EQ(z.BC >> 8, 0x77);
}

TEST_F(Z80Test, OdometerAndAddCyclesFromAPageHandler) {
  // NOP x3 (12 cycles), LD (8000),A (13), then NOPs; the handler sees 12
  // cycles done and takes 10 more from the slice.
  Put(0, {0x00, 0x00, 0x00, 0x32, 0x00, 0x80});
  Z80SetOdometer(&z, 100);
  uint32_t seen = 0;
  gOnPageWrite = [&](uint32_t, uint32_t) {
    seen = Z80ReadOdometer(&z);
    Z80AddCycles(&z, 10);
  };
  Z80Exec(&z, 140);
  EXPECT_EQ(seen, 112u);
  // Budget 39: 12 + 13 of instructions and 10 taken leave 4, so two more NOPs
  // run and the last overshoots by 4; the odometer is 10 above what the
  // instructions (41 cycles) account for.
  EXPECT_EQ(Z80ReadOdometer(&z), 143u);
  EXPECT_EQ(Pc(), 8u);
}

TEST_F(Z80Test, GetAndSetAreInertInsideASlice) {
  Put(0, {0x00, 0x00, 0x00});
  int32_t pcSeen = 0, afSeen = 0;
  gOnExec = [&](uint32_t pc) {
    if (pc == 1) {
      pcSeen = Z80GetPc(&z);
      afSeen = Z80GetAf(&z);
      Z80SetPc(&z, 0x1000);
      Z80SetAf(&z, 0xFFFF);
    }
  };
  Run(9);
  EXPECT_EQ(pcSeen, -1);
  EXPECT_EQ(afSeen, -1);
  EXPECT_EQ(Pc(), 3u);
  EXPECT_EQ(Af(), 0x0040u);
}

TEST_F(Z80Test, RegisterBlockImageLayout) {
  z.A = 0x11;
  z.F = 0xC1;
  z.FlagsXY = 0x28;
  z.BC = 0x2233;
  z.DE = 0x4455;
  z.HL = 0x6677;
  z.IX = 0x8899;
  z.IY = 0xAABB;
  Z80SetPc(&z, 0x1234);
  z.SP = 0xCCDD;
  z.A2 = 0x01;
  z.F2 = 0x02;
  z.FlagsXY2 = 0x08;
  z.BC2 = 0x0304;
  z.DE2 = 0x0506;
  z.HL2 = 0x0708;
  z.IFF1 = 4;
  z.IFF2 = 0;
  z.R = 0x9A;
  z.I = 0x3C;
  z.IM = 2;
  z.IVect = 0xFF;
  z.ILine = 0x04;
  z.Status = kZ80Halted;
  Z80SetOdometer(&z, 0x01020304);
  z.SliceCycles = -2;
  z.SavedCycles = 5;
  z.ParkedCycles = 0;
  uint8_t img[kZ80RegisterBlockSize];
  Z80SaveRegisterBlock(&z, img);
  const uint8_t want[kZ80RegisterBlockSize] = {
      0x11, 0xC1, 0, 0x28, 0x33, 0x22, 0, 0, 0x55, 0x44, 0, 0, 0x77, 0x66, 0, 0,  // 0-15
      0x99, 0x88, 0, 0, 0xBB, 0xAA, 0, 0, 0x34, 0x12, 0, 0, 0xDD, 0xCC, 0, 0,     // 16-31
      0x01, 0x02, 0, 0x08, 0x04, 0x03, 0, 0, 0x06, 0x05, 0, 0, 0x08, 0x07, 0, 0,  // 32-47
      4, 0, 0, 0, 0x9A, 0, 0, 0, 0x3C, 2, 0xFF, 0x04, 2, 0, 0, 0,                  // 48-63
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x04, 0x03, 0x02, 0x01,                  // 64-79
      0xFE, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0, 0, 0, 0, 0};                              // 80-91
  EXPECT_EQ(0, std::memcmp(img, want, sizeof(want)));

  Z80Context other{};
  Z80Init(&other);
  Z80SetPc(&other, 0x0042);
  Z80LoadRegisterBlock(&other, img);
  uint8_t again[kZ80RegisterBlockSize];
  Z80SetPc(&other, 0x1234);
  Z80SaveRegisterBlock(&other, again);
  EXPECT_EQ(0, std::memcmp(img, again, sizeof(img)));
}

TEST_F(Z80Test, LoadingAnImageKeepsThePcAndMasksEveryField) {
  uint8_t img[kZ80RegisterBlockSize];
  std::memset(img, 0xFF, sizeof(img));
  Z80SetPc(&z, 0x0123);
  Z80LoadRegisterBlock(&z, img);
  EXPECT_EQ(Pc(), 0x0123u);  // the pointer slots are ignored
  EXPECT_EQ(z.BC, 0xFFFF);   // upper halves dropped
  EXPECT_EQ(z.IFF1, 4);
  EXPECT_EQ(z.IFF2, 4);
  EXPECT_EQ(z.ILine, 0x84);
  EXPECT_EQ(z.IM, 2);
  EXPECT_EQ(z.Status, kZ80Halted);  // never the running bit
  EXPECT_EQ(Z80GetAf(&z), 0xFFFF);  // not running: the get operations work
  EXPECT_EQ(z.SliceCycles, -1);
  // Wild cycle fields do not survive.
  img[84] = 0;
  img[85] = 0;
  img[86] = 0;
  img[87] = 0x80;
  Z80LoadRegisterBlock(&z, img);
  EXPECT_EQ(z.SavedCycles, 0);
  // A halted image with a pending, enabled request wakes at the next call.
  Put(0x0038, {0x00});
  z.SP = 0x1000;
  Run(100);
  EXPECT_EQ(z.Status & kZ80Halted, 0u);
}

TEST(Z80Tables, IndexTablesHaveExactlyTheirOwnFormsAndUndefinedEdIsNop) {
  int own = 0, ownFd = 0, nop = 0;
  for (int i = 0; i < 256; ++i) {
    own += Z80OpcodeTables.DD[i] != Z80OpcodeTables.Main[i];
    ownFd += Z80OpcodeTables.FD[i] != Z80OpcodeTables.Main[i];
    nop += Z80OpcodeTables.ED[i] == Z80OpcodeTables.Main[0];
    for (auto* t : {Z80OpcodeTables.Main, Z80OpcodeTables.CB, Z80OpcodeTables.ED, Z80OpcodeTables.DD,
                    Z80OpcodeTables.FD, Z80OpcodeTables.DDCB, Z80OpcodeTables.FDCB})
      ASSERT_NE(t[i], nullptr);
  }
  EXPECT_EQ(own, 86);
  EXPECT_EQ(ownFd, 86);
  EXPECT_EQ(nop, 178);
  // The mirrors share one handler.
  for (int op : {0x4C, 0x54, 0x5C, 0x64, 0x6C, 0x74, 0x7C}) EXPECT_EQ(Z80OpcodeTables.ED[op], Z80OpcodeTables.ED[0x44]);
}

TEST(Z80Tables, DaaTableFollowsItsRule) {
  struct Case {
    uint32_t a, c, n, h, wantA, wantF;
  };
  const Case cases[] = {
      {0x3C, 0, 0, 0, 0x42, 0x10 | 0x04},         // H, P/V
      {0x2D, 0, 1, 1, 0x27, 0x02 | 0x20 | 0x04},  // N kept, bit 5 from 0x27, parity even
      {0x10, 0, 0, 1, 0x16, 0x04 * 0},            // H cleared; 0x16 has odd parity
      {0x9A, 0, 0, 0, 0x00, 0x40 | 0x10 | 0x04 | 0x01},
      {0x00, 1, 0, 0, 0x60, 0x04 | 0x01 | 0x20},
  };
  for (const auto& c : cases) {
    uint16_t e = Z80DaaTable[c.a + 256 * c.c + 512 * c.n + 1024 * c.h];
    EXPECT_EQ(e & 0xFF, c.wantA) << std::hex << c.a;
    EXPECT_EQ(e >> 8, c.wantF) << std::hex << c.a;
  }
}

}  // namespace

namespace {

TEST(Z80Defaults, FallbackMemoryServesDataAndCodeAboveTheRam) {
  static Z80Context z;
  Z80Init(&z);
  Z80Reset(&z);
  // LD (8000),A ; LD HL,(FFFF) at 0x4000 in the fallback memory: the word
  // at 0xFFFF takes its high byte from address 0.
  const uint8_t code[] = {0x32, 0x00, 0x80, 0x2A, 0xFF, 0xFF};
  std::memcpy(Z80FallbackMemory + 0x4000, code, sizeof(code));
  Z80FallbackMemory[0xFFFF] = 0x34;
  Z80FallbackMemory[0x0000] = 0x12;
  z.A = 0x5A;
  Z80SetPc(&z, 0x4000);
  Z80ClearOdometer(&z);
  Z80Exec(&z, 29);
  EXPECT_EQ(Z80FallbackMemory[0x8000], 0x5A);
  EXPECT_EQ(z.HL, 0x1234);
  EXPECT_EQ(Z80GetPc(&z), 0x4006);
  EXPECT_EQ(z.ReadBytePages[0x40], Z80DefaultReadByte);
  EXPECT_EQ(z.InHandler, Z80DefaultReadByte);
  EXPECT_EQ(z.OutHandler, Z80DefaultWriteByte);
  Z80DefaultWriteWord(0xFFFF, 0xBEEF);
  EXPECT_EQ(Z80FallbackMemory[0xFFFF], 0xEF);
  EXPECT_EQ(Z80FallbackMemory[0x0000], 0xBE);
  EXPECT_EQ(Z80DefaultReadWord(0xFFFF), 0xBEEFu);
  Z80Init(&z);
  EXPECT_EQ(Z80FallbackMemory[0x8000], 0);  // cleared again
}

TEST(Z80Defaults, ClearStateZeroesTheRegisterBlock) {
  static Z80Context z;
  Z80Init(&z);
  Z80Reset(&z);
  z.Reserved[0] = 7;
  Z80SetOdometer(&z, 99);
  Z80ClearState(&z);
  uint8_t img[kZ80RegisterBlockSize];
  Z80SaveRegisterBlock(&z, img);
  for (size_t i = 0; i < sizeof(img); ++i) EXPECT_EQ(img[i], 0) << i;
  EXPECT_EQ(z.Reserved[0], 0u);
}

}  // namespace
