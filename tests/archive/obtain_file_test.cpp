// ObtainFile: members named or chosen, nested archives, the candidates and
// their order, and what a hostile archive can (not) do.
#include "archive_fixture.h"

namespace {

using ObtainFileTest = ArchiveTest;

// Fixes the purpose to "rom" with the game skip list. With no gChooserAnswer set the fake chooser
// cancels with -1, so a success in such a test also shows that no choice was needed.
bool Obtain(const std::string& request, std::string& display, std::string& local) {
  return ObtainFile("rom", display, request, local, kRomSkipList, 24);
}

TEST_F(ObtainFileTest, PlainFileIsTakenAsItIs) {
  WriteFile(dir / "game.bin", "GAME");
  std::string display, local;
  ASSERT_TRUE(Obtain(P("game.bin"), display, local));
  EXPECT_EQ(display, P("game.bin"));
  // The local path is the requested one and not a copy, so nothing may appear in the temporary
  // folder or in its list.
  EXPECT_EQ(local, P("game.bin"));
  EXPECT_TRUE(TempFilesOnDisk().empty());
  EXPECT_TRUE(TempFileList().empty());
  EXPECT_FALSE(Obtain(P("missing.bin"), display, local));
}

TEST_F(ObtainFileTest, TheOnlyRomCandidateIsTakenWithoutAsking) {
  // The skip list removes readme.txt, which leaves one candidate; its upper-case extension shows
  // later that the member's spelling is kept.
  MakeArchive(dir / "game.zip", "zip", {{"readme.txt", "read me"}, {"Game.BIN", "the game"}});
  std::string display, local;
  ASSERT_TRUE(Obtain(P("game.zip"), display, local));
  EXPECT_TRUE(gChooserCalls.empty());
  EXPECT_EQ(display, P("game.zip") + "|Game.BIN");
  // rfind with position 0 can match only at the start, so this is a "starts with" test for the
  // temporary folder.
  EXPECT_EQ(local.rfind(temp, 0), 0u) << local;
  EXPECT_EQ(local.substr(local.size() - 4), ".BIN");
  EXPECT_EQ(fs::path(local).filename().string().rfind("rom", 0), 0u);
  EXPECT_EQ(ReadFile(local), "the game");
  ASSERT_EQ(TempFileList().size(), 1u);
  EXPECT_EQ(TempFileList()[0].Purpose, "rom");
}

// An archive of nothing but excluded files holds no game: opening it as a
// game (or BIOS) says so, names what it holds and offers nothing; for other
// uses its files are offered in the dialog, never taken silently.
TEST_F(ObtainFileTest, AnArchiveWithNoGameSaysSoAndOtherUsesOfferItsFiles) {
  MakeArchive(dir / "docs.zip", "zip", {{"readme.txt", "read me"}, {"box.jpg", "jpeg"}});
  // Candidates come sorted, so c[0] is box.jpg although readme.txt was stored first. An answer is
  // ready even for the game purposes, so their refusal cannot come from a cancelled dialog.
  gChooserAnswer = [](const std::vector<ArchiveCandidate>& c) { return c[0].Index; };
  std::string display, local;
  for (const char* purpose : {"rom", "bios"}) {
    platform.boxes.clear();
    EXPECT_FALSE(ObtainFile(purpose, display, P("docs.zip"), local, kRomSkipList, 24)) << purpose;
    EXPECT_TRUE(gChooserCalls.empty()) << purpose;
    ASSERT_EQ(platform.boxes.size(), 1u) << purpose;
    EXPECT_EQ(platform.boxes[0], "The archive " + P("docs.zip") + " holds no game: it has only box.jpg, readme.txt.");
  }
  EXPECT_TRUE(TempFilesOnDisk().empty());
  // A zip in a zip: the inner archive's name is in the message, and the
  // outer level's temporary file is gone.
  MakeArchive(dir / "inner.zip", "zip", {{"readme.txt", "read me"}});
  // The inner archive has to be written out before its content can be judged, so this refusal
  // happens with a temporary file already made.
  MakeArchive(dir / "outer.zip", "zip", {{"inner.zip", ReadFile(dir / "inner.zip")}});
  platform.boxes.clear();
  EXPECT_FALSE(ObtainFile("rom", display, P("outer.zip"), local, kRomSkipList, 24));
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_NE(platform.boxes[0].find("outer.zip|inner.zip holds no game"), std::string::npos) << platform.boxes[0];
  EXPECT_TRUE(TempFilesOnDisk().empty());
  // A named member is still taken, and a movie's archive offers its files.
  ASSERT_TRUE(ObtainFile("rom", display, P("docs.zip") + "|readme.txt", local, kRomSkipList, 24));
  EXPECT_EQ(ReadFile(local), "read me");
  platform.boxes.clear();
  ASSERT_TRUE(ObtainFile("mov", display, P("docs.zip"), local, kRomSkipList, 24));
  // The calls are not cleared during this test, so a count of 1 also proves that the refusals and
  // the named member before it never asked.
  ASSERT_EQ(gChooserCalls.size(), 1u);
  EXPECT_EQ(gChooserCalls[0].Title, "Choose File in Zip Archive");
  ASSERT_EQ(gChooserCalls[0].Candidates.size(), 2u);
  // The chooser took c[0], which is box.jpg, hence its content.
  EXPECT_EQ(ReadFile(local), "jpeg");
  EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(ObtainFileTest, NamedMembersAreFoundIgnoringCaseAndAMissingOneAsks) {
  MakeArchive(dir / "pack.zip", "zip", {{"Pebble.bin", "pebble"}, {"Fern.bin", "fern"}});
  std::string display, local;
  ASSERT_TRUE(Obtain(P("pack.zip") + "|FERN.BIN", display, local));
  EXPECT_TRUE(gChooserCalls.empty());
  EXPECT_EQ(ReadFile(local), "fern");
  // The display name carries the archive's own spelling, not the one in the request.
  EXPECT_EQ(display, P("pack.zip") + "|Fern.bin");

  MakeArchive(dir / "one.zip", "zip", {{"only.bin", "only"}});
  gChooserAnswer = [](const std::vector<ArchiveCandidate>&) { return -1; };
  // A name that is not found must not fall back silently to the only candidate: the user asked for
  // something else, so the dialog decides, and cancelling it gives false.
  EXPECT_FALSE(Obtain(P("one.zip") + "|missing.bin", display, local));
  EXPECT_EQ(gChooserCalls.size(), 1u);  // asked although only one candidate
  EXPECT_EQ(TempFilesOnDisk().size(), 1u);  // the earlier one, nothing new
}

TEST_F(ObtainFileTest, CandidatesLoseSharedFoldersAndAreSortedByBytes) {
  MakeArchive(dir / "set.zip", "zip",
              {{"roms/b.bin", "b"},
               {"roms/a.bin", "a"},
               {"roms/A.bin", "A"},
               {"roms/a.bin.bak", "a2"},
               {"roms/info.nfo", "nfo"},
               {"roms/empty.bin", ""}});
  // Of the six members info.nfo goes because of its extension and empty.bin because it holds no
  // bytes; the other four lose the shared "roms/".
  ArchiveFile a(P("set.zip"));
  // Goes in as the number of skip list entries to use and may be changed by the call, so it is set
  // again before each one.
  int count = 24;
  auto c = BuildArchiveCandidates(a, count, kRomSkipList);
  EXPECT_EQ(count, 24);
  std::vector<std::string> names;
  for (auto& x : c) names.push_back(x.Name);
  // The order is by byte value: 'A' (0x41) comes before 'a' (0x61), and a.bin before the longer
  // a.bin.bak.
  EXPECT_EQ(names, (std::vector<std::string>{"A.bin", "a.bin", "a.bin.bak", "b.bin"}));
  // Index stays the item's number in the archive and not its place in the sorted list: roms/A.bin
  // was stored third, so it is 2.
  EXPECT_EQ(c[0].Index, 2);

  // Only a folder common to all candidates is removed; docs/ and roms/ differ, so the full names
  // stay and are sorted as such.
  MakeArchive(dir / "mixed.zip", "zip", {{"roms/a.bin", "a"}, {"docs/b.bin", "b"}, {"roms/c.bin", "c"}});
  ArchiveFile m(P("mixed.zip"));
  count = 24;
  names.clear();
  for (auto& x : BuildArchiveCandidates(m, count, kRomSkipList)) names.push_back(x.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"docs/b.bin", "roms/a.bin", "roms/c.bin"}));

  // A single member shares its whole path with itself, so all three folders go.
  MakeArchive(dir / "deep.zip", "zip", {{"x/y/z/game.gen", "g"}});
  ArchiveFile d(P("deep.zip"));
  count = 24;
  auto one = BuildArchiveCandidates(d, count, kRomSkipList);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].Name, "game.gen");

  // Both members are on the skip list; rather than give an empty result, the function offers them
  // all.
  MakeArchive(dir / "txt.zip", "zip", {{"a.txt", "t"}, {"b.lua", "l"}});
  ArchiveFile t(P("txt.zip"));
  count = 24;
  EXPECT_EQ(BuildArchiveCandidates(t, count, kRomSkipList).size(), 2u);
  EXPECT_EQ(count, 0);  // the exclusions were dropped
}

// The extension is given without its dot.
struct ExclusionCase {
  const char* extension;
  bool excluded;
};

TEST(ArchiveExclusions, StarEntriesMatchByPrefixAndCaseIsIgnored) {
  // The star also stands for nothing, so "ks*" matches "ks" itself but not the shorter "k"; "lua"
  // has no star, so "luasav" is not excluded.
  const char* const list[] = {"txt", "ks*", "lua"};
  const ExclusionCase cases[] = {{"txt", true}, {"TXT", true},  {"tx", false}, {"txta", false},
                                 {"ks", true},  {"KS0", true},  {"ksv", true}, {"k", false},
                                 {"lua", true}, {"luasav", false}, {"", false}};
  for (const ExclusionCase& c : cases) EXPECT_EQ(ExtensionExcluded(c.extension, list, 3), c.excluded) << c.extension;
  // The count limits how much of the list is read: with 0 even its first entry excludes nothing.
  EXPECT_FALSE(ExtensionExcluded("txt", list, 0));
}

TEST_F(ObtainFileTest, ZipInside7zLeavesOnlyTheInnermostFile) {
  MakeArchive(dir / "inner.zip", "zip", {{"game.md", "nested game"}});
  MakeArchive(dir / "outer.7z", "7z", {{"inner.zip", ReadFile(dir / "inner.zip")}});
  std::string display, local;
  ASSERT_TRUE(Obtain(P("outer.7z"), display, local));
  // Each level adds its member after a '|', so the display name is a full path through the nested
  // archives.
  EXPECT_EQ(display, P("outer.7z") + "|inner.zip|game.md");
  EXPECT_EQ(ReadFile(local), "nested game");
  auto files = TempFilesOnDisk();
  // One file on disk means that the copy of inner.zip, needed to reach game.md, was deleted once
  // the game was out.
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].string(), local);
  EXPECT_EQ(TempFileList().size(), 1u);

  // The display name reopens the same member without asking.
  std::string display2, local2;
  ASSERT_TRUE(Obtain(display, display2, local2));
  EXPECT_EQ(display2, display);
  EXPECT_EQ(ReadFile(local2), "nested game");
  EXPECT_TRUE(gChooserCalls.empty());
}

TEST_F(ObtainFileTest, TarGzGivesTheTarItself) {
  // A tar file has no mark at its start, so the stream's content is taken
  // as the plain file it is.
  MakeArchive(dir / "game.tar.gz", "tar.gz", {{"game.bin", "tarred game"}});
  std::string display, local;
  ASSERT_TRUE(Obtain(P("game.tar.gz"), display, local));
  // The single item goes by the archive's name without ".gz".
  EXPECT_EQ(display, P("game.tar.gz") + "|game.tar");
  EXPECT_EQ(local.substr(local.size() - 4), ".tar");
  // A tar keeps its members uncompressed, so the game's text can be found in it as it is.
  EXPECT_NE(ReadFile(local).find("tarred game"), std::string::npos);
}

TEST_F(ObtainFileTest, CancelledEmptyEncryptedAndDamagedArchivesGiveFalseAndLeaveNoFile) {
  std::string display, local;
  MakeArchive(dir / "two.zip", "zip", {{"a.bin", "a"}, {"b.bin", "b"}});
  // No answer is set, so FakeChooser returns -1. Cancelling is the user's own choice and shows no
  // message box.
  EXPECT_FALSE(Obtain(P("two.zip"), display, local));  // the chooser cancels
  EXPECT_EQ(gChooserCalls.size(), 1u);
  EXPECT_TRUE(platform.boxes.empty());

  MakeArchive(dir / "crypt.zip", "zip-crypt", {{"a.bin", "secret"}});
  EXPECT_FALSE(Obtain(P("crypt.zip"), display, local));
  // A zip's end record alone, 4 bytes of signature and 18 of zeros, makes a well-formed archive
  // with no members.
  WriteFile(dir / "empty.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  EXPECT_FALSE(Obtain(P("empty.zip"), display, local));
  std::string good = ReadFile(dir / "two.zip");
  // A zip's local file header has 30 fixed bytes, so a cut at 24 leaves not even the first
  // member's header whole.
  WriteFile(dir / "damaged.zip", good.substr(0, 24));
  EXPECT_FALSE(Obtain(P("damaged.zip"), display, local));
  // One box each for the encrypted, empty and damaged archives; the cancelled one adds none.
  ASSERT_EQ(platform.boxes.size(), 3u);
  for (const std::string& b : platform.boxes) EXPECT_EQ(b, "The archive is either empty or encrypted.");
  EXPECT_TRUE(TempFilesOnDisk().empty());
  EXPECT_TRUE(TempFileList().empty());
}

TEST_F(ObtainFileTest, AnArchiveThatContainsItselfStopsAtTheNestingLimit) {
  // Each level holds the next one: deeper than the limit is refused.
  std::string inner = "GAME";
  std::string name = "game.bin";
  // Level 0 holds the game and each later level the archive before it. The <= makes
  // kMaxArchiveNesting + 1 archives, one more than the limit, and name ends as the outermost.
  for (int level = 0; level <= kMaxArchiveNesting; ++level) {
    fs::path p = dir / ("level" + std::to_string(level) + ".zip");
    MakeArchive(p, "zip", {{name, inner}});
    inner = ReadFile(p);
    name = p.filename().string();
  }
  std::string display, local;
  EXPECT_FALSE(Obtain(P(name), display, local));
  // The levels opened before the refusal had been taken out to temporary files, and those must be
  // gone too.
  EXPECT_TRUE(TempFilesOnDisk().empty());
}

TEST_F(ObtainFileTest, HostileMemberNamesAndLinksWriteNothingOutsideTheTemporaryFolder) {
  fs::create_directories(dir / "outside");
  WriteFile(dir / "victim.txt", "VICTIM");
  const std::string absolute = (dir / "outside" / "abs.bin").string();
  for (const char* kind : {"zip", "7z"}) {
    SCOPED_TRACE(kind);
    fs::path evil = dir / (std::string("evil.") + kind);
    // The names climb out with "..", from the start or from the middle, or are absolute; the links
    // point at victim.txt, which writing or reading through them would reach.
    MakeArchive(evil, kind,
                {{"../up.bin", "UP"},
                 {"../../up2.bin", "UP2"},
                 {"sub/../../sideways.bin", "SIDE"},
                 {absolute, "ABS"},
                 {"link.bin", "", Member::kSymlink, (dir / "victim.txt").string()},
                 {"rel.bin", "", Member::kSymlink, "../victim.txt"},
                 {"dir/", "", Member::kFolder},
                 {"name.with/../dots/..", "DOTS"}});
    ArchiveFile a(evil.string());
    int count = 24;
    auto candidates = BuildArchiveCandidates(a, count, kRomSkipList);
    // Members of size 0 are not candidates, which also keeps out the links and the folder, made
    // here without data.
    for (const auto& c : candidates) EXPECT_NE(a.Item(c.Index).Size, 0u);
    // Links and folders are never offered.
    for (const auto& c : candidates) EXPECT_EQ(c.Name.find("link"), std::string::npos);
    for (size_t k = 0; k < candidates.size(); ++k) {
      int want = candidates[k].Index;
      // Each candidate is picked by its index in turn, so every offered hostile name is really
      // extracted once.
      gChooserAnswer = [want](const std::vector<ArchiveCandidate>&) { return want; };
      std::string display, local;
      ASSERT_TRUE(Obtain(evil.string(), display, local)) << a.Item(want).Name;
      // parent_path drops the final slash that TempFolder's answer has, so it is added back.
      // Equality means directly in the folder, not in a subfolder named by the member.
      EXPECT_EQ(fs::path(local).parent_path().string() + "/", temp);
      EXPECT_EQ(local.find(".."), std::string::npos);
      DeleteTempFilesOfPurpose("rom", "");
    }
    // Even a request naming the link member gets nothing from it.
    std::string display, local;
    // Without an answer the chooser cancels, so the request cannot succeed by way of another
    // member.
    gChooserAnswer = nullptr;
    EXPECT_FALSE(Obtain(evil.string() + "|link.bin", display, local));
  }
  EXPECT_EQ(ReadFile(dir / "victim.txt"), "VICTIM");
  EXPECT_FALSE(fs::exists(absolute));
  // A name with ".." could land above the scratch folder, so its parent is searched as well. Other
  // tests may keep files there, so only the three telltale names count as failures.
  for (const fs::path& p : FilesBelow(dir.parent_path())) {
    std::string n = p.filename().string();
    if (n == "up.bin" || n == "up2.bin" || n == "sideways.bin") ADD_FAILURE() << "written outside: " << p;
  }
  for (const fs::path& p : FilesBelow(dir)) {
    if (p.string().rfind(temp, 0) == 0) continue;
    std::string n = p.filename().string();
    EXPECT_TRUE(n == "victim.txt" || n == "evil.zip" || n == "evil.7z") << p;
  }
}

TEST_F(ObtainFileTest, AHugeMemberIsRefusedAndItsFileRemoved) {
  // The member's 4 MiB exceed this 1 MiB limit, and x.txt is on the skip list, so zeros.bin is
  // taken without asking and the refusal comes from its size. TearDown restores the limit.
  ArchiveItemByteLimit = 1 << 20;
  MakeArchive(dir / "bomb.zip", "zip", {{"zeros.bin", std::string(4 << 20, '\0')}, {"x.txt", "t"}});
  std::string display, local;
  EXPECT_FALSE(Obtain(P("bomb.zip"), display, local));
  EXPECT_TRUE(TempFilesOnDisk().empty());
  EXPECT_TRUE(TempFileList().empty());

  // A stored member whose directory entry claims a size far beyond its data.
  MakeArchive(dir / "liar.zip", "zip", {{"liar.bin", std::string(5000, 'L')}});
  std::string z = ReadFile(dir / "liar.zip");
  // This signature starts a central directory entry, whose uncompressed size is the four bytes at
  // offset 24, lowest byte first. The loop below writes F0 F0 F0 7F, which is 0x7FF0F0F0 or
  // 2,146,496,752 bytes, for a member of 5000.
  size_t cd = z.find(std::string("PK\x01\x02", 4));
  ASSERT_NE(cd, std::string::npos);
  for (int i = 0; i < 4; ++i) z[cd + 24 + static_cast<size_t>(i)] = static_cast<char>(i == 3 ? 0x7F : 0xF0);
  WriteFile(dir / "liar.zip", z);
  // Both refusing the member and giving its real data are accepted; what must hold either way is
  // that no file grows past the item limit.
  bool ok = Obtain(P("liar.zip"), display, local);
  if (ok) {
    EXPECT_LE(fs::file_size(local), ArchiveItemByteLimit);
  }
  for (const fs::path& p : TempFilesOnDisk()) EXPECT_LE(fs::file_size(p), ArchiveItemByteLimit);
}

}  // namespace
