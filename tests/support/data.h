// Where tests find real material and small fixtures.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace kivo_test {

// The shared data folder: $KIVO_DATA, else ../shared/data beside the checkout.
std::filesystem::path DataDir();
// A subfolder of the data folder ("roms", "m68000", "z80"); empty when absent.
std::filesystem::path DataSubdir(const std::string& name);
// Every regular file in a data subfolder with one of the extensions, sorted.
std::vector<std::filesystem::path> DataFiles(const std::string& subdir,
                                             const std::vector<std::string>& extensions);
// DataFiles as the cases of a test made per game (INSTANTIATE_TEST_SUITE_P):
// one empty path when there is none, so that one case reports the skip.
std::vector<std::filesystem::path> DataCases(const std::string& subdir, const std::vector<std::string>& extensions);
// A case's name for kivo_test::CaseNameBy: the file's name, "NoGames" for
// the empty case.
std::string DataCaseName(const std::filesystem::path& file);
// tests/data in the source tree.
std::filesystem::path FixtureDir();
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);

}  // namespace kivo_test

// Skips the running test with a clear message when a data subfolder is absent.
#define KIVO_REQUIRE_DATA(subdir)                                                  \
  do {                                                                             \
    if (kivo_test::DataSubdir(subdir).empty())                                     \
      GTEST_SKIP() << "test data folder '" << (subdir) << "' not found under "     \
                   << kivo_test::DataDir() << " (set KIVO_DATA)";                  \
  } while (0)
