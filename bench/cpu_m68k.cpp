// Emulated 68000 cycles per second on a mixed-instruction loop: on the test
// instance (flat bus) and on the main instance (code in the cartridge image,
// data in work RAM through the direct path, the hook entries called).
//
// The loop closes with a line-A trap whose vector points back at its start,
// so that it needs only MOVE and the line-0 instructions; the stack pointer is
// reloaded on every pass.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/m68k_loop.h"

namespace {

using namespace kivo_bench;

// The loop body at `start`, data at `data` (a 24-bit address, 64 KB).
std::vector<uint16_t> LoopCode(uint32_t start, uint32_t data, uint32_t stack) {
  std::vector<uint16_t> w;
  auto l = [&](uint32_t v) {
    w.push_back(static_cast<uint16_t>(v >> 16));
    w.push_back(static_cast<uint16_t>(v));
  };
  (void)start;
  w.push_back(0x2E7C), l(stack);     // MOVEA.L #stack,A7
  w.push_back(0x207C), l(data);      // MOVEA.L #data,A0
  w.push_back(0x227C), l(data + 0x100);   // MOVEA.L #data+0x100,A1
  w.push_back(0x247C), l(data + 0x200);   // MOVEA.L #data+0x200,A2
  w.push_back(0x267C), l(data + 0x400);   // MOVEA.L #data+0x400,A3
  w.push_back(0x287C), l(data + 0x300);   // MOVEA.L #data+0x300,A4
  w.push_back(0x2A7C), l(data + 0x380);   // MOVEA.L #data+0x380,A5
  for (int i = 0; i < 24; ++i) {
    w.push_back(0x2200);                       // MOVE.L D0,D1            4
    w.push_back(0x3418);                       // MOVE.W (A0)+,D2         8
    w.push_back(0x2283);                       // MOVE.L D3,(A1)         12
    w.push_back(0x0644), w.push_back(0x0001);  // ADDI.W #1,D4            8
    w.push_back(0x1A2A), w.push_back(0x0010);  // MOVE.B (16,A2),D5      12
    w.push_back(0x0806), w.push_back(0x0003);  // BTST #3,D6             10
    w.push_back(0x0087), l(0x00010001);        // ORI.L #$10001,D7       16
    w.push_back(0x3701);                       // MOVE.W D1,-(A3)         8
    w.push_back(0x0C94), l(0x12345678);        // CMPI.L #$12345678,(A4) 20
    w.push_back(0x2C55);                       // MOVEA.L (A5),A6        12
    w.push_back(0x0410 | 0), w.push_back(1);   // SUBI.B #1,(A0)         16
    w.push_back(0x2038), w.push_back(static_cast<uint16_t>(data & 0xFFFF));  // MOVE.L (xxx).W,D0 16
  }
  w.push_back(0xA000);  // line A: back to the start
  return w;
}

void BM_TestInstanceMixedLoop(benchmark::State& state) {
  const m68k::M68kTestCpu& cpu = m68k::TestCpu();
  const auto code = LoopCode(kLoopStart, 0x20000, 0x10000);
  M68kContext& c = StartTestInstanceLoop(cpu, code);
  uint64_t cycles = 0;
  for (auto _ : state) cycles += RunTestInstanceSecond(cpu);
  if (c.Pc < kLoopStart || c.Pc >= kLoopStart + 2 * code.size() || c.D[4] == 0)
    state.SkipWithError("the loop did not run");
  state.counters["cycles/s"] = benchmark::Counter(static_cast<double>(cycles), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TestInstanceMixedLoop)->Unit(benchmark::kMillisecond);

void BM_MainInstanceMixedLoop(benchmark::State& state) {
  const auto code = LoopCode(kLoopStart, 0xFF0000, 0xFFFF00);
  StartMainInstanceLoop(code);
  uint64_t cycles = 0;
  for (auto _ : state) cycles += RunMainInstanceSecond();
  const M68kContext c = MainInstanceState();
  if (c.Pc < kLoopStart || c.Pc >= kLoopStart + 2 * code.size() || c.D[4] == 0)
    state.SkipWithError("the loop did not run");
  state.counters["cycles/s"] = benchmark::Counter(static_cast<double>(cycles), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MainInstanceMixedLoop)->Unit(benchmark::kMillisecond);

}  // namespace
