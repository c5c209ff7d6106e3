// Archive bombs: members far larger than anything taken from an archive
// may be (a cartridge's ROM buffer; the test lowers it to 1 MiB) are
// refused from their declared size before a byte is written, a member that
// declares no size or a false one is stopped at the limit, and what the
// process wrote meanwhile (counted by the kernel) stays within the limit.
// A disc image may be larger: up to the item limit.
#include <fstream>

#include "archive_fixture.h"

namespace {

constexpr uint64_t kLimit = 1 << 20;

class ArchiveBombTest : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    ArchiveMemberByteLimit = kLimit;
  }
  // ObtainFile for a game, and the bytes written while it ran.
  bool Obtain(const std::string& request, std::string& local, uint64_t& written) {
    std::string display;
    const uint64_t before = BytesWritten();
    const bool ok = ObtainFile("rom", display, request, local, kRomSkipList, 24);
    written = BytesWritten() - before;
    return ok;
  }
};

// A file's size, 0 when it was never made.
uint64_t SizeOnDisk(const fs::path& path) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(path, ec);
  return ec ? 0 : size;
}

// What the process may write besides the member's bytes: the temporary
// files' record and one buffer of the reader.
constexpr uint64_t kSlack = 96 << 10;

class Bombs : public ArchiveBombTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(Bombs, AreRefusedWithAtMostTheLimitWritten) {
  const std::string kind = GetParam();
  const fs::path bomb = dir / ("bomb." + kind);
  MakeArchive(bomb, kind, {{"zeros.bin", std::string(16 << 20, '\0')}});
  ASSERT_LT(fs::file_size(bomb), 200000u);
  ArchiveFile listed(bomb.string());
  ASSERT_EQ(listed.ItemCount(), 1);
  std::string local;
  uint64_t written = 0;
  EXPECT_FALSE(Obtain(bomb.string(), local, written));
  EXPECT_LE(written, kLimit + kSlack);
  EXPECT_TRUE(TempFilesOnDisk().empty());
  EXPECT_TRUE(TempFileList().empty());
  // Asked for by name, extraction refuses it too.
  EXPECT_EQ(listed.ExtractToFile(0, P("out.bin")), 0u);
  EXPECT_EQ(SizeOnDisk(dir / "out.bin"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Bombs, ::testing::Values("zip", "gz", "bz2", "7z"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The sizes a zip's headers give (local header and central directory)
// replaced by size: the member's data is what it is.
void DeclareZipSize(const fs::path& zip, uint32_t size) {
  std::string z = ReadFile(zip);
  auto put = [&](size_t at) {
    for (int i = 0; i < 4; ++i) z[at + static_cast<size_t>(i)] = static_cast<char>(size >> (8 * i));
  };
  for (size_t at = z.find(std::string("PK\x03\x04", 4)); at != std::string::npos;
       at = z.find(std::string("PK\x03\x04", 4), at + 4))
    put(at + 22);
  for (size_t at = z.find(std::string("PK\x01\x02", 4)); at != std::string::npos;
       at = z.find(std::string("PK\x01\x02", 4), at + 4))
    put(at + 24);
  for (size_t at = z.find(std::string("PK\x07\x08", 4)); at != std::string::npos;
       at = z.find(std::string("PK\x07\x08", 4), at + 4))
    put(at + 12);
  WriteFile(zip, z);
}

TEST_F(ArchiveBombTest, AMemberDeclaredSmallIsStoppedAtTheLimit) {
  MakeArchive(dir / "liar.zip", "zip", {{"liar.bin", std::string(16 << 20, '\0')}});
  DeclareZipSize(dir / "liar.zip", 4096);
  ArchiveFile a(P("liar.zip"));
  ASSERT_EQ(a.ItemCount(), 1);
  EXPECT_EQ(a.Item(0).Size, 4096u);
  std::string local;
  uint64_t written = 0;
  const bool ok = Obtain(P("liar.zip"), local, written);
  EXPECT_LE(written, kLimit + kSlack);
  if (ok) {
    // A reader that believed the header gave its 4096 bytes only.
    EXPECT_LE(fs::file_size(local), 4096u);
  } else {
    EXPECT_TRUE(TempFilesOnDisk().empty());
  }
}

TEST_F(ArchiveBombTest, ADiscImageMayBeLargerUpToTheItemLimit) {
  // A disc is taken out only when its CD BIOS is there to start it.
  WriteFile(dir / "bios.bin", "BIOS");
  const BiosSettingsKept kept;
  UsaCdBiosPath = P("bios.bin");
  std::string iso = "SEGADISCSYSTEM  " + std::string((2 << 20) - 16, '\0');
  std::string raw = std::string(16, '\xFF') + "SEGADISCSYSTEM" + std::string((3 << 20) - 30, '\0');
  for (const auto& [name, kind, data] :
       {std::tuple{"disc.zip", "zip", iso}, {"disc.iso.gz", "gz", raw}, {"disc.7z", "7z", raw}}) {
    SCOPED_TRACE(name);
    MakeArchive(dir / name, kind, {{"disc.iso", data}});
    std::string local;
    uint64_t written = 0;
    ASSERT_TRUE(Obtain(P(name), local, written));
    EXPECT_EQ(ReadFile(local), data);
    DeleteAllTempFiles();
  }
  // Beyond the item limit a disc image is refused as well.
  ArchiveItemByteLimit = 1 << 21;
  MakeArchive(dir / "big.zip", "zip", {{"disc.iso", raw}});
  std::string local;
  uint64_t written = 0;
  EXPECT_FALSE(Obtain(P("big.zip"), local, written));
  EXPECT_LE(written, ArchiveItemByteLimit + kSlack);
  EXPECT_TRUE(TempFilesOnDisk().empty());
}

TEST_F(ArchiveBombTest, ASplitFileOverTheLimitIsNotJoined) {
  WriteFile(dir / "big.001", std::string(kLimit, 'a'));
  WriteFile(dir / "big.002", std::string(16, 'b'));
  ArchiveFile a(P("big.001"));
  ASSERT_EQ(a.ItemCount(), 1);
  EXPECT_EQ(a.Item(0).Size, 0u);
  EXPECT_EQ(a.Item(0).DeclaredSize, kLimit + 16);
  EXPECT_EQ(a.ExtractToFile(0, P("joined.bin")), 0u);
  EXPECT_EQ(SizeOnDisk(dir / "joined.bin"), 0u);
}

}  // namespace
