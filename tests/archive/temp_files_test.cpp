// The private temporary folder, its record file and the purges.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "archive_fixture.h"
#include "host/ini_file.h"

namespace {

using TempFilesTest = ArchiveTest;

// Asks for File0, File1 and so on until a key is missing. A hole in the numbering would hide the
// entries after it, so comparing the result with a full list also proves that the keys run on
// without a gap.
std::vector<std::string> RecordedPaths() {
  IniFile ini;
  ini.Load(TempRecordPath());
  std::vector<std::string> out;
  for (int n = 0;; ++n) {
    auto v = ini.Find("Files", "File" + std::to_string(n));
    if (!v) break;
    out.push_back(*v);
  }
  return out;
}

TEST_F(TempFilesTest, FolderIsPrivateAndFilesAreNewReadOnlyAndRecorded) {
  struct stat st {};
  ASSERT_EQ(lstat(temp.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  std::string a = CreateTempFile(".bin", "rom");
  // With neither purpose nor extension given, the name falls back to the "kivo" prefix and the
  // ".tmp" ending checked below.
  std::string b = CreateTempFile("", "");
  // Both arguments carry path parts. If their dots and slashes reached the name, the file would
  // land outside temp.
  std::string c = CreateTempFile("../../x/evil", "../p");
  ASSERT_FALSE(a.empty());
  EXPECT_NE(a, b);
  // The name is built as purpose, process id, four more characters and extension, as in
  // rom_1234_0001.bin. The four characters are copied from the result itself, so their place is
  // checked but not their value.
  EXPECT_EQ(fs::path(a).filename().string(), "rom_" + std::to_string(getpid()) + "_" + fs::path(a).stem().string().substr(fs::path(a).stem().string().size() - 4) + ".bin");
  EXPECT_EQ(fs::path(b).filename().string().substr(0, 4), "kivo");
  EXPECT_EQ(b.substr(b.size() - 4), ".tmp");
  EXPECT_EQ(fs::path(c).parent_path().string() + "/", temp);  // letters and digits only
  ASSERT_EQ(lstat(a.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0400u);
  EXPECT_EQ(RecordedPaths(), (std::vector<std::string>{a, b, c}));
}

TEST_F(TempFilesTest, AFolderThatIsALinkOrNotOursIsNotUsed) {
  fs::create_directories(dir / "base2" );
  fs::create_directories(dir / "elsewhere");
  // The link takes the per-user name below the base folder. InitTempFolder must still succeed, but
  // with some other folder, so that nothing is written through the link.
  fs::create_directory_symlink(dir / "elsewhere", dir / "base2" / ("kivo-" + std::to_string(getuid())));
  ASSERT_TRUE(InitTempFolder((dir / "base2").string()));
  EXPECT_EQ(TempFolder().find((dir / "elsewhere").string()), std::string::npos);
  std::string f = CreateTempFile(".bin", "rom");
  EXPECT_TRUE(FilesBelow(dir / "elsewhere").empty());
  DeleteAllTempFiles();
  EXPECT_FALSE(fs::exists(f));
}

TEST_F(TempFilesTest, DeletingByPurposeKeepsTheNamedFileAndOtherPurposes) {
  std::string older = CreateTempFile(".bin", "rom");
  std::string current = CreateTempFile(".bin", "rom");
  std::string movie = CreateTempFile(".kmv", "mov");
  // The second argument names the file to spare; the empty string further down spares none. Both
  // the list in memory and the record on disk must shrink with the deletion.
  DeleteTempFilesOfPurpose("rom", current);
  EXPECT_FALSE(fs::exists(older));
  EXPECT_TRUE(fs::exists(current));
  EXPECT_TRUE(fs::exists(movie));
  ASSERT_EQ(TempFileList().size(), 2u);
  EXPECT_EQ(RecordedPaths().size(), 2u);
  DeleteTempFilesOfPurpose("rom", "");
  EXPECT_FALSE(fs::exists(current));
  DeleteTempFile(movie);
  EXPECT_TRUE(TempFileList().empty());
  EXPECT_FALSE(fs::exists(TempRecordPath()));  // the last entry takes the file with it
}

TEST_F(TempFilesTest, UnrecordMovesTheLastKeyIntoTheGap) {
  // None of these three files exists on disk: recording and unrecording work on the paths alone.
  RecordTempFile(temp + "a");
  RecordTempFile(temp + "b");
  RecordTempFile(temp + "c");
  UnrecordTempFile(temp + "a");
  // Before the removal File0, File1 and File2 hold a, b and c. Taking out a moves c from File2
  // into File0 and drops File2, which gives c, b and keeps the numbering whole.
  EXPECT_EQ(RecordedPaths(), (std::vector<std::string>{temp + "c", temp + "b"}));
  UnrecordTempFile(temp + "not there");
  EXPECT_EQ(RecordedPaths().size(), 2u);
  UnrecordTempFile(temp + "b");
  UnrecordTempFile(temp + "c");
  EXPECT_FALSE(fs::exists(TempRecordPath()));
}

TEST_F(TempFilesTest, ExitDeletesEverythingAndTheNextStartPurgesWhatARunLeft) {
  std::string display, local;
  MakeArchive(dir / "g.zip", "zip", {{"g.bin", "game"}});
  ASSERT_TRUE(ObtainFile("rom", display, P("g.zip"), local, kRomSkipList, 24));
  std::string other = CreateTempFile(".kmv", "mov");
  DeleteAllTempFiles();
  EXPECT_FALSE(fs::exists(local));
  EXPECT_FALSE(fs::exists(other));
  EXPECT_FALSE(fs::exists(TempRecordPath()));
  EXPECT_TRUE(TempFileList().empty());

  // A run that ended without cleaning up left its files and their record;
  // the next start finds the same folder and removes them.
  std::string left1 = CreateTempFile(".bin", "rom");
  std::string left2 = CreateTempFile(".bin", "bios");
  // Calling InitTempFolder again on the same base plays the part of a new start. The files carry
  // this process's own id and are purged all the same, although the process is alive.
  ASSERT_TRUE(InitTempFolder((dir / "tmp").string()));
  PurgeRecordedTempFiles();
  EXPECT_FALSE(fs::exists(left1));
  EXPECT_FALSE(fs::exists(left2));
  EXPECT_FALSE(fs::exists(TempRecordPath()));
}

TEST_F(TempFilesTest, PurgeDropsEntriesOfGoneFilesAndNeverDeletesOutsideTheFolder) {
  WriteFile(dir / "victim.txt", "VICTIM");
  std::string mine = CreateTempFile(".bin", "rom");
  IniFile ini;
  ini.Load(TempRecordPath());
  ini.SetString("Files", "File1", temp + "gone.bin");
  ini.SetString("Files", "File2", P("victim.txt"));
  // This path begins with the folder's name and yet leads out of it, so comparing the beginning of
  // the path is not enough to protect the victim.
  ini.SetString("Files", "File3", temp + "../victim.txt");
  ini.SetString("Files", "File4", temp + "KivoTempFileRecords");
  ASSERT_TRUE(ini.Save(TempRecordPath()));
  PurgeRecordedTempFiles();
  EXPECT_FALSE(fs::exists(mine));
  EXPECT_EQ(ReadFile(dir / "victim.txt"), "VICTIM");
  EXPECT_FALSE(fs::exists(TempRecordPath()));
}

TEST_F(TempFilesTest, ARecordWhoseOnlyFileIsGoneIsRemoved) {
  IniFile ini;
  ini.SetString("Files", "File0", temp + "rom1234.bin");
  ASSERT_TRUE(ini.Save(TempRecordPath()));
  PurgeRecordedTempFiles();
  EXPECT_FALSE(fs::exists(TempRecordPath()));
}

// Two Kivos at once: the second one's start-up purge leaves the files of the
// first, which is still running, and takes those of a program that ended.
TEST_F(TempFilesTest, ThePurgeLeavesTheFilesOfARunningProgram) {
  // A child that exits at once provides the id of a process known to have ended. _exit keeps the
  // child from running the exit handlers it inherited, and waitpid reaps it, since an unreaped
  // child still has an entry in the process table.
  const pid_t ended = fork();
  ASSERT_GE(ended, 0);
  if (ended == 0) _exit(0);
  int status = 0;
  ASSERT_EQ(waitpid(ended, &status, 0), ended);
  // The parent process serves as the other running program.
  const std::string running = temp + "rom_" + std::to_string(getppid()) + "_0001.bin";
  const std::string gone = temp + "rom_" + std::to_string(ended) + "_0002.bin";
  // A name without a process id cannot be tied to a running program, so it counts as left over.
  const std::string old = temp + "rom0003.bin";
  for (const std::string& f : {running, gone, old}) {
    std::ofstream(f) << "member";
    RecordTempFile(f);
  }
  PurgeRecordedTempFiles();
  EXPECT_TRUE(fs::exists(running));
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_FALSE(fs::exists(old));
  EXPECT_EQ(RecordedPaths(), (std::vector<std::string>{running}));
}

}  // namespace
