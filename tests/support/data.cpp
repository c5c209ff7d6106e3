/*
 * Locates the tests' data folder and lists its files; an absent subfolder travels up as an empty
 * path and then an empty list, so a caller can skip instead of fail.
 */
#include "support/data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace kivo_test {

std::filesystem::path DataDir() {
  // KIVO_DATA set to an empty string counts as unset.
  if (const char* env = std::getenv("KIVO_DATA"); env && *env) return env;
  return KIVO_DEFAULT_DATA_DIR;
}

std::filesystem::path DataSubdir(const std::string& name) {
  std::error_code ec;
  auto p = DataDir() / name;
  if (std::filesystem::is_directory(p, ec)) return p;
  return {};
}

std::vector<std::filesystem::path> DataFiles(const std::string& subdir,
                                             const std::vector<std::string>& extensions) {
  std::vector<std::filesystem::path> out;
  auto dir = DataSubdir(subdir);
  if (dir.empty()) return out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::string name = e.path().filename().string();
    for (const auto& ext : extensions) {
      // The match is case-sensitive: ".bin" takes "a.bin" but not "A.BIN". Leaving the loop at the
      // first match keeps a file from being listed twice.
      if (name.size() >= ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0) {
        out.push_back(e.path());
        break;
      }
    }
  }
  // Directory iteration has no specified order; sorting keeps the cases in a stable one.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::filesystem::path> DataCases(const std::string& subdir, const std::vector<std::string>& extensions) {
  std::vector<std::filesystem::path> files = DataFiles(subdir, extensions);
  if (files.empty()) files.push_back({});
  return files;
}

std::string DataCaseName(const std::filesystem::path& file) {
  return file.empty() ? std::string("NoGames") : file.filename().string();
}

std::filesystem::path FixtureDir() { return KIVO_TEST_FIXTURES; }

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector, just as an empty file does.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace kivo_test
