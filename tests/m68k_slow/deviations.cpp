// The deviation table. Every entry states the documented behaviour of this
// core that the real chip's recording does not show. Add a family's entries
// beside the others; nothing else in the harness needs to change.
#include "deviations.h"

#include "single_step.h"

namespace m68k_single_step {

// Lines 4-9: what their rules look at.
namespace lines49 {
// Effective-address time of a word or byte operand from the mode field (bits 5-0).
constexpr int EaTimeW(uint16_t op) {
  // Indexed by addressing mode: 0-6 are the mode field itself, 7 and 8 absolute short and long, 9
  // and 10 the PC-relative forms, 11 immediate. Register direct costs nothing, so callers can add
  // the result to their base count without a special case.
  constexpr int t[12] = {0, 0, 4, 4, 6, 8, 10, 8, 12, 8, 10, 4};
  const int mode = (op >> 3) & 7, reg = op & 7;
  // Mode 7 is split by its register field: absolute long (mode 7, reg 1) reads t[8] = 12 and an
  // immediate (reg 4) reads t[11] = 4. Registers 5-7 also land on 11, which keeps the index inside
  // the array for every opcode.
  return t[mode < 7 ? mode : (reg <= 4 ? 7 + reg : 11)];
}
// True when the instruction read the exception vector at this address.
inline bool ReadsVector(const TestView& t, uint32_t address) {
  // The recorded address is reduced to 24 bits with bit 0 cleared, but the argument is compared as
  // given, so it must be even and below 0x1000000. Callers pass the vector number times 4, such as
  // 0x14 for vector 5.
  for (const Transaction& tr : t.test.transactions)
    if (tr.kind == 2 && (tr.address & 0xFFFFFEu) == address) return true;
  return false;
}
// Looks at the initial SR because taking an exception sets S, so the final SR would not tell which
// mode the instruction started in.
inline bool Supervisor(const TestView& t) { return (t.test.initial.sr & 0x2000u) != 0; }
// A quotient overflow (the chip's own V) without a zero divisor.
inline bool DivideOverflow(const TestView& t) { return (t.test.final.sr & 2u) && !ReadsVector(t, 0x14); }
// SBCD's operand bytes from the initial state.
inline uint32_t InitialByte(const TestView& t, uint32_t a) {
  // The 68000 has 24 address lines. The mask also covers a predecrement below zero: 0 - 1 becomes
  // 0xFFFFFF.
  a &= 0xFFFFFFu;
  // Memory is listed as words at even addresses, high byte first. With 0x1234 at 0x2000, address
  // 0x2000 yields 0x12 and 0x2001 yields 0x34.
  for (const auto& [addr, w] : t.test.initial.memory)
    if (addr == (a & ~1u)) return (a & 1u) ? (w & 0xFFu) : (w >> 8);
  // An address absent from the initial memory list reads as 0.
  return 0;
}
inline uint32_t InitialA(const TestView& t, int n) {
  // A7 is not in the a array: it is one of two stack pointers, picked by the S bit the test starts
  // with.
  return n < 7 ? t.test.initial.a[n] : Supervisor(t) ? t.test.initial.ssp : t.test.initial.usp;
}
// True when SBCD's own adjustments apply beyond the chip's: the low digit of
// the plain difference reads above 9 without a digit borrow, or the
// difference reads above 0x99 without a byte borrow.
inline bool SbcdExtraAdjust(uint32_t d, uint32_t s, uint32_t x) {
  // Expects d and s as bytes and x as 0 or 1. The mask wraps a negative difference to 8 bits, so
  // the borrows have to be worked out separately from the operands.
  const uint32_t r0 = (d - s - x) & 0xFFu;
  const bool lowBorrow = (d & 0x0Fu) < (s & 0x0Fu) + x, byteBorrow = d < s + x;
  // 0x0F - 0x01 gives 0x0E with no digit borrow, so the first half holds; 0xA5 - 0x01 gives 0xA4
  // with no byte borrow, so the second does. Valid digits fail both: 0x42 - 0x13 gives 0x2F, but
  // its low digit borrowed.
  return (!lowBorrow && (r0 & 0x0Fu) > 9) || (!byteBorrow && r0 > 0x99u);
}
// Rebuilds both operands from the initial state, since the instruction overwrites its destination,
// and lets SbcdExtraAdjust decide whether the test is skipped.
inline bool SbcdAdjustsInvalidDigits(const TestView& t) {
  const int x = (t.opcode >> 9) & 7, y = t.opcode & 7;
  const uint32_t xf = (t.test.initial.sr >> 4) & 1u;
  // Bit 3 clear is the register form, which uses only the low byte of each data register.
  if (!(t.opcode & 8)) return SbcdExtraAdjust(t.test.initial.d[x] & 0xFFu, t.test.initial.d[y] & 0xFFu, xf);
  // The memory form predecrements. A7 moves by 2 even for a byte, which keeps the stack pointer
  // even.
  const uint32_t ay = InitialA(t, y) - (y == 7 ? 2u : 1u);
  // The source is decremented first, so when both operands name one register the destination
  // starts from the lowered value: A0 = 0x2002 gives source 0x2001 and destination 0x2000.
  const uint32_t ax = (x == y ? ay : InitialA(t, x)) - (x == 7 ? 2u : 1u);
  // The destination byte goes first because it is the one subtracted from.
  return SbcdExtraAdjust(InitialByte(t, ax), InitialByte(t, ay), xf);
}
}  // namespace lines49

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference or pointers into it.
const std::vector<Deviation>& Deviations() {
  // The opcode masks leave out operand fields: 0x0743 & 0xF1F8 is 0x0140, so it matches the first
  // BCHG entry. One opcode can match several entries, as DIVU does for cycles and for SR bits, so
  // stopping at the first match would lose rules. A kCycles entry needs its cycles function; DIVU
  // (A0) expects 133 + 4 = 137, or 38 + 4 = 42 on a zero divisor. The lambdas must not capture,
  // since the fields are plain function pointers. Leaving out the last field applies the entry to
  // both instances.
  static const std::vector<Deviation> table = {
      // {file, opMask, opValue, action, srMask, applies, cycles, rule}
      {"AND.l", 0xFFF8, 0x0280, Action::kCycles, 0, nullptr, [](const TestView&) { return 14; },
       "ANDI.L #imm,Dn takes 14 cycles (like CMPI.L), not 16"},
      {"BCHG", 0xF1F8, 0x0140, Action::kCycles, 0, nullptr, [](const TestView&) { return 8; },
       "BCHG Dk,Dn charges its maximum count, 8, for every bit number"},
      {"BCHG", 0xFFF8, 0x0840, Action::kCycles, 0, nullptr, [](const TestView&) { return 12; },
       "BCHG #n,Dn charges its maximum count, 12, for every bit number"},
      {"BCLR", 0xF1F8, 0x0180, Action::kCycles, 0, nullptr, [](const TestView&) { return 10; },
       "BCLR Dk,Dn charges its maximum count, 10, for every bit number"},
      {"BCLR", 0xFFF8, 0x0880, Action::kCycles, 0, nullptr, [](const TestView&) { return 14; },
       "BCLR #n,Dn charges its maximum count, 14, for every bit number"},
      {"BSET", 0xF1F8, 0x01C0, Action::kCycles, 0, nullptr, [](const TestView&) { return 8; },
       "BSET Dk,Dn charges its maximum count, 8, for every bit number"},
      {"BSET", 0xFFF8, 0x08C0, Action::kCycles, 0, nullptr, [](const TestView&) { return 12; },
       "BSET #n,Dn charges its maximum count, 12, for every bit number"},
      {"BTST", 0xF1FF, 0x013C, Action::kCycles, 0, nullptr, [](const TestView&) { return 8; },
       "BTST Dk,#imm costs the dynamic base 4 plus the immediate's address time 4: 8 cycles"},
      // Lines 4-9.
      {"ADD.w", 0xF1F8, 0x5048, Action::kCycles, 0, nullptr, [](const TestView&) { return 4; },
       "ADDQ.W #q,An takes 4 cycles, not 8 (SUBQ.W #q,An keeps 8)"},
      {"CHK", 0xF1C0, 0x4180, Action::kCycles, 0, [](const TestView& t) { return lines49::ReadsVector(t, 0x18); },
       [](const TestView& t) { return 40 + lines49::EaTimeW(t.opcode); },
       "CHK out of bounds charges 40 + EA cycles for either bound"},
      {"CLR.b", 0xFFC0, 0x4200, Action::kCycles, 0, [](const TestView& t) { return (t.opcode & 0x38) != 0; },
       [](const TestView& t) { return 6 + lines49::EaTimeW(t.opcode); },
       "CLR.B on memory writes without reading first and charges 6 + EA, 2 cycles less than the chip"},
      {"CLR.w", 0xFFC0, 0x4240, Action::kCycles, 0, [](const TestView& t) { return (t.opcode & 0x38) != 0; },
       [](const TestView& t) { return 6 + lines49::EaTimeW(t.opcode); },
       "CLR.W on memory writes without reading first and charges 6 + EA, 2 cycles less than the chip"},
      {"CLR.l", 0xFFF8, 0x4280, Action::kCycles, 0, nullptr, [](const TestView&) { return 8; },
       "CLR.L Dn takes 8 cycles, not 6"},
      {"DBcc", 0xFFF8, 0x50C8, Action::kCycles, 0, nullptr, [](const TestView&) { return 8; },
       "DBT (condition always true) takes 8 cycles, not 12"},
      {"DIVU", 0xF1C0, 0x80C0, Action::kCycles, 0, nullptr,
       [](const TestView& t) { return (lines49::ReadsVector(t, 0x14) ? 38 : 133) + lines49::EaTimeW(t.opcode); },
       "DIVU charges a fixed 133 + EA cycles, also on quotient overflow; 38 + EA on a zero divisor"},
      {"DIVS", 0xF1C0, 0x81C0, Action::kCycles, 0, nullptr,
       [](const TestView& t) { return (lines49::ReadsVector(t, 0x14) ? 38 : 150) + lines49::EaTimeW(t.opcode); },
       "DIVS charges a fixed 150 + EA cycles, also on quotient overflow; 38 + EA on a zero divisor"},
      {"NBCD", 0xFFC0, 0x4800, Action::kMaskSr, 0x0002, nullptr, nullptr, "NBCD always clears V"},
      {"SBCD", 0xF1F0, 0x8100, Action::kMaskSr, 0x0002, nullptr, nullptr, "SBCD always clears V"},
      {"SBCD", 0xF1F0, 0x8100, Action::kSkip, 0, [](const TestView& t) { return lines49::SbcdAdjustsInvalidDigits(t); },
       nullptr,
       "SBCD also adjusts a difference whose low digit reads above 9 (by 6) or that reads above 0x99 (by 0x60) "
       "without a borrow, which only digits above 9 produce"},
      {"DIVU", 0xF1C0, 0x80C0, Action::kMaskSr, 0x000C, [](const TestView& t) { return lines49::DivideOverflow(t); },
       nullptr, "DIVU quotient overflow sets N = Z = C = 0, V = 1"},
      {"DIVS", 0xF1C0, 0x81C0, Action::kMaskSr, 0x000C, [](const TestView& t) { return lines49::DivideOverflow(t); },
       nullptr, "DIVS quotient overflow sets N = Z = C = 0, V = 1"},
      {"RESET", 0xFFFF, 0x4E70, Action::kSkip, 0, [](const TestView& t) { return lines49::Supervisor(t); }, nullptr,
       "RESET without a reset callback (the test context has none) ends the run at the RESET and charges "
       "nothing; with a callback it takes 132 cycles (table tests)"},
      {"STOP", 0xFFFF, 0x4E72, Action::kSkip, 0, [](const TestView& t) { return lines49::Supervisor(t); }, nullptr,
       "STOP stops with the PC after its immediate word; with no prefetch queue there is no prefetch address "
       "4 beyond it to compare (table tests check the PC, SR and wake-up)"},
      {"TAS", 0xFFC0, 0x4AC0, Action::kCycles, 0, [](const TestView& t) { return (t.opcode & 0x38) != 0; },
       [](const TestView& t) { return 14 + lines49::EaTimeW(t.opcode); },
       "TAS on memory charges the full test-and-set count, 14 + EA"},
      {"TAS", 0xFFC0, 0x4AC0, Action::kIgnoreMemory, 0, [](const TestView& t) { return (t.opcode & 0x38) != 0; },
       nullptr, "TAS on memory (main instance) reads and tests the byte but does not write it back",
       Instance::kMain},
      {"TRAPV", 0xFFFF, 0x4E76, Action::kCycles, 0, [](const TestView& t) { return lines49::ReadsVector(t, 0x1C); },
       [](const TestView&) { return 38; }, "TRAPV with V set takes 38 cycles, not 34"},
      // The trace of the sub instance.
      {"*", 0x0000, 0x0000, Action::kTraceFollows, 0,
       [](const TestView& t) { return (t.test.initial.sr & 0x8000u) != 0; }, nullptr,
       "with T set the instruction is traced: the trace exception (vector 9, 34 cycles) is taken at its end "
       "in the same run; the recording stops before it",
       Instance::kSub},
      // Lines A to F.
      {"ABCD", 0xF1F0, 0xC100, Action::kMaskSr, 0x0002, nullptr, nullptr,
       "ABCD always clears V, which the chip leaves undefined"},
  };
  return table;
}

}  // namespace m68k_single_step
