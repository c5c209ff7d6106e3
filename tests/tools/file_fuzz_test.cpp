// Mutation runs over the readers of the tools' files: watch lists and patch
// code lists. Mutated input never reads or writes outside a buffer, never
// fills more than the lists hold, and never hits undefined behaviour.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/guided_fuzz.h"
#include "tools/patch_codes.h"
#include "tools/ram_watch.h"

namespace {

// Mutated watch files never read or write outside the list's bounds.
TEST(WatchFile, FuzzMutatedFilesReadSafely) {
  const std::string seed =
      "0\n4\n00000\t00FF0010\tw\tu\t0\thp\n00001\t00000000\tS\tS\t0\t----\n\n00002\t00A00001\tb\th\t0\t\r\n"
      "00003\t06000000\td\ts\t0\tsdram\n";
  std::mt19937 rng(77);
  for (int round = 0; round < 4000; ++round) {
    std::string t = seed;
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits; ++e) {
      const size_t at = t.empty() ? 0 : rng() % t.size();
      switch (rng() % 4) {
        case 0: if (!t.empty()) t[at] = static_cast<char>(rng()); break;
        case 1: t.insert(at, 1, "\t\n0F-9 \r"[rng() % 8]); break;
        case 2: if (!t.empty()) t.erase(at, 1 + rng() % 4); break;
        default: t.insert(at, std::string(rng() % 2000, static_cast<char>('0' + rng() % 10))); break;
      }
    }
    RamWatches.clear();
    RamWatchReadText(t);
    ASSERT_LE(RamWatches.size(), static_cast<size_t>(kRamWatchMax));
  }
}

// Mutated .pat data never reads past its end or fills more than the table.
TEST(PatchFile, FuzzMutatedFilesReadSafely) {
  const std::string seed = "ABCDEFGH\tfirst\r\nFF12340063 raw\nABCD-EFGH\t\r\n  FF1234:0063 x\n";
  std::mt19937 rng(99);
  for (int round = 0; round < 4000; ++round) {
    std::string t = seed;
    for (int e = 0, edits = 1 + static_cast<int>(rng() % 8); e < edits; ++e) {
      const size_t at = t.empty() ? 0 : rng() % t.size();
      switch (rng() % 4) {
        case 0: if (!t.empty()) t[at] = static_cast<char>(rng()); break;
        case 1: t.insert(at, 1, " \t\r\n:-A0"[rng() % 8]); break;
        case 2: if (!t.empty()) t.erase(at, 1 + rng() % 4); break;
        default: {
          std::string rep;
          for (int k = 0, m = static_cast<int>(rng() % 400); k < m; ++k) rep += "ABCDEFGH\n";
          t.insert(at, rep);
        }
      }
    }
    PatchClearTable();
    PatchReadText(t);
    for (const PatchCode& p : PatchCodes) {
      ASSERT_LE(p.Code.size(), 11u);
      ASSERT_LE(p.Comment.size(), 239u);
      PatchCode decoded = p;
      PatchParseCode(p.Code, decoded);
    }
  }
  PatchClearTable();
}

// Watch and patch files grown by coverage (guided in the clang sanitizer
// build): the lists never grow past what they hold, and every code read
// back parses within its fields.
std::string ReadOneWatchFile(const uint8_t* data, size_t size) {
  RamWatches.clear();
  RamWatchReadText(std::string(reinterpret_cast<const char*>(data), size));
  if (RamWatches.size() > static_cast<size_t>(kRamWatchMax)) return "more watches than the list holds";
  return "";
}

std::string ReadOnePatchFile(const uint8_t* data, size_t size) {
  PatchClearTable();
  PatchReadText(std::string(reinterpret_cast<const char*>(data), size));
  for (const PatchCode& p : PatchCodes) {
    if (p.Code.size() > 11) return "a code longer than its field";
    if (p.Comment.size() > 239) return "a comment longer than its field";
    PatchCode decoded = p;
    PatchParseCode(p.Code, decoded);
  }
  return "";
}

TEST(WatchFile, GuidedFuzzFilesReadWithinTheList) {
  const std::vector<std::string> seeds = {
      "0\n4\n00000\t00FF0010\tw\tu\t0\thp\n00001\t00000000\tS\tS\t0\t----\n\n00002\t00A00001\tb\th\t0\t\r\n"
      "00003\t06000000\td\ts\t0\tsdram\n"};
  EXPECT_EQ(kivo_test::GuidedFuzz(seeds, kivo_test::FuzzIsGuided() ? 4000 : 600, 8192, ReadOneWatchFile), "");
  RamWatches.clear();
}

TEST(PatchFile, GuidedFuzzFilesReadWithinTheTable) {
  const std::vector<std::string> seeds = {"ABCDEFGH\tfirst\r\nFF12340063 raw\nABCD-EFGH\t\r\n  FF1234:0063 x\n"};
  EXPECT_EQ(kivo_test::GuidedFuzz(seeds, kivo_test::FuzzIsGuided() ? 4000 : 600, 8192, ReadOnePatchFile), "");
  PatchClearTable();
}

}  // namespace
