// States of a running game: building and importing the state block (what
// run-ahead and every rerecord pay), and whole frames with run-ahead 4.
// Targets: StateBuild + StateImport together at most 0.2 ms; run-ahead 4 at
// least 300 frames per second headless.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_support.h"
#include "core/controller.h"
#include "core/start.h"
#include "core/system.h"
#include "frontend/app.h"
#include "host/update.h"
#include "rerecord/state_block.h"

namespace {

void Init() {
  static const bool done = [] {
    InstallShellServices();
    kivo_bench::InitMachine();
    InstallMachineStates();
    return true;
  }();
  (void)done;
}

bool StartAndRun(benchmark::State& state, const std::filesystem::path& rom, int frames) {
  if (LoadAndStartRom(rom.string()) != 1) {
    state.SkipWithError(("cannot start " + rom.string()).c_str());
    return false;
  }
  for (int f = 0; f < frames; ++f) {
    ControllerPortBlock.LagFlag = 1;
    FrameRender();
  }
  return true;
}

// One build and one import of the block of a game 600 frames in.
void BM_StateBuildImport(benchmark::State& state, std::filesystem::path rom) {
  Init();
  if (!StartAndRun(state, rom, 600)) return;
  std::vector<uint8_t> buffer(state_layout::kStateBufferSize);
  for (auto _ : state) {
    const size_t n = StateBuild(buffer.data(), buffer.size());
    benchmark::DoNotOptimize(StateImport(buffer.data(), n));
  }
}

// Frames through the run-ahead path with 4 frames of look-ahead.
void BM_RunAhead4(benchmark::State& state, std::filesystem::path rom) {
  Init();
  if (!StartAndRun(state, rom, 300)) return;
  const int keep = VideoLatencyCompensation;
  VideoLatencyCompensation = 4;
  for (auto _ : state) {
    for (int f = 0; f < 300; ++f) {
      ControllerPortBlock.LagFlag = 1;
      RunFrameWithLatency();
    }
  }
  VideoLatencyCompensation = keep;
  state.counters["frames/s"] =
      benchmark::Counter(300.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

const bool kRegistered = [] {
  for (const auto& rom : kivo_bench::Games()) {
    benchmark::RegisterBenchmark(("StateBuildImport/" + rom.filename().string()).c_str(), BM_StateBuildImport, rom)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("RunAhead4/" + rom.filename().string()).c_str(), BM_RunAhead4, rom)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  }
  return true;
}();

}  // namespace
