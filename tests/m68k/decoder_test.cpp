// The dispatch table's partition: opcodes per family and illegal opcodes per
// opcode line, for every line that its registration declares complete.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "cpu/m68k/test_instance.h"

using namespace m68k;

namespace {

// Expected opcode count of every family (lines register their names).
const std::map<std::string, int> kFamilyCounts = {
    {"line A", 4096},
    {"line F", 4096},
    {"MOVE.b", 3050},  // An sources executed
    {"MOVE.l", 3050},
    {"MOVEA.l", 488},
    {"MOVE.w", 3050},
    {"MOVEA.w", 488},
    {"ORI.b", 50},
    {"ORI.w", 50},
    {"ORI.l", 50},
    {"ANDI.b", 50},
    {"ANDI.w", 50},
    {"ANDI.l", 50},
    {"SUBI.b", 50},
    {"SUBI.w", 50},
    {"SUBI.l", 50},
    {"ADDI.b", 50},
    {"ADDI.w", 50},
    {"ADDI.l", 50},
    {"EORI.b", 50},
    {"EORI.w", 50},
    {"EORI.l", 50},
    {"CMPI.b", 50},
    {"CMPI.w", 50},
    {"CMPI.l", 50},
    {"ORI to CCR", 1},
    {"ORI to SR", 1},
    {"ANDI to CCR", 1},
    {"ANDI to SR", 1},
    {"EORI to CCR", 1},
    {"EORI to SR", 1},
    {"BTST #", 53},  // BTST #n,#imm (0x083C) executed
    {"BCHG #", 50},
    {"BCLR #", 50},
    {"BSET #", 50},
    {"BTST Dn", 424},
    {"BCHG Dn", 400},
    {"BCLR Dn", 400},
    {"BSET Dn", 400},
    {"MOVEP.w", 128},
    {"MOVEP.l", 128},
    // Lines 4-9.
    {"NEGX.b", 50}, {"NEGX.w", 50}, {"NEGX.l", 50},
    {"CLR.b", 50}, {"CLR.w", 50}, {"CLR.l", 50},
    {"NEG.b", 50}, {"NEG.w", 50}, {"NEG.l", 50},
    {"NOT.b", 50}, {"NOT.w", 50}, {"NOT.l", 50},
    {"TST.b", 50}, {"TST.w", 50}, {"TST.l", 50},
    {"NBCD", 50}, {"TAS", 50}, {"SWAP", 8}, {"EXT.w", 8}, {"EXT.l", 8},
    {"MOVE from SR", 50}, {"MOVE to CCR", 53}, {"MOVE to SR", 53},
    {"LEA", 224}, {"PEA", 28}, {"JMP", 28}, {"JSR", 28}, {"CHK", 424},
    {"MOVEM.w", 70}, {"MOVEM.l", 70},
    {"ILLEGAL", 1}, {"0x4AFB", 1}, {"TRAP", 16}, {"LINK", 8}, {"UNLK", 8},
    {"MOVE to USP", 8}, {"MOVE from USP", 8}, {"RESET", 1}, {"NOP", 1}, {"STOP", 1},
    {"RTE", 1}, {"RTS", 1}, {"TRAPV", 1}, {"RTR", 1},
    {"ADDQ.b", 400}, {"ADDQ.w", 464}, {"ADDQ.l", 464},
    {"SUBQ.b", 400}, {"SUBQ.w", 464}, {"SUBQ.l", 464},
    {"Scc", 800}, {"DBcc", 128},
    {"BRA", 256}, {"BSR", 256}, {"Bcc", 3584},
    {"MOVEQ", 2048},
    {"OR.b", 760}, {"OR.w", 760}, {"OR.l", 760}, {"DIVU", 424}, {"DIVS", 424}, {"SBCD", 128},
    {"SUB.b", 760}, {"SUB.w", 824}, {"SUB.l", 824}, {"SUBA.w", 488}, {"SUBA.l", 488},
    {"SUBX.b", 128}, {"SUBX.w", 128}, {"SUBX.l", 128},
    // Lines A to F.
    {"CMP.b", 424},  // no An source
    {"CMP.w", 488},
    {"CMP.l", 488},
    {"CMPA.w", 488},
    {"CMPA.l", 488},
    {"CMPM.b", 64},
    {"CMPM.w", 64},
    {"CMPM.l", 64},
    {"EOR.b", 400},
    {"EOR.w", 400},
    {"EOR.l", 400},
    {"AND.b", 760},  // 424 <ea>,Dn + 336 Dn,<ea>
    {"AND.w", 760},
    {"AND.l", 760},
    {"MULU", 424},
    {"MULS", 424},
    {"ABCD", 128},
    {"EXG", 192},
    {"ADD.b", 760},  // 424 <ea>,Dn + 336 Dn,<ea>
    {"ADD.w", 824},  // 488 <ea>,Dn + 336 Dn,<ea>
    {"ADD.l", 824},
    {"ADDA.w", 488},
    {"ADDA.l", 488},
    {"ADDX.b", 128},
    {"ADDX.w", 128},
    {"ADDX.l", 128},
    {"ASR.b", 128}, {"ASR.w", 128}, {"ASR.l", 128}, {"ASR mem", 42},
    {"ASL.b", 128}, {"ASL.w", 128}, {"ASL.l", 128}, {"ASL mem", 42},
    {"LSR.b", 128}, {"LSR.w", 128}, {"LSR.l", 128}, {"LSR mem", 42},
    {"LSL.b", 128}, {"LSL.w", 128}, {"LSL.l", 128}, {"LSL mem", 42},
    {"ROXR.b", 128}, {"ROXR.w", 128}, {"ROXR.l", 128}, {"ROXR mem", 42},
    {"ROXL.b", 128}, {"ROXL.w", 128}, {"ROXL.l", 128}, {"ROXL mem", 42},
    {"ROR.b", 128}, {"ROR.w", 128}, {"ROR.l", 128}, {"ROR mem", 42},
    {"ROL.b", 128}, {"ROL.w", 128}, {"ROL.l", 128}, {"ROL mem", 42},
};

// Opcodes per line that go to the shared illegal-instruction handler (family
// "illegal"). 0x4AFB and ILLEGAL (0x4AFC) have handlers of their own with the
// same effect and are not counted here.
const int kIllegalPerLine[16] = {1107, 1046, 558, 558, 2137, 512, 0, 2048, 840, 328, 0, 328, 648, 328, 688, 0};

// Result of one walk over a decode map. An illegal opcode is counted in both fields: in perFamily
// under the name "illegal" and in the slot of its line.
struct Counts {
  // Keyed by name rather than by family number, so family numbers that share a name are added
  // together.
  std::map<std::string, int> perFamily;
  // The index is the opcode's top four bits. The initializer matters because Count only
  // increments.
  int illegal[16] = {};
};

// Resolves each opcode in two steps, from opcode to family number and from family number to name,
// and tallies the names. It checks nothing itself.
Counts Count(const DecodeMap& map) {
  Counts c;
  // The counter is wider than an opcode on purpose: a 16-bit one would wrap from 0xFFFF to 0 and
  // never reach the bound.
  for (uint32_t op = 0; op < 0x10000; ++op) {
    ++c.perFamily[map.names[map.family[op]]];
    // The shift picks the line, so an illegal 0x5xxx opcode adds to slot 5.
    if (map.family[op] == kFamilyIllegal) ++c.illegal[op >> 12];
  }
  return c;
}

}  // namespace

TEST(M68kDecoder, FamilyCountsAndIllegalOpcodesPerCompleteLine) {
  TestCpu().Init();
  const DecodeMap& map = *TestCpu().Decode;
  EXPECT_EQ(map.conflicts, 0u) << "opcodes registered twice";
  const Counts c = Count(map);
  // The walk starts from the map, not from the expected table, so a line that is not registered
  // yet leaves its table entries unused without failing.
  for (const auto& [name, n] : c.perFamily) {
    // These two names have no fixed total while lines are still being added. The loop over
    // complete lines checks them instead.
    if (name == "not built" || name == "illegal") continue;
    auto it = kFamilyCounts.find(name);
    if (it == kFamilyCounts.end()) {
      ADD_FAILURE() << "family " << name << " (" << n << " opcodes) has no expected count";
      continue;
    }
    EXPECT_EQ(n, it->second) << name;
  }
  for (int line = 0; line < 16; ++line) {
    // An incomplete line may still hold opcodes without a handler, so neither its illegal count
    // nor its coverage is fixed.
    if (!map.lineComplete[line]) continue;
    EXPECT_EQ(c.illegal[line], kIllegalPerLine[line]) << "line " << line;
    for (uint32_t op = line << 12; op < (line + 1u) << 12; ++op)
      ASSERT_NE(map.family[op], kFamilyNotBuilt) << std::hex << op;
  }
}

// Each map translates its own family numbers, so the numbering may differ between instances as
// long as the names agree.
TEST(M68kDecoder, EveryInstanceDecodesAlike) {
  TestCpu().Init();
  TestSubCpu().Init();
  M68kInit();
  const DecodeMap& a = *TestCpu().Decode;
  const DecodeMap& b = *TestSubCpu().Decode;
  const DecodeMap& m = gDecodeMap<MainTraits>;
  for (uint32_t op = 0; op < 0x10000; ++op) {
    // Both comparisons use the first map as reference, which makes the second and third agree as
    // well. ASSERT stops at the first differing opcode instead of reporting thousands.
    ASSERT_EQ(a.names[a.family[op]], b.names[b.family[op]]) << std::hex << op;
    ASSERT_EQ(a.names[a.family[op]], m.names[m.family[op]]) << std::hex << op;
  }
}
