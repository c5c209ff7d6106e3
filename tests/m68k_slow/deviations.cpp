// The deviation table. Every entry states the documented behaviour of this
// core that the real chip's recording does not show. Add a family's entries
// beside the others; nothing else in the harness needs to change.
#include "deviations.h"

#include "single_step.h"

namespace m68k_single_step {

const std::vector<Deviation>& Deviations() {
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
      // Lines A to F.
      {"ABCD", 0xF1F0, 0xC100, Action::kMaskSr, 0x0002, nullptr, nullptr,
       "ABCD always clears V, which the chip leaves undefined"},
  };
  return table;
}

}  // namespace m68k_single_step
