// The cost of the scripts' memory hooks on the whole machine: a game run
// headless with no hook registered (the CPUs' hook points stay off), with a
// write hook far from every access the game makes, and with one over all of
// work RAM (every RAM write calls the script).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "bench/bench_support.h"
#include "core/controller.h"
#include "core/start.h"
#include "core/system.h"
#include "lua/host.h"

namespace {

constexpr int kFrames = 600;

// Starts the game and, for a non-empty source, a script that registers its
// hooks and stays.
bool Start(benchmark::State& state, const std::filesystem::path& rom, const std::string& source) {
  kivo_bench::InitMachine();
  for (auto& [id, c] : LuaContextMap) LuaStopScript(id);
  LuaContextMap.clear();
  LuaRebuildAllHookRanges();
  if (LoadAndStartRom(rom.string()) != 1) {
    state.SkipWithError(("cannot start " + rom.string()).c_str());
    return false;
  }
  if (source.empty()) return true;
  auto path = std::filesystem::temp_directory_path() / ("kivo_bench_hook" + std::to_string(getpid()) + ".lua");
  std::ofstream(path) << source;
  LuaCreateContext(1, [](int, const std::string& text) { std::fputs(text.c_str(), stderr); });
  LuaRunScript(1, path.string());
  std::filesystem::remove(path);
  return true;
}

void BM_Hooks(benchmark::State& state, std::filesystem::path rom, std::string source) {
  if (!Start(state, rom, source)) return;
  for (auto _ : state) {
    for (int f = 0; f < kFrames; ++f) {
      ControllerPortBlock.LagFlag = 1;
      FrameRender();
    }
  }
  state.counters["frames/s"] =
      benchmark::Counter(kFrames * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // The script's hook calls per frame (0 without a script).
  if (LuaScriptContext* c = LuaFindContext(1); c && c->L) {
    lua_getglobal(c->L, "n");
    state.counters["calls/frame"] = lua_tonumber(c->L, -1) / (kFrames * static_cast<double>(state.iterations()));
    lua_pop(c->L, 1);
  }
  for (auto& [id, c] : LuaContextMap) LuaStopScript(id);
  LuaContextMap.clear();
}

const bool kRegistered = [] {
  auto games = kivo_bench::Games();
  if (games.empty()) return false;
  const auto rom = games.front();
  const std::string name = rom.filename().string();
  benchmark::RegisterBenchmark(("LuaHooks/none/" + name).c_str(), BM_Hooks, rom, std::string())
      ->Unit(benchmark::kMillisecond)
      ->MinTime(2.0);
  benchmark::RegisterBenchmark(("LuaHooks/outside/" + name).c_str(), BM_Hooks, rom,
                               std::string("memory.registerwrite(0x900000, function() end)"))
      ->Unit(benchmark::kMillisecond)
      ->MinTime(2.0);
  benchmark::RegisterBenchmark(("LuaHooks/inside/" + name).c_str(), BM_Hooks, rom,
                               std::string("n = 0 memory.registerwrite(0xFF0000, 0x10000, function() n = n + 1 end)"))
      ->Unit(benchmark::kMillisecond)
      ->MinTime(2.0);
  return true;
}();

}  // namespace
