// Format detection, listing and extraction of one item.
#include <sys/stat.h>

#include "archive_fixture.h"
#include "frontend/file_dialog_rom.h"

namespace {

using ArchiveFileTest = ArchiveTest;

// Checks how ArchiveFile detects a format, lists the items and extracts one of them. The tests
// build their archives in the fixture's directory with MakeArchive or WriteFile, open them by path
// and compare FormatIndex, ItemCount, Item and the byte count from ExtractToFile, where 0 stands
// for refused or failed. Format numbers are positions in ArchiveFormats(), so the detection cases
// rely on the order pinned by the first test. A file of no known format has index -1 but still
// counts as one item, its own contents.
TEST_F(ArchiveFileTest, RegistryHoldsTheElevenFormatsInDetectionOrder) {
  const auto& f = ArchiveFormats();
  std::vector<std::string> names;
  for (const auto& e : f) names.push_back(e.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"GZip", "Zip", "Zip", "Zip", "BZip2", "Tar", "Split", "Lzh", "7z",
                                             "Lzma", "Rar"}));
  // Split and Lzma carry no signature, so only a file's extension can pick them; the detection
  // cases rely on this for x.bin.001 and x.lzma.
  EXPECT_TRUE(f[6].Signature.empty());
  EXPECT_TRUE(f[9].Signature.empty());
  EXPECT_EQ(f[3].Signature, (std::vector<uint8_t>{0x50, 0x4B, 0x05, 0x06}));
  std::string filter = GetArchiveExtensionFilter();
  // rfind with position 0 tests for a prefix. *.zip shows up twice because a further Zip entry
  // adds its own extension.
  EXPECT_EQ(filter.rfind(";*.gz;*.gzip;*.tgz;*.tpz;*.zip;*.jar;*.xpi;*.zsg;*.zip;", 0), 0u) << filter;
  EXPECT_NE(filter.find(";*.7z;"), std::string::npos);
  EXPECT_EQ(ArchiveExtensionFilter(), filter);  // what the Open ROM filters get
}

struct DetectCase {
  const char* what;
  const char* file;
  std::string bytes;  // empty: made by MakeArchive with kind
  const char* kind;
  int format;
  int items;
};

TEST_F(ArchiveFileTest, DetectsBySignatureThenByExtension) {
  // An empty zip is just its end record: four signature bytes and 18 zero bytes, 22 in all. The
  // count form of the constructor is needed, since a literal of zero bytes would end at the first
  // one.
  const std::string emptyZip = std::string("PK\x05\x06", 4) + std::string(18, '\0');
  const DetectCase cases[] = {
      {"empty zip through its end record", "empty.zip", emptyZip, "", 3, 0},
      {"7z named .bin", "game.bin", "", "7z", 8, 1},
      {"zip named .txt", "notes.txt", "", "zip", 1, 1},
      {"gzip stream", "game.bin.gz", "", "gz", 0, 1},
      {"bzip2 stream", "game.bin.bz2", "", "bz2", 4, 1},
      {"tar is a plain file: its mark is not at the start", "pack.tar", "", "tar", -1, 1},
      {"lzh header does not start with -l", "x.lzh", std::string("\x20\x00-lh5-", 7) + std::string(40, 'a'), "", -1, 1},
      {"lzma by extension", "x.lzma", "not really lzma", "", 9, 0},
      {"split by extension", "x.bin.001", "part one", "", 6, 1},
      {"plain file", "game.smd", "SEGA GENESIS", "", -1, 1},
      {"a file shorter than every signature", "tiny.zip", "P", "", -1, 1},
  };
  for (const DetectCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path p = dir / c.file;
    if (c.bytes.empty()) MakeArchive(p, c.kind, {{"inner.bin", "data of the game"}});
    else WriteFile(p, c.bytes);
    ArchiveFile a(p.string());
    EXPECT_EQ(a.FormatIndex(), c.format);
    EXPECT_EQ(a.ItemCount(), c.items);
  }
  // A missing path also has index -1, but unlike a plain file it has no item to offer.
  ArchiveFile missing(P("nothing-here.zip"));
  EXPECT_EQ(missing.FormatIndex(), -1);
  EXPECT_EQ(missing.ItemCount(), 0);
  ArchiveFile folder(dir.string());
  EXPECT_EQ(folder.ItemCount(), 0);
}

TEST_F(ArchiveFileTest, ListsItemsWithSizesNamesAndNoSizeForLinksFoldersAndEncryptedItems) {
  MakeArchive(dir / "a.zip", "zip",
              {{"roms/Game.BIN", std::string(1000, 'g')},
               {"roms/", "", Member::kFolder},
               {"link.bin", "", Member::kSymlink, "/etc/passwd"},
               {"readme.txt", "hello"}});
  ArchiveFile a(P("a.zip"));
  ASSERT_EQ(a.ItemCount(), 4);
  EXPECT_EQ(a.FormatName(), "Zip");
  EXPECT_EQ(a.Item(0).Name, "roms/Game.BIN");
  EXPECT_EQ(a.Item(0).Size, 1000u);
  EXPECT_EQ(a.Item(1).Size, 0u);
  EXPECT_EQ(a.Item(2).Size, 0u);
  EXPECT_EQ(a.Item(3).Size, 5u);
  EXPECT_EQ(a.Item(-1).Name, "");
  EXPECT_EQ(a.Item(4).Size, 0u);

  MakeArchive(dir / "c.zip", "zip-crypt", {{"secret.bin", "hidden data"}});
  ArchiveFile c(P("c.zip"));
  ASSERT_EQ(c.ItemCount(), 1);
  // The encrypted member is still listed, but with a size of 0, and extracting it yields nothing.
  EXPECT_EQ(c.Item(0).Size, 0u);
  EXPECT_EQ(c.ExtractToFile(0, P("out.bin")), 0u);

  MakeArchive(dir / "game.bin.gz", "gz", {{"data", std::string(3000, 'z')}});
  ArchiveFile g(P("game.bin.gz"));
  ASSERT_EQ(g.ItemCount(), 1);
  // The name comes from the archive's file name with .gz removed, not from the member name given
  // above; .tgz turns into .tar.
  EXPECT_EQ(g.Item(0).Name, "game.bin");
  EXPECT_EQ(g.Item(0).Size, 3000u);
  MakeArchive(dir / "pack.tgz", "gz", {{"data", "tarball"}});
  EXPECT_EQ(ArchiveFile(P("pack.tgz")).Item(0).Name, "pack.tar");
}

TEST_F(ArchiveFileTest, ExtractsTheWantedItemOverAReadOnlyTargetAndKeepsItReadOnly) {
  MakeArchive(dir / "a.7z", "7z", {{"one.bin", "first"}, {"two.bin", std::string(70000, 't')}});
  ArchiveFile a(P("a.7z"));
  ASSERT_EQ(a.ItemCount(), 2);
  WriteFile(dir / "target.bin", "old contents that are longer");
  chmod(P("target.bin").c_str(), 0444);
  EXPECT_EQ(a.ExtractToFile(1, P("target.bin")), 70000u);
  EXPECT_EQ(ReadFile(dir / "target.bin"), std::string(70000, 't'));
  struct stat st {};
  ASSERT_EQ(stat(P("target.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  // Five bytes go over the 70000 just written, so this also shows that the old tail is cut off and
  // that the read-only mode does not block a second run.
  EXPECT_EQ(a.ExtractToFile(0, P("target.bin")), 5u);
  EXPECT_EQ(ReadFile(dir / "target.bin"), "first");
  EXPECT_EQ(a.ExtractToFile(2, P("target.bin")), 0u);
}

// A member of a solid 7z block behind a large one that does not compress
// well: the members before it are read through, not skipped.
TEST_F(ArchiveFileTest, ALaterMemberOfASolid7zBehindALargeOneIsExtracted) {
  std::string noise(1 << 20, 0);
  uint32_t x = 12345;
  for (char& c : noise) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  MakeArchive(dir / "b.7z", "7z", {{"big.bin", noise}, {"small.bin", "the second member"}, {"last.bin", "third"}});
  ArchiveFile a(P("b.7z"));
  ASSERT_EQ(a.ItemCount(), 3);
  EXPECT_EQ(a.ExtractToFile(1, P("out.bin")), 17u);
  EXPECT_EQ(ReadFile(dir / "out.bin"), "the second member");
  EXPECT_EQ(a.ExtractToFile(2, P("out.bin")), 5u);
  EXPECT_EQ(ReadFile(dir / "out.bin"), "third");
  // Asking for the first member after the last one shows that extraction does not depend on going
  // forward through the block.
  EXPECT_EQ(a.ExtractToFile(0, P("out.bin")), noise.size());
}

TEST_F(ArchiveFileTest, PlainAndSplitFilesAreCopied) {
  WriteFile(dir / "game.smd", "plain game");
  ArchiveFile plain(P("game.smd"));
  EXPECT_EQ(plain.ExtractToFile(0, P("copy.smd")), 10u);
  EXPECT_EQ(ReadFile(dir / "copy.smd"), "plain game");
  WriteFile(dir / "big.bin.001", "part1-");
  WriteFile(dir / "big.bin.002", "part2-");
  WriteFile(dir / "big.bin.003", "part3");
  ArchiveFile split(P("big.bin.001"));
  // The three parts, 6 + 6 + 5 bytes, form one item of 17 bytes, and opening the first part is
  // enough to find the others.
  ASSERT_EQ(split.ItemCount(), 1);
  EXPECT_EQ(split.Item(0).Name, "big.bin");
  EXPECT_EQ(split.Item(0).Size, 17u);
  EXPECT_EQ(split.ExtractToFile(0, P("joined.bin")), 17u);
  EXPECT_EQ(ReadFile(dir / "joined.bin"), "part1-part2-part3");
}

TEST_F(ArchiveFileTest, ExtractionNeverFollowsALinkAtTheTarget) {
  MakeArchive(dir / "a.zip", "zip", {{"x.bin", "payload"}});
  WriteFile(dir / "victim.txt", "VICTIM");
  fs::create_symlink(dir / "victim.txt", dir / "link.bin");
  ArchiveFile a(P("a.zip"));
  EXPECT_EQ(a.ExtractToFile(0, P("link.bin")), 0u);
  EXPECT_EQ(ReadFile(dir / "victim.txt"), "VICTIM");
}

TEST_F(ArchiveFileTest, ItemsLargerThanTheLimitAreNotExtracted) {
  ArchiveItemByteLimit = 1 << 20;
  MakeArchive(dir / "bomb.zip", "zip", {{"zeros.bin", std::string(3 << 20, '\0')}});
  // Three megabytes of zeros pack to a small file, so what counts against the limit is the
  // unpacked size, not the archive's.
  EXPECT_LT(fs::file_size(dir / "bomb.zip"), 100000u);
  ArchiveFile a(P("bomb.zip"));
  ASSERT_EQ(a.ItemCount(), 1);
  EXPECT_EQ(a.ExtractToFile(0, P("out.bin")), 0u);
  EXPECT_EQ(fs::file_size(dir / "out.bin"), 0u);  // what was written is wiped
  MakeArchive(dir / "bomb.gz", "gz", {{"data", std::string(3 << 20, '\0')}});
  ArchiveFile g(P("bomb.gz"));
  ASSERT_EQ(g.ItemCount(), 1);
  // Too large to take: known from the listing, and told when it is chosen.
  EXPECT_EQ(g.Item(0).Size, 0u);
  EXPECT_EQ(g.Item(0).Refused.Reason, "the archive member \"bomb\" holds more than the 1 MB a game may have");
  ObtainFailure why;
  EXPECT_EQ(g.ExtractToFile(0, P("out.gz.bin"), &why), 0u);
  EXPECT_EQ(why.Reason, g.Item(0).Refused.Reason);
  // Unlike the zip above, which leaves an emptied out.bin, a member already refused in the listing
  // leaves no target file at all.
  EXPECT_FALSE(fs::exists(dir / "out.gz.bin"));
}

TEST(SplitString, DropsEmptyPieces) {
  EXPECT_EQ(SplitString("  gz gzip  tgz ", " "), (std::vector<std::string>{"gz", "gzip", "tgz"}));
  // Each character of the second argument is a separator by itself, and the empty piece between
  // the two commas is dropped.
  EXPECT_EQ(SplitString("a|b,,c", "|,"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(SplitString("", " ").empty());
}

}  // namespace
