// The whole machine: every game of the data folder run headless with
// rendering and sound, frames per second per game.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/controller.h"
#include "core/cpu_install.h"
#include "core/rom.h"
#include "core/start.h"
#include "core/system.h"
#include "core/tables.h"
#include "core/z80_map.h"

namespace {

std::filesystem::path DataDir() {
  if (const char* env = std::getenv("KIVO_DATA"); env && *env) return env;
  return KIVO_DEFAULT_DATA_DIR;
}

std::vector<std::filesystem::path> Games() {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(DataDir() / "roms", ec)) {
    const std::string ext = e.path().extension().string();
    if (ext == ".bin" || ext == ".md" || ext == ".smd" || ext == ".gen") out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

void InitMachine() {
  static bool done = false;
  if (done) return;
  done = true;
  DetectCpuFeatures();
  InitMain68k();
  InitZ80Map();
  BuildStartupTables();
  BuildColorTables();
  BuildMultitapTable();
  StartIdleBios();
}

// Runs 3000 frames of the game per iteration, rendered and with sound.
void BM_Game(benchmark::State& state, std::filesystem::path rom) {
  InitMachine();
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
  for (const auto& rom : Games())
    benchmark::RegisterBenchmark(("Game/" + rom.filename().string()).c_str(), BM_Game, rom)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  return true;
}();

}  // namespace
