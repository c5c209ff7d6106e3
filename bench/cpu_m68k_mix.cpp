// Emulated 68000 cycles per second on a mixed loop of the arithmetic, logic,
// compare, multiply, decimal, exchange and shift instructions of opcode lines
// B to E (with a few moves), on the test instance (flat bus) and on the main
// instance (code in the cartridge image, data in work RAM, the hook entries
// called). One run per scan line, 262 lines of 488 cycles per frame, as the
// frame loop runs the CPU.
//
// The loop closes with a line-A trap whose vector points back at its start;
// the start reloads the stack and the address registers, so every pass is the
// same instruction stream.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/m68k_loop.h"

namespace {

using namespace kivo_bench;

struct Program {
  std::vector<uint16_t> words;
  uint32_t bodyInstructions = 0;  // instructions of one pass
  uint32_t bodyCycles = 0;        // cycles of one pass (data-dependent ones at their loop values)
};

// The loop at `start`, data at `data` (24-bit address, 4 KB used).
Program LoopCode(uint32_t data, uint32_t stack) {
  Program p;
  auto& w = p.words;
  auto l = [&](uint32_t v) {
    w.push_back(static_cast<uint16_t>(v >> 16));
    w.push_back(static_cast<uint16_t>(v));
  };
  auto ins = [&](uint32_t cycles) {
    ++p.bodyInstructions;
    p.bodyCycles += cycles;
  };
  w.push_back(0x2E7C), l(stack), ins(12);           // MOVEA.L #stack,A7
  w.push_back(0x207C), l(data), ins(12);            // MOVEA.L #data,A0
  w.push_back(0x227C), l(data + 0x400), ins(12);    // MOVEA.L #data+0x400,A1
  w.push_back(0x247C), l(data + 0x800), ins(12);    // MOVEA.L #data+0x800,A2
  w.push_back(0x267C), l(data + 0xA00), ins(12);    // MOVEA.L #data+0xA00,A3
  w.push_back(0x287C), l(data + 0xC00), ins(12);    // MOVEA.L #data+0xC00,A4
  w.push_back(0x203C), l(3), ins(12);               // MOVE.L #3,D0 (shift count)
  for (int i = 0; i < 24; ++i) {
    w.push_back(0xD441), ins(4);                       // ADD.W D1,D2
    w.push_back(0xD698), ins(14);                      // ADD.L (A0)+,D3
    w.push_back(0xB47C), w.push_back(0x1234), ins(8);  // CMP.W #$1234,D2
    w.push_back(0xCA44), ins(4);                       // AND.W D4,D5
    w.push_back(0xBD87), ins(8);                       // EOR.L D6,D7
    w.push_back(0xE549), ins(10);                      // LSL.W #2,D1
    w.push_back(0xE0A3), ins(14);                      // ASR.L D0,D3 (D0 = 3)
    w.push_back(0xE31C), ins(8);                       // ROL.B #1,D4
    w.push_back(0xD2FC), w.push_back(0x0002), ins(12); // ADDA.W #2,A1
    w.push_back(0xB30A), ins(12);                      // CMPM.B (A2)+,(A1)+
    w.push_back(0xD554), ins(12);                      // ADD.W D2,(A4)
    w.push_back(0xD581), ins(8);                       // ADDX.L D1,D2
    w.push_back(0xC344), ins(6);                       // EXG D1,D4
    w.push_back(0xC501), ins(6);                       // ABCD D1,D2
    w.push_back(0xE2D4), ins(12);                      // LSR (A4)
    w.push_back(0xCABC), l(0x00FF00FF), ins(16);       // AND.L #$00FF00FF,D5
    w.push_back(0xB083), ins(6);                       // CMP.L D3,D0
    w.push_back(0x3C18), ins(8);                       // MOVE.W (A0)+,D6 (memory is 0: MULU costs 38)
    w.push_back(0xCEC6), ins(38);                      // MULU.W D6,D7
    w.push_back(0x2283), ins(12);                      // MOVE.L D3,(A1)
  }
  w.push_back(0xA000), ins(34);  // line A: back to the start
  return p;
}

void Report(benchmark::State& state, uint64_t cycles, const Program& p) {
  state.counters["cycles/s"] = benchmark::Counter(static_cast<double>(cycles), benchmark::Counter::kIsRate);
  const double perInstruction = static_cast<double>(p.bodyCycles) / p.bodyInstructions;
  state.counters["instr/s"] =
      benchmark::Counter(static_cast<double>(cycles) / perInstruction, benchmark::Counter::kIsRate);
  state.counters["cyc/instr"] = perInstruction;
}

void BM_LineAFMixTestInstance(benchmark::State& state) {
  const m68k::M68kTestCpu& cpu = m68k::TestCpu();
  const Program p = LoopCode(0x20000, 0x10000);
  M68kContext& c = StartTestInstanceLoop(cpu, p.words);
  // One pass takes exactly the cycles the program was built with and ends
  // back at the start.
  c.Odometer = 0;
  cpu.Run(p.bodyCycles);
  if (c.Odometer != p.bodyCycles || c.Pc != kLoopStart) {
    state.SkipWithError("one pass did not take the expected cycles");
    return;
  }
  uint64_t cycles = 0;
  for (auto _ : state) cycles += RunTestInstanceSecond(cpu);
  if (c.Pc < kLoopStart || c.Pc >= kLoopStart + 2 * p.words.size() || c.A[0] == 0)
    state.SkipWithError("the loop did not run");
  Report(state, cycles, p);
}
BENCHMARK(BM_LineAFMixTestInstance)->Unit(benchmark::kMillisecond);

void BM_LineAFMixMainInstance(benchmark::State& state) {
  const Program p = LoopCode(0xFF0000, 0xFFFF00);
  StartMainInstanceLoop(p.words);
  uint64_t cycles = 0;
  for (auto _ : state) cycles += RunMainInstanceSecond();
  const M68kContext c = MainInstanceState();
  if (c.Pc < kLoopStart || c.Pc >= kLoopStart + 2 * p.words.size() || c.A[0] == 0)
    state.SkipWithError("the loop did not run");
  Report(state, cycles, p);
}
BENCHMARK(BM_LineAFMixMainInstance)->Unit(benchmark::kMillisecond);

}  // namespace
