// The whole machine: every game of the data folder run headless with
// rendering and sound, frames per second per game.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "core/controller.h"
#include "core/start.h"
#include "core/settings.h"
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

// The same for a 32X image, on the boot ROMs that the tests assemble.
void BM_Game32x(benchmark::State& state, std::filesystem::path rom) {
  kivo_bench::InitMachine();
  const std::filesystem::path boot = KIVO_MARS_BOOT_DIR;
  if (!std::filesystem::exists(boot / "boot_master.bin")) {
    state.SkipWithError("the 32X test boot ROMs are not built (build kivo_tests_mars first)");
    return;
  }
  Mars68kBiosPath = (boot / "boot_68k.bin").string();
  MarsMasterBiosPath = (boot / "boot_master.bin").string();
  MarsSlaveBiosPath = (boot / "boot_slave.bin").string();
  BM_Game(state, rom);
}

const bool kRegistered = [] {
  for (const auto& rom : kivo_bench::MarsGames())
    benchmark::RegisterBenchmark(("Game32x/" + rom.filename().string()).c_str(), BM_Game32x, rom)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  for (const auto& rom : kivo_bench::Games())
    benchmark::RegisterBenchmark(("Game/" + rom.filename().string()).c_str(), BM_Game, rom)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  return true;
}();

}  // namespace
