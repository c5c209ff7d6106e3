// The whole machine: every game of the data folder run headless with
// rendering and sound, frames per second per game.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "core/controller.h"
#include "core/start.h"
#include "core/system.h"

namespace {

// Runs 3000 frames of the game per iteration, rendered and with sound.
void BM_Game(benchmark::State& state, std::filesystem::path rom) {
  kivo_bench::InitMachine();
  for (auto _ : state) {
    state.PauseTiming();
    if (LoadAndStartRom(rom.string()) != 1) {
      state.SkipWithError(("cannot start " + rom.string()).c_str());
      return;
    }
    state.ResumeTiming();
    for (int f = 0; f < 3000; ++f) {
      ControllerPortBlock.LagFlag = 1;
      FrameRender();
    }
  }
  state.counters["frames/s"] =
      benchmark::Counter(3000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

const bool kRegistered = [] {
  for (const auto& rom : kivo_bench::Games())
    benchmark::RegisterBenchmark(("Game/" + rom.filename().string()).c_str(), BM_Game, rom)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  return true;
}();

}  // namespace
