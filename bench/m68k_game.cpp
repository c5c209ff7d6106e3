// The main 68000 on real code: each game of the data folder is booted for 60
// frames, then its CPU alone runs one emulated second in slices of a scan
// line (the chips do not step, so a game waiting for V-blank spins in its
// own wait loop, which is real code too).
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "core/start.h"
#include "core/system.h"
#include "cpu/m68k/m68k.h"

namespace {

void BM_GameCode(benchmark::State& state, std::filesystem::path rom) {
  kivo_bench::InitMachine();
  if (LoadAndStartRom(rom.string()) != 1) {
    state.SkipWithError(("cannot start " + rom.string()).c_str());
    return;
  }
  for (int f = 0; f < 60; ++f) FrameRender();
  uint64_t cycles = 0;
  for (auto _ : state) {
    M68kTakeOdometer();
    uint32_t target = 0;
    for (int i = 0; i < 262 * 60; ++i) M68kRun(target += 488);
    cycles += M68kReadOdometer();
  }
  state.counters["cycles/s"] = benchmark::Counter(static_cast<double>(cycles), benchmark::Counter::kIsRate);
}

const bool kRegistered = [] {
  for (const auto& rom : kivo_bench::Games())
    benchmark::RegisterBenchmark(("M68kGameCode/" + rom.filename().string()).c_str(), BM_GameCode, rom)
        ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
