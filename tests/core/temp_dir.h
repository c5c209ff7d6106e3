// A temporary folder of the test program's own.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace kivo_test {

// "<prefix><process id>" under the system's temporary folder, emptied when
// made and removed with everything in it at exit. Call it once per prefix
// (keep the result in a static).
inline std::filesystem::path MakeProcessTempDir(const std::string& prefix) {
  static std::vector<std::filesystem::path> made;
  auto dir = std::filesystem::temp_directory_path() / (prefix + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  if (made.empty())
    std::atexit([] {
      std::error_code ec;
      for (const auto& d : made) std::filesystem::remove_all(d, ec);
    });
  made.push_back(dir);
  return dir;
}

}  // namespace kivo_test
