// One-instruction runs on the flat test bus for the line A-F handler tests.
#pragma once
#include <initializer_list>

#include "m68k/fixture.h"

namespace lineaf_test {

using namespace m68k_test;

// CCR bits.
constexpr uint32_t kC = 1, kV = 2, kZ = 4, kN = 8, kX = 16;

class LineAFTest : public CpuTest {
 protected:
  explicit LineAFTest(const M68kTestCpu& cpu = TestCpu()) : CpuTest(cpu) {}

  // Places the instruction at 0x1000 and runs it alone; returns its cycles.
  uint32_t Step(std::initializer_list<uint32_t> words) {
    Code(0x1000, words);
    return Rerun();
  }
  // Runs the instruction already placed at 0x1000 again.
  uint32_t Rerun() {
    c_.Pc = 0x1000;
    c_.Odometer = 0;
    cpu_.Run(1);
    return c_.Odometer;
  }
  void SetCcr(uint32_t ccr) { c_.Sr = static_cast<uint16_t>((c_.Sr & 0xFF00u) | (ccr & 0x1Fu)); }
  uint32_t Ccr() const { return c_.Sr & 0x1Fu; }
};

}  // namespace lineaf_test
