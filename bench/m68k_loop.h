// What the 68000 loop benchmarks share: a program of big-endian words placed
// at kLoopStart and closed by a line-A trap whose vector points back at that
// start, set up on the test instance (flat bus) or on the main instance (code
// in the cartridge image, work RAM through the direct path), and run for one
// emulated second in slices of a scan line, as the frame loop runs the CPU.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/main_bus.h"
#include "core/memory.h"
#include "cpu/m68k/m68k.h"
#include "cpu/m68k/test_instance.h"

namespace kivo_bench {

constexpr uint32_t kLoopStart = 0x1000;
constexpr uint32_t kSlice = 488;             // one scan line per run
constexpr int kRunsPerIteration = 262 * 60;  // one emulated second of NTSC lines

// `words` into a byte-swapped 68000 image from `address` on.
inline void PlaceBig(uint8_t* host, uint32_t address, const std::vector<uint16_t>& words) {
  for (uint16_t v : words) {
    host[address ^ 1] = static_cast<uint8_t>(v >> 8);
    host[(address + 1) ^ 1] = static_cast<uint8_t>(v);
    address += 2;
  }
}

// The test instance, memory cleared, `code` at kLoopStart, the line-A vector
// on it, supervisor mode, no callbacks.
inline M68kContext& StartTestInstanceLoop(const m68k::M68kTestCpu& cpu,
                                         const std::vector<uint16_t>& code) {
  using namespace m68k;
  cpu.Init();
  std::memset(M68kTestMemory, 0, kTestMemorySize);
  M68kContext& c = *cpu.Context;
  SetUpTestContext(c);
  PlaceBig(M68kTestMemory, kLoopStart, code);
  TestPoke32(0x28, kLoopStart);  // line-A vector
  c.Sr = 0x2700;
  c.Pc = kLoopStart;
  TestCallbacks = {};
  return c;
}

// One emulated second on the test instance; the cycles it ran.
inline uint64_t RunTestInstanceSecond(const m68k::M68kTestCpu& cpu) {
  cpu.Context->Odometer = 0;
  uint32_t target = 0;
  for (int i = 0; i < kRunsPerIteration; ++i) cpu.Run(target += kSlice);
  return cpu.Context->Odometer;
}

// The main instance on the Genesis bus (so that vector reads reach the
// cartridge image), the first 64 KB of the image and work RAM cleared, `code`
// at kLoopStart, the line-A vector on it, supervisor mode.
inline void StartMainInstanceLoop(const std::vector<uint16_t>& code) {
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
  SelectMainMemoryMap(0);
  std::memset(RomBuffer, 0, 0x10000);
  std::memset(Main68kRam, 0, 0x10000);
  PlaceBig(RomBuffer, kLoopStart, code);
  PlaceBig(RomBuffer, 0x28, {0x0000, static_cast<uint16_t>(kLoopStart)});  // line-A vector
  M68kGetState(&c);
  c.Sr = 0x2700;
  c.Pc = kLoopStart;
  M68kSetState(&c);
}

// One emulated second on the main instance; the cycles it ran.
inline uint64_t RunMainInstanceSecond() {
  M68kTakeOdometer();
  uint32_t target = 0;
  for (int i = 0; i < kRunsPerIteration; ++i) M68kRun(target += kSlice);
  return M68kReadOdometer();
}

// The main instance's registers.
inline M68kContext MainInstanceState() {
  M68kContext c{};
  M68kGetState(&c);
  return c;
}

}  // namespace kivo_bench
