// SH2 instruction groups: cycles with and without wait cycles, the memory
// accesses each form makes, the edge cases of moves, logic, arithmetic (MAC
// saturation, division steps) and system control (SR writers, TRAPA, SLEEP).
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "sh2_fixture.h"

using namespace sh2_test;

namespace {

// Where tests put operands. Register, GBR and VBR bases point here, away from the instruction
// words at kCode, so a store through them does not overwrite the code under test.
constexpr uint32_t kData = kRam + 0x1000;

// One instruction word with its cost and access counts. The word's register fields name R1 or R2,
// so 0x6123 is MOV R2,R1.
struct CycleCase {
  const char* name;
  uint16_t op;
  uint32_t cycles;      // no waits
  // In the rows below this is cycles + 3 per read + 5 per write, as in TRAPA: 12 + 3 + 2 * 5 = 25.
  // LDC.L @Rm+,SR is the exception: it makes one read and stays at 5.
  uint32_t withWaits;   // reads cost 3, writes 5
  // Literal loads (MOV.W and MOV.L @(disp,PC)) count 0 reads here, as they do not appear in the
  // access log; for the same reason their cost does not grow with the waits.
  int reads, writes;    // data accesses made
};

// Every register points at kData so that memory forms stay in RAM.
TEST(Sh2Instructions, CyclesAndAccessesPerForm) {
  const CycleCase cases[] = {
      {"MOV Rm,Rn", 0x6123, 1, 1, 0, 0},
      {"MOV #imm,Rn", 0xE17F, 1, 1, 0, 0},
      {"MOVA", 0xC701, 1, 1, 0, 0},
      {"MOV.B Rm,@Rn", 0x2120, 2, 7, 0, 1},
      {"MOV.L Rm,@-Rn", 0x2126, 2, 7, 0, 1},
      {"MOV.W @Rm+,Rn", 0x6125, 2, 5, 1, 0},
      {"MOV.L @(R0,Rm),Rn", 0x012E, 2, 5, 1, 0},
      {"MOV.L @(disp,Rm),Rn", 0x5121, 2, 5, 1, 0},
      {"MOV.W R0,@(disp,GBR)", 0xC101, 2, 7, 0, 1},
      {"MOV.W @(disp,PC),Rn", 0x9101, 2, 2, 0, 0},
      {"MOV.L @(disp,PC),Rn", 0xD101, 2, 2, 0, 0},
      {"SWAP.W", 0x6129, 1, 1, 0, 0},
      {"XTRCT", 0x212D, 1, 1, 0, 0},
      {"AND Rm,Rn", 0x2129, 1, 1, 0, 0},
      {"TST #imm,R0", 0xC801, 1, 1, 0, 0},
      {"TST.B #imm,@(R0,GBR)", 0xCC01, 4, 7, 1, 0},
      {"AND.B #imm,@(R0,GBR)", 0xCD01, 5, 13, 1, 1},
      {"OR.B #imm,@(R0,GBR)", 0xCF01, 5, 13, 1, 1},
      {"XOR.B #imm,@(R0,GBR)", 0xCE01, 5, 13, 1, 1},
      {"TAS.B @Rn", 0x411B, 6, 14, 1, 1},
      {"ROTCL", 0x4124, 1, 1, 0, 0},
      {"SHLR16", 0x4129, 1, 1, 0, 0},
      {"ADDC", 0x312E, 1, 1, 0, 0},
      {"CMP/STR", 0x212C, 2, 2, 0, 0},
      {"DIV1", 0x3124, 1, 1, 0, 0},
      {"MULS.W", 0x212F, 3, 3, 0, 0},
      {"MULU.W", 0x212E, 3, 3, 0, 0},
      {"MUL.L", 0x0127, 4, 4, 0, 0},
      {"DMULS.L", 0x312D, 4, 4, 0, 0},
      {"DMULU.L", 0x3125, 4, 4, 0, 0},
      {"MAC.W", 0x412F, 4, 10, 2, 0},
      {"MAC.L", 0x012F, 5, 11, 2, 0},
      {"DT", 0x4110, 1, 1, 0, 0},
      {"NEGC", 0x612A, 1, 1, 0, 0},
      {"CLRMAC", 0x0028, 1, 1, 0, 0},
      {"LDC Rm,SR", 0x410E, 2, 2, 0, 0},
      {"LDC Rm,GBR", 0x411E, 1, 1, 0, 0},
      {"LDC.L @Rm+,SR", 0x4107, 5, 5, 1, 0},
      {"LDC.L @Rm+,GBR", 0x4117, 4, 7, 1, 0},
      {"LDC.L @Rm+,VBR", 0x4127, 4, 7, 1, 0},
      {"LDS Rm,PR", 0x412A, 1, 1, 0, 0},
      {"LDS.L @Rm+,MACH", 0x4106, 3, 6, 1, 0},
      {"LDS.L @Rm+,PR", 0x4126, 3, 6, 1, 0},
      {"STC SR,Rn", 0x0102, 1, 1, 0, 0},
      {"STC.L SR,@-Rn", 0x4103, 3, 8, 0, 1},
      {"STC.L VBR,@-Rn", 0x4123, 3, 8, 0, 1},
      {"STS MACL,Rn", 0x011A, 1, 1, 0, 0},
      {"STS.L PR,@-Rn", 0x4122, 3, 8, 0, 1},
      {"NOP", 0x0009, 1, 1, 0, 0},
      {"TRAPA", 0xC310, 12, 25, 1, 2},
  };
  for (const CycleCase& k : cases) {
    // Each form runs twice, each time on a new machine, because a step changes the registers and
    // memory that the second measurement starts from.
    for (int waits = 0; waits < 2; ++waits) {
      auto m = MakeMachine();
      // Stops before R15, which has to stay a stack pointer for the pushes TRAPA makes.
      for (int i = 0; i < 15; ++i) m->c.R[i] = kData;
      // R0 is an index in the @(R0,Rm) and @(R0,GBR) forms, so it holds a small offset and not an
      // address: kData + 4 stays in RAM and aligned for a long, while the sum of two addresses
      // would not.
      m->c.R[0] = 4;
      m->c.R[15] = kStack;
      Sh2SetGbr(&m->c, kData);
      Sh2SetVbr(&m->c, kData);
      // The vector's address is VBR + 4 * 0x10 = kData + 0x40. TRAPA's one read in the table is
      // the fetch of this vector, its two writes are the pushes of SR and PC.
      m->PutLong(kData + 0x40, kCode + 0x100);  // TRAPA #0x10 vector
      m->PutLong(kData, 0);                     // SR image for LDC.L keeps the mask low
      m->readWait = waits ? 3 : 0;
      m->writeWait = waits ? 5 : 0;
      m->Code({k.op});
      m->Start();
      EXPECT_EQ(m->Step(), waits ? k.withWaits : k.cycles) << k.name << (waits ? " with waits" : "");
      int reads = 0, writes = 0;
      // The conditional picks the counter that is incremented; an entry of a kind other than 'r'
      // counts as a write.
      for (const Access& a : m->log) (a.kind == 'r' ? reads : writes)++;
      EXPECT_EQ(reads, k.reads) << k.name;
      EXPECT_EQ(writes, k.writes) << k.name;
    }
  }
}

// A short program with its preparation and its checks. The setup may be null, for cases that start
// from an untouched machine; check is called without a test for null, so each case needs one.
struct MemCase {
  const char* name;
  std::vector<uint16_t> code;
  std::function<void(Machine&)> setup;
  std::function<void(Machine&)> check;
};

// Runs each case on a machine of its own. Cases lean on this: registers and flags they do not set
// are expected to be 0, as in NEGC of 0 without T, which has no setup at all.
void RunMemCases(const std::vector<MemCase>& cases, int steps = 1) {
  for (const MemCase& k : cases) {
    auto m = MakeMachine();
    // Instruction words are two bytes, so word i goes to kCode + 2 * i.
    for (size_t i = 0; i < k.code.size(); ++i) m->PutWord(kCode + 2 * i, k.code[i]);
    // Setup comes before Start, so that the registers, SR and memory it writes are in place when
    // execution begins.
    if (k.setup) k.setup(*m);
    m->Start();
    m->Steps(steps);
    // Names the case in the failures reported by check, whose own expectations do not carry the
    // name.
    SCOPED_TRACE(k.name);
    k.check(*m);
  }
}

// Presets are chosen so that a wrong result shows. The unmapped read starts with R1 = 5, so the 0
// must come from the load. XTRCT R1,R2 joins the low half of R1 to the high half of R2: 0x11112222
// and 0x33334444 give 0x22223333. MOV.W R0,@(disp,Rn) has 3 in its displacement field and writes
// at kData + 6.
TEST(Sh2Instructions, DataTransferEdgeCases) {
  RunMemCases({
      {"MOV.L R5,@-R5 stores the old R5", {0x2556},
       [](Machine& m) { m.c.R[5] = kData; },
       [](Machine& m) {
         // The register is both the value and the address. It ends decremented, but the value
         // stored is the one from before the decrement: kData lands at kData - 4.
         EXPECT_EQ(m.c.R[5], kData - 4);
         EXPECT_EQ(m.GetLong(kData - 4), kData);
       }},
      {"MOV.L @R5+,R5 keeps the loaded value", {0x6556},
       [](Machine& m) { m.c.R[5] = kData; m.PutLong(kData, 0x12345678); },
       [](Machine& m) { EXPECT_EQ(m.c.R[5], 0x12345678u); }},
      {"MOV.B load sign-extends", {0x6120},
       [](Machine& m) { m.c.R[2] = kData; m.PutByte(kData, 0x80); },
       [](Machine& m) { EXPECT_EQ(m.c.R[1], 0xFFFFFF80u); }},
      {"MOV.W load sign-extends", {0x6121},
       [](Machine& m) { m.c.R[2] = kData; m.PutWord(kData, 0x8000); },
       [](Machine& m) { EXPECT_EQ(m.c.R[1], 0xFFFF8000u); }},
      {"MOV #0x80 is -128", {0xE380}, nullptr, [](Machine& m) { EXPECT_EQ(m.c.R[3], 0xFFFFFF80u); }},
      {"MOV.B @(15,Rm),R0", {0x841F},
       [](Machine& m) { m.c.R[1] = kData; m.PutByte(kData + 15, 0x7F); },
       [](Machine& m) { EXPECT_EQ(m.c.R[0], 0x7Fu); EXPECT_EQ(m.log[0].address, kData + 15); }},
      {"MOV.L @(15,Rm),Rn reads at +60", {0x521F},
       [](Machine& m) { m.c.R[1] = kData; m.PutLong(kData + 60, 0xCAFEBABE); },
       [](Machine& m) { EXPECT_EQ(m.c.R[2], 0xCAFEBABEu); }},
      {"MOV.W R0,@(disp,Rn) doubles the displacement", {0x8113},
       [](Machine& m) { m.c.R[1] = kData; m.c.R[0] = 0xABCD; },
       [](Machine& m) { EXPECT_EQ(m.GetWord(kData + 6), 0xABCDu); }},
      {"XTRCT R1,R2", {0x221D},
       [](Machine& m) { m.c.R[1] = 0x11112222; m.c.R[2] = 0x33334444; },
       [](Machine& m) { EXPECT_EQ(m.c.R[2], 0x22223333u); }},
      {"XTRCT R1,R1 exchanges halves", {0x211D},
       [](Machine& m) { m.c.R[1] = 0x11112222; },
       [](Machine& m) { EXPECT_EQ(m.c.R[1], 0x22221111u); }},
      {"SWAP.B", {0x6218}, [](Machine& m) { m.c.R[1] = 0x11223344; },
       [](Machine& m) { EXPECT_EQ(m.c.R[2], 0x11224433u); }},
      {"SWAP.W", {0x6219}, [](Machine& m) { m.c.R[1] = 0x11223344; },
       [](Machine& m) { EXPECT_EQ(m.c.R[2], 0x33441122u); }},
      {"MOVT", {0x0429}, [](Machine& m) { m.c.SrT = 1; }, [](Machine& m) { EXPECT_EQ(m.c.R[4], 1u); }},
      {"unmapped read gives 0", {0x6122},
       [](Machine& m) { m.c.R[2] = 0x10000000; m.c.R[1] = 5; },
       [](Machine& m) { EXPECT_EQ(m.c.R[1], 0u); }},
      {"unmapped write changes nothing", {0x2212},
       [](Machine& m) { m.c.R[2] = 0x10000000; },
       [](Machine& m) { EXPECT_TRUE(m.log.empty()); }},
  });
}

// One PC-relative form at one address. Each form is tried at both alignments, since the long forms
// round the PC down to a multiple of 4 and the word form does not.
struct PcRelCase {
  uint32_t at;      // instruction address
  uint16_t op;
  uint32_t source;  // address of the value read (or the R0 MOVA gives)
};

TEST(Sh2Instructions, PcRelativeAddressing) {
  // For the long forms the base is (A + 4) & ~3. With displacement 1, A = kCode + 2 gives kCode +
  // 4 and then + 4 = kCode + 8, and A = kCode gives the same address. MOV.W takes A + 4 + 2
  // unrounded, so its two sources differ: kCode + 8 and kCode + 6.
  const PcRelCase cases[] = {
      {kCode + 2, 0xD201, kCode + 8},   // MOV.L, A = 4k + 2: A + 6
      {kCode, 0xD201, kCode + 8},       // MOV.L, A = 4k: A + 8
      {kCode + 2, 0x9201, kCode + 8},   // MOV.W: A + 4 + 2
      {kCode, 0x9201, kCode + 6},
      {kCode + 2, 0xC700, kCode + 4},   // MOVA: A + 2
      {kCode, 0xC700, kCode + 4},       // MOVA: A + 4
  };
  for (const PcRelCase& k : cases) {
    auto m = MakeMachine();
    m->PutWord(k.at, k.op);
    // The first word of this long, 0x8182, has its top bit set, so MOV.W must extend it to
    // 0xFFFF8182. The long below it gives MOV.W a positive word, 0x7374 at kCode + 6.
    m->PutLong(kCode + 8, 0x81828384);
    m->PutLong(kCode + 4, 0x71727374);
    m->Start(k.at);
    m->Step();
    // The opcode's upper bits tell which form ran: 0xC7 is MOVA, 0xD a long load, and what remains
    // in the table is the word load.
    if ((k.op & 0xFF00) == 0xC700) {
      // MOVA yields the address itself, so R0 is compared with source and not with the memory
      // there.
      EXPECT_EQ(m->c.R[0], k.source) << std::hex << k.at;
    } else if ((k.op & 0xF000) == 0xD000) {
      EXPECT_EQ(m->c.R[2], m->GetLong(k.source)) << std::hex << k.at;
    } else {
      // The cast through int16_t sign-extends the expected word before the comparison, as the load
      // does.
      EXPECT_EQ(m->c.R[2], static_cast<uint32_t>(static_cast<int16_t>(m->GetWord(k.source)))) << std::hex << k.at;
    }
    EXPECT_TRUE(m->log.empty());  // literals never go through the bus
  }
}

// A single Step runs the jump together with its slot. The jump target lies far from kCode, so a
// base taken from the target and not from the slot would give a clearly different R0.
TEST(Sh2Instructions, MovaInASlotUsesTheSlotsAddress) {
  auto m = MakeMachine();
  m->Code({0x412B, 0xC700});  // JMP @R1; MOVA @(0,PC),R0 in the slot at kCode + 2
  m->c.R[1] = 0xC0000100;
  m->Start();
  m->Step();
  EXPECT_EQ(m->c.R[0], kCode + 4);  // (kCode + 2 + 4) & ~3
}

// The store replaces the NOP right behind it with 0xE355. If the second step used a word fetched
// or decoded before the store, the NOP would run and R3 would not become 0x55.
TEST(Sh2Instructions, StoreIntoTheNextInstructionTakesEffect) {
  auto m = MakeMachine();
  m->Code({0x2211, 0x0009});  // MOV.W R1,@R2; NOP (overwritten)
  m->c.R[1] = 0xE355;         // MOV #0x55,R3
  m->c.R[2] = kCode + 2;
  m->Start();
  m->Steps(2);
  EXPECT_EQ(m->c.R[3], 0x55u);
}

// T is often preset to the opposite of the expected result, so that an instruction which fails to
// write it is noticed: SHAR of -2 starts with T = 1 and must shift out a 0. SHLR16 is the reverse,
// where T has to survive.
TEST(Sh2Instructions, LogicEdgeCases) {
  RunMemCases({
      {"ROTCL carries bit 31 into T", {0x4124}, [](Machine& m) { m.c.R[1] = 0x80000000; },
       [](Machine& m) { EXPECT_EQ(m.c.R[1], 0u); EXPECT_EQ(m.c.SrT, 1); }},
      {"ROTCR carries T into bit 31", {0x4125}, [](Machine& m) { m.c.SrT = 1; },
       [](Machine& m) { EXPECT_EQ(m.c.R[1], 0x80000000u); EXPECT_EQ(m.c.SrT, 0); }},
      {"ROTR of 1", {0x4105}, [](Machine& m) { m.c.R[1] = 1; },
       [](Machine& m) { EXPECT_EQ(m.c.R[1], 0x80000000u); EXPECT_EQ(m.c.SrT, 1); }},
      {"SHAR of -2", {0x4121}, [](Machine& m) { m.c.R[1] = 0xFFFFFFFE; m.c.SrT = 1; },
       [](Machine& m) { EXPECT_EQ(m.c.R[1], 0xFFFFFFFFu); EXPECT_EQ(m.c.SrT, 0); }},
      {"SHLR of -1", {0x4101}, [](Machine& m) { m.c.R[1] = 0xFFFFFFFF; },
       [](Machine& m) { EXPECT_EQ(m.c.R[1], 0x7FFFFFFFu); EXPECT_EQ(m.c.SrT, 1); }},
      {"SHLR16 keeps T", {0x4129}, [](Machine& m) { m.c.R[1] = 0x80000000; m.c.SrT = 1; },
       [](Machine& m) { EXPECT_EQ(m.c.R[1], 0x8000u); EXPECT_EQ(m.c.SrT, 1); }},
      {"TAS.B on 0", {0x411B}, [](Machine& m) { m.c.R[1] = kData; },
       [](Machine& m) { EXPECT_EQ(m.GetByte(kData), 0x80u); EXPECT_EQ(m.c.SrT, 1); }},
      {"TAS.B on 0x80 still writes", {0x411B}, [](Machine& m) { m.c.R[1] = kData; m.PutByte(kData, 0x80); m.c.SrT = 1; },
       [](Machine& m) {
         // T reports whether the byte was 0 before bit 7 was set; 0x80 was not, so the preset T =
         // 1 must be cleared.
         EXPECT_EQ(m.c.SrT, 0);
         // An ASSERT, since the next line indexes the log and must not run if an access is absent.
         ASSERT_EQ(m.log.size(), 2u);
         // Memory looks the same with or without this write, as 0x80 | 0x80 is 0x80, so the log is
         // what proves it was made.
         EXPECT_EQ(m.log[1], (Access{'w', 1, kData, 0x80}));
       }},
      {"TAS.B on 0x7F", {0x411B}, [](Machine& m) { m.c.R[1] = kData; m.PutByte(kData, 0x7F); },
       [](Machine& m) { EXPECT_EQ(m.GetByte(kData), 0xFFu); EXPECT_EQ(m.c.SrT, 0); }},
      {"AND.B reads then writes GBR + R0", {0xCD0F},
       [](Machine& m) { Sh2SetGbr(&m.c, kData); m.c.R[0] = 3; m.PutByte(kData + 3, 0x3C); },
       [](Machine& m) {
         ASSERT_EQ(m.log.size(), 2u);
         // The address is GBR + R0 = kData + 3, and 0x3C & 0x0F = 0x0C is what the second access
         // writes back.
         EXPECT_EQ(m.log[0], (Access{'r', 1, kData + 3, 0x3C}));
         EXPECT_EQ(m.log[1], (Access{'w', 1, kData + 3, 0x0C}));
       }},
      {"AND #0x0F,R0 clears the upper bits", {0xC90F}, [](Machine& m) { m.c.R[0] = 0xFFFFFFFF; },
       [](Machine& m) { EXPECT_EQ(m.c.R[0], 0x0Fu); }},
      {"TST #0,R0 always sets T", {0xC800}, [](Machine& m) { m.c.R[0] = 0xFFFFFFFF; },
       [](Machine& m) { EXPECT_EQ(m.c.SrT, 1); }},
  });
}

// The multiplications use R1 for both operands: 0xFFFFFFFF squared is 0xFFFFFFFE00000001 unsigned
// but 1 signed. DIV0S takes Q from the sign of R2 (0) and M from the sign of R1 (1), which SrMq
// holds as Q + 2 * M = 2, and T is 1 because the signs differ. The word multiplications preset
// MACH to 7 to show that they leave it alone.
TEST(Sh2Instructions, ArithmeticEdgeCases) {
  RunMemCases({
      {"ADDC wraps with carry", {0x321E}, [](Machine& m) { m.c.R[2] = 0xFFFFFFFF; m.c.SrT = 1; },
       [](Machine& m) { EXPECT_EQ(m.c.R[2], 0u); EXPECT_EQ(m.c.SrT, 1); }},
      {"ADDV overflow", {0x321F}, [](Machine& m) { m.c.R[2] = 0x7FFFFFFF; m.c.R[1] = 1; },
       [](Machine& m) { EXPECT_EQ(m.c.R[2], 0x80000000u); EXPECT_EQ(m.c.SrT, 1); }},
      {"SUBV overflow", {0x321B}, [](Machine& m) { m.c.R[2] = 0x80000000; m.c.R[1] = 1; },
       [](Machine& m) { EXPECT_EQ(m.c.R[2], 0x7FFFFFFFu); EXPECT_EQ(m.c.SrT, 1); }},
      {"NEGC of 0 with T", {0x621A}, [](Machine& m) { m.c.SrT = 1; },
       [](Machine& m) { EXPECT_EQ(m.c.R[2], 0xFFFFFFFFu); EXPECT_EQ(m.c.SrT, 1); }},
      {"NEGC of 0 without T", {0x621A}, nullptr,
       [](Machine& m) { EXPECT_EQ(m.c.R[2], 0u); EXPECT_EQ(m.c.SrT, 0); }},
      {"CMP/STR one equal byte", {0x221C}, [](Machine& m) { m.c.R[1] = 0x11223344; m.c.R[2] = 0xAA22BBCC; },
       [](Machine& m) { EXPECT_EQ(m.c.SrT, 1); }},
      {"CMP/STR no equal byte", {0x221C}, [](Machine& m) { m.c.R[1] = 0x11223344; m.c.R[2] = 0x44332211; m.c.SrT = 1; },
       [](Machine& m) { EXPECT_EQ(m.c.SrT, 0); }},
      {"DIV0S", {0x2217}, [](Machine& m) { m.c.R[1] = 0x80000000; m.c.R[2] = 5; },
       [](Machine& m) { EXPECT_EQ(m.c.SrMq, 2); EXPECT_EQ(m.c.SrT, 1); }},
      {"DT to 0", {0x4110}, [](Machine& m) { m.c.R[1] = 1; },
       [](Machine& m) { EXPECT_EQ(m.c.R[1], 0u); EXPECT_EQ(m.c.SrT, 1); }},
      {"DT from 0", {0x4110}, [](Machine& m) { m.c.SrT = 1; },
       [](Machine& m) { EXPECT_EQ(m.c.R[1], 0xFFFFFFFFu); EXPECT_EQ(m.c.SrT, 0); }},
      {"DMULU.L", {0x3115}, [](Machine& m) { m.c.R[1] = 0xFFFFFFFF; },
       [](Machine& m) { EXPECT_EQ(m.c.Mach, 0xFFFFFFFEu); EXPECT_EQ(m.c.Macl, 1u); }},
      {"DMULS.L", {0x311D}, [](Machine& m) { m.c.R[1] = 0xFFFFFFFF; },
       [](Machine& m) { EXPECT_EQ(m.c.Mach, 0u); EXPECT_EQ(m.c.Macl, 1u); }},
      {"MULU.W keeps MACH", {0x211E}, [](Machine& m) { m.c.R[1] = 0xFFFF; m.c.Mach = 7; },
       [](Machine& m) { EXPECT_EQ(m.c.Macl, 0xFFFE0001u); EXPECT_EQ(m.c.Mach, 7u); }},
      {"MULS.W", {0x211F}, [](Machine& m) { m.c.R[1] = 0xFFFF; m.c.Mach = 7; },
       [](Machine& m) { EXPECT_EQ(m.c.Macl, 1u); EXPECT_EQ(m.c.Mach, 7u); }},
      {"EXTS.B", {0x621E}, [](Machine& m) { m.c.R[1] = 0x80; },
       [](Machine& m) { EXPECT_EQ(m.c.R[2], 0xFFFFFF80u); }},
      {"EXTU.W", {0x621D}, [](Machine& m) { m.c.R[1] = 0xFFFF8000; },
       [](Machine& m) { EXPECT_EQ(m.c.R[2], 0x8000u); }},
  });
}

// Divides 32 bits by 32 bits one quotient bit at a time. ROTCL moves the next dividend bit from R0
// into T, DIV1 shifts it into the partial remainder in R1 and leaves a quotient bit in T, and the
// next ROTCL takes that bit into R0 as the dividend moves out.
TEST(Sh2Instructions, DivisionStepsGiveTheQuotient) {
  const struct {
    uint32_t dividend, divisor, quotient;
  } cases[] = {{100, 7, 14}, {0xFFFFFFFF, 1, 0xFFFFFFFF}, {0x80000000, 3, 0x2AAAAAAA}, {5, 9, 0}, {12345678, 1000, 12345}};
  for (const auto& k : cases) {
    auto m = MakeMachine();
    // DIV0U; 32 x (ROTCL R0; DIV1 R2,R1); ROTCL R0
    uint32_t at = kCode;
    // DIV0U clears M, Q and T, the state an unsigned division must start from.
    m->PutWord(at, 0x0019);
    at += 2;
    for (int i = 0; i < 32; ++i) {
      m->PutWord(at, 0x4024);
      m->PutWord(at + 2, 0x3124);
      at += 4;
    }
    // The last quotient bit is still in T after the loop. Without this ROTCL R0 would lack its
    // lowest bit: 100 / 7 would read 7 and not 14.
    m->PutWord(at, 0x4024);
    m->c.R[0] = k.dividend;  // low word
    // The steps divide the 64-bit pair R1:R0, so a 32-bit dividend needs a zero high word.
    m->c.R[1] = 0;           // high word
    m->c.R[2] = k.divisor;
    m->Start();
    // DIV0U, 32 pairs and the final ROTCL: 1 + 64 + 1 = 66 instructions.
    m->Steps(66);
    EXPECT_EQ(m->c.R[0], k.quotient) << k.dividend << " / " << k.divisor;
  }
}

// The flags and operands before one DIV1 step and what it leaves. M has no expected value of its
// own, because the step must not change it.
struct Div1Case {
  const char* name;
  uint8_t m, q, t;
  uint32_t rn, rm;
  uint32_t wantRn;
  uint8_t wantQ, wantT;
};

// One DIV1 step in each of its operation cases: M and old Q choose subtract
// or add, bit 31 of Rn and the borrow or carry give the new Q, T is Q == M.
TEST(Sh2Instructions, DivisionStepCases) {
  // In the names q0 is bit 31 of Rn before the shift. First row: 1 shifted left with T = 0 is 2,
  // and 2 - 3 = 0xFFFFFFFF with a borrow, so Q becomes 1, differs from M = 0, and T is 0. With
  // divisor 0, 0x40000000 becomes 0x80000001 and the subtraction changes nothing.
  const Div1Case cases[] = {
      {"M0 Q0 q0=0 subtract, borrow", 0, 0, 0, 0x00000001, 3, 0xFFFFFFFF, 1, 0},
      {"M0 Q0 q0=0 subtract, no borrow", 0, 0, 1, 0x00000002, 3, 0x00000002, 0, 1},
      {"M0 Q0 q0=1 subtract, not borrow", 0, 0, 1, 0x80000000, 1, 0x00000000, 1, 0},
      {"M0 Q1 q0=0 add, carry", 0, 1, 0, 0x00000001, 0xFFFFFFFF, 0x00000001, 1, 0},
      {"M0 Q1 q0=1 add, not carry", 0, 1, 0, 0x80000001, 1, 0x00000003, 1, 0},
      {"M1 Q0 q0=0 add, not carry", 1, 0, 0, 0x00000002, 1, 0x00000005, 1, 1},
      {"M1 Q0 q0=1 add, carry", 1, 0, 0, 0x80000001, 0xFFFFFFFF, 0x00000001, 1, 1},
      {"M1 Q0 q0=1 add, no carry", 1, 0, 0, 0x80000000, 1, 0x00000001, 0, 0},
      {"M1 Q1 q0=0 subtract, not borrow", 1, 1, 0, 0x00000004, 1, 0x00000007, 1, 1},
      {"M1 Q1 q0=1 subtract, borrow", 1, 1, 0, 0x80000002, 1, 0x00000003, 0, 0},
      {"divisor 0", 0, 0, 1, 0x40000000, 0, 0x80000001, 0, 1},
  };
  for (const Div1Case& k : cases) {
    auto m = MakeMachine();
    m->Code({0x3214});  // DIV1 R1,R2
    m->c.R[2] = k.rn;
    m->c.R[1] = k.rm;
    // SrMq packs both flags, Q in bit 0 and M in bit 1; the checks below take them apart the same
    // way.
    m->c.SrMq = static_cast<uint8_t>(k.q | (k.m << 1));
    m->c.SrT = k.t;
    m->Start();
    m->Step();
    EXPECT_EQ(m->c.R[2], k.wantRn) << k.name;
    EXPECT_EQ(m->c.SrMq & 1, k.wantQ) << k.name;
    EXPECT_EQ(m->c.SrMq >> 1, k.m) << k.name;
    EXPECT_EQ(m->c.SrT, k.wantT) << k.name;
  }
}

// One multiply-accumulate: the accumulator before (mach, macl), the operands, and the accumulator
// after. The word flag selects MAC.W over MAC.L, and s is the S bit that turns saturation on.
struct MacCase {
  const char* name;
  bool word;
  uint8_t s;
  uint32_t mach, macl;
  uint32_t x, y;  // the two operands in memory
  uint32_t wantMach, wantMacl;
};

TEST(Sh2Instructions, MultiplyAndAccumulate) {
  // With S set MAC.L is held to 48 bits: 0x7FFF:FFFFFFFF + 1 stays put, where S clear carries on
  // to 0x8000:0. MAC.W is held to 32 bits but still adds to the whole accumulator: MACH = 1, MACL
  // = 0 plus 1 is 0x100000001, too large, so the result is 0x7FFFFFFF with MACH 0.
  const MacCase cases[] = {
      {"MAC.L plain", false, 0, 0, 10, 3, 5, 0, 25},
      {"MAC.L signed product", false, 0, 0, 0, 0xFFFFFFFF, 2, 0xFFFFFFFF, 0xFFFFFFFE},
      {"MAC.L S clear passes 48 bits", false, 0, 0x7FFF, 0xFFFFFFFF, 1, 1, 0x8000, 0},
      {"MAC.L S set saturates high", false, 1, 0x7FFF, 0xFFFFFFFF, 1, 1, 0x7FFF, 0xFFFFFFFF},
      {"MAC.L S set saturates low", false, 1, 0xFFFF8000, 0, 0xFFFFFFFF, 1, 0xFFFF8000, 0},
      {"MAC.L S set in range", false, 1, 0, 0, 0x10000, 0x10000, 1, 0},
      {"MAC.W S clear adds 64 bits", true, 0, 0, 0x7FFFFFFF, 1, 1, 0, 0x80000000},
      {"MAC.W S clear with MACH", true, 0, 5, 0xFFFFFFFF, 1, 1, 6, 0},
      {"MAC.W S set saturates high", true, 1, 0, 0x7FFFFFFF, 1, 1, 0, 0x7FFFFFFF},
      {"MAC.W S set saturates low", true, 1, 0xFFFFFFFF, 0x80000000, 0xFFFF, 1, 0xFFFFFFFF, 0x80000000},
      {"MAC.W S set sign-extends MACH", true, 1, 0, 0, 0xFFFF, 3, 0xFFFFFFFF, 0xFFFFFFFD},
      {"MAC.W S set takes MACH into the sum", true, 1, 1, 0, 1, 1, 0, 0x7FFFFFFF},
  };
  for (const MacCase& k : cases) {
    auto m = MakeMachine();
    m->c.R[1] = kData;
    // The operands lie 0x100 apart, so each pointer's increment can be checked on its own.
    m->c.R[2] = kData + 0x100;
    if (k.word) {
      // A word case stores 16 bits, so its 0xFFFF is the operand -1.
      m->PutWord(kData, k.x);
      m->PutWord(kData + 0x100, k.y);
    } else {
      m->PutLong(kData, k.x);
      m->PutLong(kData + 0x100, k.y);
    }
    m->c.SrS = k.s;
    m->c.Mach = k.mach;
    m->c.Macl = k.macl;
    // The conditional has type int, and a braced list does not accept narrowing it to uint16_t
    // without the cast.
    m->Code({static_cast<uint16_t>(k.word ? 0x421F : 0x021F)});  // MAC @R1+,@R2+
    m->Start();
    m->Step();
    EXPECT_EQ(m->c.Mach, k.wantMach) << k.name;
    EXPECT_EQ(m->c.Macl, k.wantMacl) << k.name;
    // Both pointers advance by the operand size, 2 for MAC.W and 4 for MAC.L.
    EXPECT_EQ(m->c.R[1], kData + (k.word ? 2 : 4)) << k.name;
    EXPECT_EQ(m->c.R[2], kData + 0x100 + (k.word ? 2 : 4)) << k.name;
  }
}

// With R1 as both pointers, the first read's increment has to be in place before the second read.
// Otherwise 6 would be read twice, giving 36 and not 6 * 7 = 42.
TEST(Sh2Instructions, MacWithOneRegisterReadsTwoNeighbours) {
  auto m = MakeMachine();
  m->c.R[1] = kData;
  m->PutLong(kData, 6);
  m->PutLong(kData + 4, 7);
  m->Code({0x011F});  // MAC.L @R1+,@R1+
  m->Start();
  m->Step();
  EXPECT_EQ(m->c.Macl, 42u);
  EXPECT_EQ(m->c.R[1], kData + 8);
  ASSERT_EQ(m->log.size(), 2u);
  EXPECT_EQ(m->log[0].address, kData);
  EXPECT_EQ(m->log[1].address, kData + 4);
}

// ---- System control ----

TEST(Sh2System, SrWritersAndReaders) {
  RunMemCases({
      {"LDC Rm,SR with all bits", {0x410E}, [](Machine& m) { m.c.R[1] = 0xFFFFFFFF; },
       [](Machine& m) {
         EXPECT_EQ(m.c.SrT, 1);
         EXPECT_EQ(m.c.SrS, 1);
         EXPECT_EQ(m.c.SrImask, 15);
         EXPECT_EQ(m.c.SrMq, 3);
         // 0x3F3 is the set of SR bits that exist: M and Q (0x300), the mask (0xF0), S (2) and T
         // (1). The other bits written are dropped.
         EXPECT_EQ(Sh2GetSr(&m.c), 0x3F3u);
       }},
      {"STC.L SR,@-R15 writes only SR bits", {0x4F03},
       [](Machine& m) { Sh2SetSr(&m.c, 0xFFFF); },
       [](Machine& m) {
         EXPECT_EQ(m.c.R[15], kStack - 4);
         EXPECT_EQ(m.GetLong(kStack - 4), 0x3F3u);
       }},
      {"LDC.L @Rm+,SR", {0x4107}, [](Machine& m) { m.c.R[1] = kData; m.PutLong(kData, 0xFFFFFF01); },
       [](Machine& m) {
         // 0xFFFFFF01 & 0x3F3 = 0x301: M, Q and T set, mask 0 and S clear.
         EXPECT_EQ(Sh2GetSr(&m.c), 0x301u);
         EXPECT_EQ(m.c.R[1], kData + 4);
       }},
  });
}

TEST(Sh2System, TrapaAndReturn) {
  auto m = MakeMachine();
  const uint32_t vbr = kRam + 0x3000, routine = kRam + 0x500;
  Sh2SetVbr(&m->c, vbr);
  // Vector 0x20 is the long at VBR + 4 * 0x20 = VBR + 0x80.
  m->PutLong(vbr + 0x80, routine);
  m->Code(routine, {0xE709, 0x002B, 0x0009});  // MOV #9,R7; RTE; NOP
  m->Code({0xC320, 0xE801});                   // TRAPA #0x20; MOV #1,R8
  Sh2SetSr(&m->c, 0x0031);                     // mask 3, T set
  m->Start();
  EXPECT_EQ(m->Step(), 12u);
  EXPECT_EQ(m->c.R[15], kStack - 8);
  // SR is pushed first and the return address below it, the order in which RTE expects to find
  // them: PC at R15, SR at R15 + 4.
  EXPECT_EQ(m->GetLong(kStack - 4), 0x31u);
  EXPECT_EQ(m->GetLong(kStack - 8), kCode + 2);
  EXPECT_EQ(m->Pc(), routine);
  EXPECT_EQ(m->c.SrImask, 3);  // TRAPA keeps the mask
  // A branch and its slot count as one step, which is why four instructions take three.
  m->Steps(3);                 // MOV, RTE + slot, MOV #1,R8
  EXPECT_EQ(m->c.R[7], 9u);
  EXPECT_EQ(m->c.R[8], 1u);
  EXPECT_EQ(m->c.R[15], kStack);
  // RTE brings back the whole SR, T included, from the stack.
  EXPECT_EQ(Sh2GetSr(&m->c), 0x31u);
}

TEST(Sh2System, TrapaToAVectorOutsideEveryRegionStops) {
  auto m = MakeMachine();
  Sh2SetVbr(&m->c, kData);
  // TRAPA #1 takes its vector from VBR + 4; the trap itself completes, and it is the fetch at the
  // routine's address that fails.
  m->PutLong(kData + 4, 0x09000000);
  m->Code({0xC301});
  m->Start();
  m->Step(10);
  EXPECT_TRUE(m->c.Status & kSh2OutsideFetch);
  // The stop lasts: a later call with cycles to spend still returns -1.
  EXPECT_EQ(Sh2Exec(&m->c, 100), -1);
}

TEST(Sh2System, SleepWaitsForAnInterruptAboveTheMask) {
  auto m = MakeMachine();
  Sh2SetVbr(&m->c, kData);
  // Fills the whole table with one handler, so the test does not depend on which vector an
  // interrupt uses.
  for (uint32_t v = 0; v < 128; ++v) m->PutLong(kData + 4 * v, kRam + 0x600);
  m->Code(kRam + 0x600, {0xE10B, 0x002B, 0x0009});  // MOV #11,R1; RTE; NOP
  m->Code({0x001B, 0xE202});                        // SLEEP; MOV #2,R2
  Sh2SetSr(&m->c, 0xF0);
  m->Start();
  // A sleeping CPU uses up the full budget of 30, so time goes on for the caller although no
  // instruction runs.
  EXPECT_EQ(m->Step(30), 30u);
  ASSERT_TRUE(m->c.Status & kSh2Sleeping);
  // PC already points past the SLEEP. This is the address the interrupt pushes, so RTE continues
  // with MOV #2,R2 and does not sleep again.
  EXPECT_EQ(m->Pc(), kCode + 2);
  Sh2RequestInterrupt(&m->c, 15);  // level 15 is not above mask 15
  m->Step(30);
  EXPECT_TRUE(m->c.Status & kSh2Sleeping);
  // The NMI is accepted even with the mask at 15, which no numbered level can exceed.
  Sh2Nmi(&m->c);
  // Sh2Exec runs up to a target on the odometer, so the cycles already slept are cleared to leave
  // the handler and the return their full 100.
  Sh2ClearOdometer(&m->c);
  Sh2Exec(&m->c, 100);
  EXPECT_EQ(m->c.R[1], 11u);
  EXPECT_EQ(m->c.R[2], 2u);  // resumed after the SLEEP
}

// BRA at kCode with displacement 2 goes to kCode + 4 + 2 * 2 = kCode + 8, the MOV #3,R3. The sleep
// must remember that target and not the address after the slot.
TEST(Sh2System, SleepInASlotResumesAtTheBranchTarget) {
  auto m = MakeMachine();
  Sh2SetVbr(&m->c, kData);
  for (uint32_t v = 0; v < 128; ++v) m->PutLong(kData + 4 * v, kRam + 0x600);
  m->Code(kRam + 0x600, {0x002B, 0x0009});          // RTE; NOP
  m->Code({0xA002, 0x001B, 0xE201, 0x0009, 0xE303});  // BRA +4; SLEEP; MOV #1,R2; NOP; MOV #3,R3
  m->Start();
  m->Step();
  ASSERT_TRUE(m->c.Status & kSh2Sleeping);
  EXPECT_EQ(m->Pc(), kCode + 8);
  // This test sets no SR, so level 8 relies on the machine starting with a lower mask.
  Sh2RequestInterrupt(&m->c, 8);
  Sh2ClearOdometer(&m->c);
  Sh2Exec(&m->c, 40);
  EXPECT_EQ(m->c.R[3], 3u);
  // MOV #1,R2 sits right after the slot at kCode + 4; R2 would be 1 if execution had resumed
  // there.
  EXPECT_EQ(m->c.R[2], 0u);
}

}  // namespace
