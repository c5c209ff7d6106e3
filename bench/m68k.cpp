// Emulated 68000 cycles per second on a mixed-instruction loop: on the test
// instance (flat bus) and on the main instance (code in the cartridge image,
// data in work RAM through the direct path, the hook entries called).
//
// The loop closes with a line-A trap whose vector points back at its start,
// so that it needs only MOVE and the line-0 instructions; the stack pointer is
// reloaded on every pass.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/main_bus.h"
#include "core/memory.h"
#include "cpu/m68k/m68k.h"
#include "cpu/m68k/test_instance.h"

namespace {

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

void PlaceBig(uint8_t* host, uint32_t address, const std::vector<uint16_t>& words) {
  for (uint16_t v : words) {
    host[address ^ 1] = static_cast<uint8_t>(v >> 8);
    host[(address + 1) ^ 1] = static_cast<uint8_t>(v);
    address += 2;
  }
}

void BM_TestInstanceMixedLoop(benchmark::State& state) {
  using namespace m68k;
  const M68kTestCpu& cpu = TestCpu();
  cpu.Init();
  std::memset(M68kTestMemory, 0, kTestMemorySize);
  M68kContext& c = *cpu.Context;
  SetUpTestContext(c);
  const uint32_t start = 0x1000;
  const auto code = LoopCode(start, 0x20000, 0x10000);
  PlaceBig(M68kTestMemory, start, code);
  TestPoke32(0x28, start);  // line-A vector
  c.Sr = 0x2700;
  c.Pc = start;
  TestCallbacks = {};
  constexpr uint32_t kSlice = 488;  // one scan line per run, as the frame runs it
  uint64_t cycles = 0;
  for (auto _ : state) {
    c.Odometer = 0;
    uint32_t target = 0;
    for (int i = 0; i < 262 * 60; ++i) cpu.Run(target += kSlice);  // one emulated second
    cycles += c.Odometer;
  }
  if (c.Pc < start || c.Pc >= start + 2 * code.size() || c.D[4] == 0) state.SkipWithError("the loop did not run");
  state.counters["cycles/s"] = benchmark::Counter(static_cast<double>(cycles), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TestInstanceMixedLoop)->Unit(benchmark::kMillisecond);

void BM_MainInstanceMixedLoop(benchmark::State& state) {
  static const FetchRegion fetch[3] = {
      {0x000000, 0x3FFFFF, reinterpret_cast<uintptr_t>(RomBuffer)},
      {0xFF0000, 0xFFFFFF, reinterpret_cast<uintptr_t>(Main68kRam) - 0xFF0000u},
      {0xFFFFFFFFu, 0, 0},
  };
  M68kContext c{};
  c.CurrentMaps.FetchList = c.SupervisorMaps.FetchList = c.UserMaps.FetchList = fetch;
  c.SavedCount = -1;
  M68kSetState(&c);
  M68kInit();
  SelectMainMemoryMap(0);  // the Genesis bus, so vector reads reach the cartridge image
  std::memset(RomBuffer, 0, 0x10000);
  const uint32_t start = 0x1000;
  const auto code = LoopCode(start, 0xFF0000, 0xFFFF00);
  PlaceBig(RomBuffer, start, code);
  RomBuffer[0x28 ^ 1] = 0, RomBuffer[0x29 ^ 1] = 0, RomBuffer[0x2A ^ 1] = 0x10, RomBuffer[0x2B ^ 1] = 0x00;
  M68kGetState(&c);
  c.Sr = 0x2700;
  c.Pc = start;
  M68kSetState(&c);
  constexpr uint32_t kSlice = 488;
  uint64_t cycles = 0;
  for (auto _ : state) {
    M68kTakeOdometer();
    uint32_t target = 0;
    for (int i = 0; i < 262 * 60; ++i) M68kRun(target += kSlice);
    cycles += M68kReadOdometer();
  }
  M68kGetState(&c);
  if (c.Pc < start || c.Pc >= start + 2 * code.size() || c.D[4] == 0) state.SkipWithError("the loop did not run");
  state.counters["cycles/s"] = benchmark::Counter(static_cast<double>(cycles), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MainInstanceMixedLoop)->Unit(benchmark::kMillisecond);

}  // namespace
