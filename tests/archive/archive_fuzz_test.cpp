// Mutated archives: opening, listing, choosing and extracting never read or
// write out of bounds, never write more than an item may hold and never
// leave a file outside the temporary folder.
#include <random>

#include "support/guided_fuzz.h"

#include "archive_fixture.h"

namespace {

using ArchiveFuzzTest = ArchiveTest;

std::string Mutate(const std::string& seed, std::mt19937& rng) {
  std::string s = seed;
  switch (rng() % 4) {
    case 0: {  // a few bytes changed
      int n = 1 + static_cast<int>(rng() % 8);
      for (int i = 0; i < n && !s.empty(); ++i) s[rng() % s.size()] = static_cast<char>(rng());
      break;
    }
    case 1:  // cut short
      s.resize(rng() % (s.size() + 1));
      break;
    case 2: {  // a run of bytes set to an extreme
      if (s.empty()) break;
      size_t at = rng() % s.size(), len = 1 + rng() % 16;
      char v = (rng() & 1) ? '\xFF' : '\0';
      for (size_t i = at; i < s.size() && i < at + len; ++i) s[i] = v;
      break;
    }
    default: {  // bytes inserted
      size_t at = rng() % (s.size() + 1);
      s.insert(at, std::string(1 + rng() % 32, static_cast<char>(rng())));
      break;
    }
  }
  return s;
}

TEST_F(ArchiveFuzzTest, MutatedArchivesAreHandledSafely) {
  ArchiveItemByteLimit = 1 << 18;
  struct Seed {
    const char* kind;
    const char* ext;
    std::string bytes;
  };
  std::vector<Seed> seeds;
  const std::vector<Member> members = {{"roms/game.bin", std::string(3000, 'g') + "tail"},
                                       {"roms/readme.txt", "read me please"},
                                       {"roms/b.smd", std::string(500, 'b')}};
  for (auto [kind, ext] : std::vector<std::pair<const char*, const char*>>{
           {"zip", "zip"}, {"7z", "7z"}, {"gz", "gz"}, {"bz2", "bz2"}, {"zip-crypt", "zip"}}) {
    fs::path p = dir / (std::string("seed.") + ext);
    if (std::string(kind) == "gz" || std::string(kind) == "bz2")
      MakeArchive(p, kind, {{"data", std::string(4000, 'x') + "end"}});
    else
      MakeArchive(p, kind, members);
    seeds.push_back({kind, ext, ReadFile(p)});
  }
  std::mt19937 rng(12345);
  gChooserAnswer = [](const std::vector<ArchiveCandidate>& c) { return c.front().Index; };
  int opened = 0;
  for (int round = 0; round < 2500; ++round) {
    const Seed& seed = seeds[static_cast<size_t>(round) % seeds.size()];
    fs::path p = dir / (std::string("m.") + seed.ext);
    WriteFile(p, Mutate(seed.bytes, rng));
    ArchiveFile a(p.string());
    int count = 24;
    auto candidates = BuildArchiveCandidates(a, count, kRomSkipList);
    for (const auto& c : candidates) ASSERT_LT(c.Index, a.ItemCount());
    if (a.ItemCount() > 0) ++opened;
    if (round % 5 == 0) {
      std::string display, local;
      if (ObtainFile("rom", display, p.string(), local, kRomSkipList, 24)) {
        EXPECT_LE(fs::file_size(local), ArchiveItemByteLimit);
        EXPECT_EQ(local.rfind(temp, 0) == 0 || local == p.string(), true) << local;
      }
      DeleteTempFilesOfPurpose("rom", "");
    } else if (!candidates.empty()) {
      fs::path out = dir / "out.bin";
      a.ExtractToFile(candidates[0].Index, out.string());
      EXPECT_LE(fs::file_size(out), ArchiveItemByteLimit);
    }
  }
  EXPECT_GT(opened, 100);  // the mutations left many archives readable
  for (const fs::path& f : FilesBelow(dir)) {
    if (f.string().rfind(temp, 0) == 0) continue;
    std::string n = f.filename().string();
    EXPECT_TRUE(n.rfind("seed.", 0) == 0 || n.rfind("m.", 0) == 0 || n == "out.bin") << f;
  }
  EXPECT_TRUE(TempFilesOnDisk().empty());
}

// Archives grown by coverage (guided in the clang sanitizer build): every
// kind's reader opens them, and every item taken out stays within its
// limit; a refused one leaves an empty target.
namespace guided {
fs::path gFolder;
std::string OpenOne(const uint8_t* data, size_t size) {
  static const char* const kNames[] = {"g.zip", "g.7z", "g.gz", "g.bz2", "g.rar", "g.001"};
  // The first byte chooses the name (for the formats found by extension).
  const std::string name = kNames[size ? data[0] % 6 : 0];
  const fs::path path = gFolder / name;
  fs::remove(path);
  WriteFile(path, std::string(reinterpret_cast<const char*>(data), size));
  ArchiveFile a(path.string());
  if (a.ItemCount() > kMaxArchiveItems) return "more items than an archive may hold";
  for (int i = 0; i < a.ItemCount() && i < 4; ++i) {
    const fs::path out = gFolder / "out.bin";
    const uint32_t got = a.ExtractToFile(i, out.string());
    std::error_code ec;
    const uint64_t written = fs::exists(out, ec) ? fs::file_size(out, ec) : 0;
    if (written > ArchiveItemByteLimit) return "an item larger than the limit was written";
    // An item of size 0 (no size given, encrypted) also answers 0 when
    // taken out; one with a size answers 0 only when refused.
    if (got == 0 && a.Item(i).Size != 0 && written != 0) return "a refused item left data behind";
    fs::remove(out, ec);
  }
  return "";
}
}  // namespace guided

TEST_F(ArchiveFuzzTest, GuidedArchivesAreReadWithinTheirLimits) {
  ArchiveItemByteLimit = 1 << 16;
  ArchiveMemberByteLimit = 1 << 14;
  guided::gFolder = dir;
  std::vector<std::string> seeds;
  const std::vector<Member> members = {{"a.bin", std::string(300, 'a')}, {"b/c.txt", "text"}};
  for (const char* kind : {"zip", "7z", "gz", "bz2"}) {
    const bool stream = std::string(kind) == "gz" || std::string(kind) == "bz2";
    fs::remove(dir / "seed");
    MakeArchive(dir / "seed", kind, stream ? std::vector<Member>{members.front()} : members);
    seeds.push_back(ReadFile(dir / "seed"));
  }
  EXPECT_EQ(kivo_test::GuidedFuzz(seeds, kivo_test::FuzzIsGuided() ? 3000 : 400, 4096, guided::OpenOne), "");
}

}  // namespace
