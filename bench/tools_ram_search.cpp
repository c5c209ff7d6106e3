// The RAM search engine over the whole Genesis layout (73,728 candidates):
// the per-frame refresh of the snapshots, a pass that keeps everything, and
// a pass that cuts half the candidates out one by one.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/start.h"
#include "tools/ram_search.h"

namespace {

// Boots the cartridge once per process. The later benchmarks reuse the running machine, along with
// whatever work RAM the earlier ones left.
void StartLoopCartridge() {
  static bool started = false;
  if (started) return;
  started = true;
  InitCoreAtProgramStart();
  std::vector<uint8_t> rom(0x10000, 0);
  rom[1] = 0xFF, rom[2] = 0xFE;          // SSP 0x00FFFE00
  rom[6] = 0x02;                         // PC 0x200
  // The displacement 0xFE is -2, counted from 0x202, so the branch lands on 0x200 again.
  rom[0x200] = 0x60, rom[0x201] = 0xFE;  // BRA.S *
  std::string path = "/tmp/kivo_bench_search_" + std::to_string(getpid()) + ".bin";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(rom.data(), 1, rom.size(), f);
  std::fclose(f);
  LoadAndStartRom(path);
  std::remove(path.c_str());
  RamSearchWindowOpen = true;
}

// Clears both records first, so no choice carries over from the benchmark before. The compare
// value is read last, once the text "128" is in place.
void Settings(char size, char compareTo, char op) {
  RamSearchSettings = {};
  RamSearchSettings.Size = size;
  RamSearchSettings.Type = 'u';
  RamSearchSettings.CompareTo = compareTo;
  RamSearchSettings.Operator = op;
  RamSearchInputs = {};
  RamSearchInputs.SpecificValue = "128";
  RamSearchReadCompareValue();
}

void BM_RamSearchRefresh(benchmark::State& state) {
  StartLoopCartridge();
  Settings(state.range(0) == 1 ? 'b' : 'w', 'r', '=');
  RamSearchReset();
  std::mt19937 rng(5);
  for (auto _ : state) {
    // Addresses are drawn with replacement, so a round may change fewer than 4096 bytes. These
    // writes are timed too.
    for (int i = 0; i < 4096; ++i) Main68kRam[rng() & 0xFFFF] = static_cast<uint8_t>(rng());
    RamSearchUpdateValues();
  }
}
BENCHMARK(BM_RamSearchRefresh)->Arg(1)->Arg(2);

void BM_RamSearchPassKeepingAll(benchmark::State& state) {
  StartLoopCartridge();
  Settings(state.range(0) == 1 ? 'b' : 'w', 'r', '=');
  RamSearchReset();
  // No frame runs after the reset, so RAM stays equal to its snapshot and '=' keeps the full list
  // for the next pass.
  for (auto _ : state) RamSearchDoSearch(false);
}
BENCHMARK(BM_RamSearchPassKeepingAll)->Arg(1)->Arg(2);

void BM_RamSearchPassCuttingHalf(benchmark::State& state) {
  StartLoopCartridge();
  std::mt19937 rng(9);
  // Evenly spread bytes make "< 128" split work RAM about in half: 127 stays, 128 goes.
  for (uint32_t i = 0; i < kMain68kRamSize; ++i) Main68kRam[i] = static_cast<uint8_t>(rng());
  Settings('b', 's', '<');
  for (auto _ : state) {
    state.PauseTiming();
    // Brings back the candidates the last pass cut, or later passes would meet only survivors.
    RamSearchReset();
    state.ResumeTiming();
    RamSearchDoSearch(false);
  }
}
BENCHMARK(BM_RamSearchPassCuttingHalf);

}  // namespace
