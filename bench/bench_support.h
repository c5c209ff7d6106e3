// What the benchmarks share: the data folder and its games, and the machine
// brought up once per process.
#pragma once
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/start.h"

namespace kivo_bench {

// $KIVO_DATA, else ../shared/data beside the checkout.
inline std::filesystem::path DataDir() {
  if (const char* env = std::getenv("KIVO_DATA"); env && *env) return env;
  return KIVO_DEFAULT_DATA_DIR;
}

// Every game of the data folder's roms/, sorted.
inline std::vector<std::filesystem::path> Games() {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(DataDir() / "roms", ec)) {
    const std::string ext = e.path().extension().string();
    if (ext == ".bin" || ext == ".md" || ext == ".smd" || ext == ".gen") out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Every 32X image (.32x) under the data folder's 32x/, sorted.
inline std::vector<std::filesystem::path> MarsGames() {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(DataDir() / "32x", ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->path().extension() == ".32x") out.push_back(it->path());
  std::sort(out.begin(), out.end());
  return out;
}

// The program's start for the core, then the idle machine, once.
inline void InitMachine() {
  static const bool done = [] {
    InitCoreAtProgramStart();
    StartIdleBios();
    return true;
  }();
  (void)done;
}

}  // namespace kivo_bench
