// The whole machine: every game of the data folder run headless with
// rendering and sound, frames per second per game; the pattern cartridges
// the shortcut tests assemble (an HV counter poll, colours changed on every
// line, Z80 sample streaming, a working loop closed by BRA.B, a never proven
// poll of Z80 RAM); and the CD test disc on the test boot ROM
// that the CD tests assemble, with its speed against real time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "bench/bench_support.h"
#include "core/controller.h"
#include "core/start.h"
#include "core/settings.h"
#include "core/shortcuts.h"
#include "core/system.h"
#include "rerecord/rerecord.h"
#include "segacd/segacd.h"
#include "video/vdp/vdp.h"
#include "tests/segacd/test_disc.h"

namespace {

// Frames per iteration: 3000, or KIVO_BENCH_FRAMES (a fixed short count for
// instruction-count profiles under callgrind).
int BenchFrames() {
  static const int frames = [] {
    const char* v = std::getenv("KIVO_BENCH_FRAMES");
    const int n = v != nullptr ? std::atoi(v) : 0;
    return n > 0 ? n : 3000;
  }();
  return frames;
}

// Runs 3000 frames of the game per iteration, rendered and with sound, with
// the shortcuts KIVO_SHORTCUTS_OFF leaves on (all of them when it is unset:
// "all", or the registry's names separated by commas), less the one named
// by off.
void RunGame(benchmark::State& state, const std::filesystem::path& rom, const char* off) {
  kivo_bench::InitMachine();
  ShortcutSwitches switches;
  std::string unknown;
  if (!ShortcutSwitchesFromEnvironment(switches, &unknown)) {
    state.SkipWithError(("KIVO_SHORTCUTS_OFF names no shortcut " + unknown).c_str());
    return;
  }
  if (off != nullptr) switches.Set(*FindShortcut(off), false);
  const ShortcutSwitchesKept kept;
  switches.Apply();
  for (auto _ : state) {
    state.PauseTiming();
    if (LoadAndStartRom(rom.string()) != 1) {
      state.SkipWithError(("cannot start " + rom.string()).c_str());
      return;
    }
    state.ResumeTiming();
    for (int f = 0; f < BenchFrames(); ++f) {
      ControllerPortBlock.LagFlag = 1;
      FrameRender();
    }
  }
  state.counters["frames/s"] =
      benchmark::Counter(BenchFrames() * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
void BM_Game(benchmark::State& state, std::filesystem::path rom) { RunGame(state, rom, nullptr); }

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

// The CD test disc (an ISO image written with the assembled boot ROM into a
// temporary folder, which also takes its backup RAM file): the programs
// read the disc, move sectors by DMA, draw with the stamp unit and play PCM
// and CD audio for their first few hundred frames, then idle.
void BM_GameCd(benchmark::State& state) {
  kivo_bench::InitMachine();
  test_disc::Images images;
  std::string why;
  if (!test_disc::LoadImages(images, &why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kivo_bench_cd_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  test_disc::WriteFile(dir / "boot.bin", images.boot);
  const std::string savedBios = UsaCdBiosPath, savedBram = BramPath;
  const int savedCountry = Country;
  UsaCdBiosPath = (dir / "boot.bin").string();
  BramPath = dir.string();
  Country = 1;
  PcmEnabled = CddaEnabled = 1;
  BM_Game(state, test_disc::WriteIso(test_disc::Build(images), dir));
  state.counters["x real time"] = benchmark::Counter(BenchFrames() / 60.0 * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate);
  CloseRom();
  UsaCdBiosPath = savedBios;
  BramPath = savedBram;
  Country = savedCountry;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// A pattern cartridge with each line composed into the frame buffer at the
// frame's end instead of through the line output's per-palette tables: the
// per-line palette cartridge must not run slower with the tables than here.
void BM_GameComposedAtEnd(benchmark::State& state, std::filesystem::path rom) {
  RunGame(state, rom, "VdpShortcuts.ComposeAtLine");
}

const bool kRegistered = [] {
  benchmark::RegisterBenchmark("GameCd/test_disc.iso", BM_GameCd)->Unit(benchmark::kMillisecond)->Iterations(1);
  for (const char* name : {"hv_poll.bin", "palette_lines.bin", "z80_stream.bin", "bra_loop.bin", "rare_poll.bin"}) {
    const std::filesystem::path rom = std::filesystem::path(KIVO_PATTERN_CARTS_DIR) / name;
    if (std::filesystem::exists(rom))
      benchmark::RegisterBenchmark(("Pattern/" + std::string(name)).c_str(), BM_Game, rom)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1);
  }
  {
    const std::filesystem::path rom = std::filesystem::path(KIVO_PATTERN_CARTS_DIR) / "palette_lines.bin";
    if (std::filesystem::exists(rom))
      benchmark::RegisterBenchmark("PatternComposedAtEnd/palette_lines.bin", BM_GameComposedAtEnd, rom)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1);
  }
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
