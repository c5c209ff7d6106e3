// Emulated Z80 cycles per second on one core: a sound-driver-like loop of
// loads, arithmetic, indexed access, calls, stack traffic and a block copy,
// run in frame-sized slices of 228 cycles per line.
#include <benchmark/benchmark.h>

#include <cstring>

#include "core/memory.h"
#include "cpu/z80/z80.h"

namespace {

const uint8_t kProgram[] = {
    0x31, 0x00, 0x1F,        // 0000 LD SP,1F00
    0x21, 0x00, 0x10,        // 0003 LD HL,1000
    0x06, 0x00,              // 0006 LD B,0
    0x7E,                    // 0008 LD A,(HL)
    0xC6, 0x03,              // 0009 ADD A,3
    0x77,                    // 000B LD (HL),A
    0x23,                    // 000C INC HL
    0xCB, 0x3F,              // 000D SRL A
    0xDD, 0x21, 0x00, 0x11,  // 000F LD IX,1100
    0xDD, 0x86, 0x05,        // 0013 ADD A,(IX+5)
    0xCD, 0x30, 0x00,        // 0016 CALL 0030
    0x10, 0xED,              // 0019 DJNZ 0008
    0x21, 0x00, 0x10,        // 001B LD HL,1000
    0x11, 0x00, 0x18,        // 001E LD DE,1800
    0x01, 0x40, 0x00,        // 0021 LD BC,0040
    0xED, 0xB0,              // 0024 LDIR
    0xC3, 0x03, 0x00,        // 0026 JP 0003
    0, 0, 0, 0, 0, 0, 0,     // 0029
    0xF5,                    // 0030 PUSH AF
    0xE6, 0x0F,              // 0031 AND 0F
    0x4F,                    // 0033 LD C,A
    0xF1,                    // 0034 POP AF
    0xC9,                    // 0035 RET
};

// The console layout: the 8 KB RAM at 0000-3FFF (twice), defaults above.
void BM_Z80ConsoleLayout(benchmark::State& state) {
  static Z80Context z;
  Z80Init(&z);
  Z80SetFetch(&z, 0x00, 0x1F, Z80Ram);
  Z80SetFetch(&z, 0x20, 0x3F, Z80Ram);
  std::memset(Z80Ram, 0, sizeof(Z80Ram));
  std::memcpy(Z80Ram, kProgram, sizeof(kProgram));
  Z80Reset(&z);
  uint64_t cycles = 0;
  for (auto _ : state) {
    Z80ClearOdometer(&z);
    for (uint32_t line = 1; line <= 262; ++line) Z80Exec(&z, line * 228);
    cycles += Z80ReadOdometer(&z);
  }
  state.counters["z80_cycles_per_second"] = benchmark::Counter(static_cast<double>(cycles), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Z80ConsoleLayout);

// A flat 64 KB memory in the fast window.
void BM_Z80FlatMemory(benchmark::State& state) {
  static Z80Context z;
  static uint8_t mem[0x10000];
  Z80Init(&z);
  Z80SetFastRam(&z, mem, 0xFFFF, 0xFFFF);
  Z80SetFetch(&z, 0x00, 0xFF, mem);
  std::memcpy(mem, kProgram, sizeof(kProgram));
  Z80Reset(&z);
  uint64_t cycles = 0;
  for (auto _ : state) {
    Z80ClearOdometer(&z);
    Z80Exec(&z, 1000000);
    cycles += Z80ReadOdometer(&z);
  }
  state.counters["z80_cycles_per_second"] = benchmark::Counter(static_cast<double>(cycles), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Z80FlatMemory);

}  // namespace
