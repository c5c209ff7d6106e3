// Emulated Z80 cycles per second on one core: a sound-driver-like loop of
// loads, arithmetic, indexed access, calls, stack traffic and a block copy,
// run in frame-sized slices of 228 cycles per line; and a sample-streaming
// mixer that feeds a byte to the sound chip's port every pass.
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

// A mixer in the manner of the sample-streaming sound drivers: with the
// second register set it takes a byte from a ring buffer at 1000-13FF and
// writes it to the sound chip's data port (a page handler); with the first
// it adds two channels of samples, clipped by the overflow test, into a
// buffer at 1900.
const uint8_t kMixer[] = {
    0x31, 0x00, 0x1F,  // 0000 LD SP,1F00
    0xD9,              // 0003 EXX
    0x01, 0x00, 0x10,  // 0004 LD BC,1000
    0x11, 0x01, 0x40,  // 0007 LD DE,4001
    0xD9,              // 000A EXX
    0x21, 0x00, 0x18,  // 000B LD HL,1800
    0x11, 0x00, 0x19,  // 000E LD DE,1900
    0x0E, 0x03,        // 0011 LD C,3
    0x06, 0x40,        // 0013 LD B,40
    0xD9,              // 0015 EXX
    0x0A,              // 0016 LD A,(BC)
    0x03,              // 0017 INC BC
    0xCB, 0x90,        // 0018 RES 2,B
    0x12,              // 001A LD (DE),A
    0xD9,              // 001B EXX
    0x1A,              // 001C LD A,(DE)
    0x86,              // 001D ADD A,(HL)
    0xE2, 0x21, 0x00,  // 001E JP PO,0021
    0x81,              // 0021 ADD A,C
    0x12,              // 0022 LD (DE),A
    0x1C,              // 0023 INC E
    0x2C,              // 0024 INC L
    0x1A,              // 0025 LD A,(DE)
    0x86,              // 0026 ADD A,(HL)
    0xE2, 0x2A, 0x00,  // 0027 JP PO,002A
    0x81,              // 002A ADD A,C
    0x12,              // 002B LD (DE),A
    0x1C,              // 002C INC E
    0x2C,              // 002D INC L
    0x05,              // 002E DEC B
    0xC2, 0x15, 0x00,  // 002F JP NZ,0015
    0xC3, 0x13, 0x00,  // 0032 JP 0013
};

uint32_t PortWrites;
void CountPortWrite(uint32_t, uint32_t data) { PortWrites += data; }

void BM_Z80SampleMixer(benchmark::State& state) {
  static Z80Context z;
  Z80Init(&z);
  Z80SetFastRam(&z, Z80Ram, kZ80RamSize - 1, 0x3FFF);
  Z80SetFetch(&z, 0x00, 0x1F, Z80Ram);
  Z80SetFetch(&z, 0x20, 0x3F, Z80Ram);
  Z80SetWriteByte(&z, 0x40, 0x5F, CountPortWrite);
  std::memset(Z80Ram, 0, sizeof(Z80Ram));
  for (uint32_t i = 0; i < 0x1000; ++i) Z80Ram[0x1000 + i] = static_cast<uint8_t>(i * 37 + (i >> 3));
  std::memcpy(Z80Ram, kMixer, sizeof(kMixer));
  Z80Reset(&z);
  uint64_t cycles = 0;
  for (auto _ : state) {
    Z80ClearOdometer(&z);
    for (uint32_t line = 1; line <= 262; ++line) Z80Exec(&z, line * 228);
    cycles += Z80ReadOdometer(&z);
  }
  benchmark::DoNotOptimize(PortWrites);
  state.counters["z80_cycles_per_second"] = benchmark::Counter(static_cast<double>(cycles), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Z80SampleMixer);

}  // namespace
