// MOVEM on hand-assembled code: the per-register cycle shares as a bus
// handler reading the odometer sees them, the memory image and the final
// address register in both directions.
#include "m68k/fixture.h"
#include "support/case_name.h"

using namespace m68k_test;

namespace {

struct Seen {
  char kind;
  uint32_t address, odometer;
};
std::vector<Seen> g_seen;

struct ChargeCase {
  const char* name;
  std::vector<uint32_t> code;
  uint32_t a0;
  std::vector<Seen> expected;  // the first bus word of each register's access
  uint32_t total;
};
class MovemCharges : public CpuTest, public ::testing::WithParamInterface<ChargeCase> {};

TEST_P(MovemCharges, EachRegistersShareIsChargedAsItTransfers) {
  const ChargeCase& p = GetParam();
  uint32_t a = 0x1000;
  for (uint32_t w : p.code) TestPoke16(a, w), a += 2;
  c_.A[0] = p.a0;
  c_.Odometer = 1000;
  g_seen.clear();
  g_onBus = [this](char kind, int, uint32_t address, uint32_t) {
    if (address >= 0x2000 && address < 0x3000) g_seen.push_back({kind, address, cpu_.ReadOdometer()});
  };
  cpu_.Run(1001);
  EXPECT_EQ(c_.Odometer, 1000 + p.total) << p.name;
  // Longs are two bus words: keep the first word of each register.
  std::vector<Seen> first;
  for (size_t i = 0; i < g_seen.size(); ++i)
    if (p.code[0] & 0x40 ? i % 2 == 0 : true) first.push_back(g_seen[i]);
  ASSERT_EQ(first.size(), p.expected.size()) << p.name;
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].kind, p.expected[i].kind) << p.name << " #" << i;
    EXPECT_EQ(first[i].address, p.expected[i].address) << p.name << " #" << i;
    EXPECT_EQ(first[i].odometer, p.expected[i].odometer) << p.name << " #" << i;
  }
}
KIVO_PRINT_CASES_BY_NAME()

INSTANTIATE_TEST_SUITE_P(
    Directions, MovemCharges,
    ::testing::Values(
        // MOVEM.L D0-D2,(A0): 8 + 3 x 8; each share after its transfer.
        ChargeCase{"L to (A0)", {0x48D0, 0x0007}, 0x2000, {{'w', 0x2000, 1000}, {'w', 0x2004, 1008}, {'w', 0x2008, 1016}}, 32},
        // MOVEM.L D0-D2,-(A0): each share just before its write; D2 first, high word first.
        ChargeCase{"L to -(A0)", {0x48E0, 0xE000}, 0x2010, {{'w', 0x200C, 1008}, {'w', 0x2008, 1016}, {'w', 0x2004, 1024}}, 32},
        // MOVEM.W D0/D1,(xxx).W: 12 + 2 x 4.
        ChargeCase{"W to abs.W", {0x48B8, 0x0003, 0x2100}, 0, {{'w', 0x2100, 1000}, {'w', 0x2102, 1004}}, 20},
        // MOVEM.W (A0)+,D0/D1/A1: 12 + 3 x 4.
        ChargeCase{"W from (A0)+", {0x4C98, 0x0203}, 0x2000, {{'r', 0x2000, 1000}, {'r', 0x2002, 1004}, {'r', 0x2004, 1008}}, 24},
        // MOVEM.L (d16,A0),D3: 16 + 8.
        ChargeCase{"L from d16(A0)", {0x4CE8, 0x0008, 0x0010}, 0x2000, {{'r', 0x2010, 1000}}, 24},
        // Empty mask: the base alone, no access.
        ChargeCase{"W from (A0)+, empty", {0x4C98, 0x0000}, 0x2000, {}, 12}),
    kivo_test::CaseName{});

using Movem = CpuTest;

TEST_F(Movem, AllRegistersToPredecrementedA7AndBack) {
  for (uint32_t i = 0; i < 8; ++i) c_.D[i] = 0xD0D0D000u + i, c_.A[i] = 0xA0A0A000u + i;
  c_.A[7] = 0x8000;
  Code(0x1000, {0x48E7, 0xFFFF});  // MOVEM.L D0-D7/A0-A7,-(A7)
  cpu_.Run(1);
  EXPECT_EQ(c_.Odometer, 136u);
  EXPECT_EQ(c_.A[7], 0x8000u - 64);
  EXPECT_EQ(TestPeek32(0x8000 - 4), 0x8000u);  // A7 as it was before
  EXPECT_EQ(TestPeek32(0x8000 - 64), 0xD0D0D000u);
  EXPECT_EQ(TestPeek32(0x8000 - 32), 0xA0A0A000u);

  // MOVEM.L (A7)+,D0-D7/A0-A7: A7 ends at the final address, not the long read.
  for (uint32_t i = 0; i < 8; ++i) c_.D[i] = 0, c_.A[i] = i == 7 ? c_.A[7] : 0;
  c_.Pc = 0x1100;
  Code(0x1100, {0x4CDF, 0xFFFF});
  cpu_.Run(c_.Odometer + 1);
  EXPECT_EQ(c_.A[7], 0x8000u);
  EXPECT_EQ(c_.D[3], 0xD0D0D003u);
  EXPECT_EQ(c_.A[6], 0xA0A0A006u);
}

TEST_F(Movem, WordsLoadSignExtendedAndALoadedBaseKeepsItsValue) {
  c_.A[0] = 0x2000;
  TestPoke16(0x2000, 0x8000);
  TestPoke16(0x2002, 0x1234);
  Code(0x1000, {0x4C90, 0x0108});  // MOVEM.W (A0),D3/A0
  cpu_.Run(1);
  EXPECT_EQ(c_.D[3], 0xFFFF8000u);
  EXPECT_EQ(c_.A[0], 0x00001234u);
  EXPECT_EQ(c_.Odometer, 12u + 8u);
}

TEST_F(Movem, PredecrementWordStoresTheBaseRegistersInitialValue) {
  c_.A[2] = 0x2010;
  c_.D[0] = 0x11112222;
  Code(0x1000, {0x48A2, 0x8020});  // MOVEM.W D0/A2,-(A2): mask bit 15 = D0, bit 5 = A2
  cpu_.Run(1);
  EXPECT_EQ(c_.A[2], 0x200Cu);
  EXPECT_EQ(TestPeek16(0x200E), 0x2010u);
  EXPECT_EQ(TestPeek16(0x200C), 0x2222u);
}

TEST_F(Movem, PcRelativeBaseIsTheWordAfterTheMask) {
  TestPoke32(0x1014, 0xCAFEF00D);
  Code(0x1000, {0x4CFA, 0x0001, 0x0010});  // MOVEM.L (d16,PC),D0: 0x1004 + 0x10
  cpu_.Run(1);
  EXPECT_EQ(c_.D[0], 0xCAFEF00Du);
  EXPECT_EQ(c_.Pc, 0x1006u);
}

}  // namespace
