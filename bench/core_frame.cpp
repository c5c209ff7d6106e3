// The system core's hot paths: one Genesis frame on a cartridge that loops in
// place, and main-bus word reads of ROM and work RAM.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/controller.h"
#include "core/cpu_install.h"
#include "core/main_bus.h"
#include "core/start.h"
#include "core/system.h"

#include "core/z80_map.h"

namespace {

void StartLoopCartridge() {
  static bool started = false;
  if (started) return;
  started = true;
  InitCoreAtProgramStart();
  std::vector<uint8_t> rom(0x10000, 0);
  rom[1] = 0xFF, rom[2] = 0xFE;          // SSP 0x00FFFE00
  rom[6] = 0x02;                         // PC 0x200
  rom[0x200] = 0x60, rom[0x201] = 0xFE;  // BRA.S *
  std::string path = "/tmp/kivo_bench_loop_" + std::to_string(getpid()) + ".bin";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(rom.data(), 1, rom.size(), f);
  std::fclose(f);
  LoadAndStartRom(path);
  std::remove(path.c_str());
}

void BM_GenesisFrame(benchmark::State& state) {
  StartLoopCartridge();
  for (auto _ : state) benchmark::DoNotOptimize(FrameRender());
}
BENCHMARK(BM_GenesisFrame);

// Word reads through the main bus over the 64 KB from Base on.
template <uint32_t Base>
void BusReadWords(benchmark::State& state) {
  StartLoopCartridge();
  uint32_t a = Base, sum = 0;
  for (auto _ : state) {
    sum += Main68kReadWord(a);
    a = Base | ((a + 2) & 0xFFFF);
  }
  benchmark::DoNotOptimize(sum);
}

void BM_BusReadWordRom(benchmark::State& state) { BusReadWords<0>(state); }
BENCHMARK(BM_BusReadWordRom);

void BM_BusReadWordRam(benchmark::State& state) { BusReadWords<0xFF0000>(state); }
BENCHMARK(BM_BusReadWordRam);

}  // namespace
