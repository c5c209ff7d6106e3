// Saves that cannot be written: on a read-only folder and on a full disk
// (a small file system of the test's own where the test may mount one, and
// errors injected through the file layer in any case) every writer says so, naming the file and the reason, and the
// old file stays as it was. Left-over temporary files of interrupted writes
// go at the next write of their file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/rom.h"
#include "host/file_write.h"
#include "host/osd.h"
#include "rerecord/files.h"
#include "rerecord/rerecord.h"
#include "support/private_mount.h"
#include "support/shell/state_machine.h"
#include "tools/patch_codes.h"
#include "tools/tools.h"

using namespace state_test;
namespace fs = std::filesystem;

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The temporary files beside path (any name that starts with its name and
// ".tmp").
std::vector<std::string> TempsOf(const std::string& path) {
  std::vector<std::string> out;
  const std::string prefix = fs::path(path).filename().string() + ".tmp";
  for (const auto& e : fs::directory_iterator(fs::path(path).parent_path()))
    if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path().filename().string());
  return out;
}

// The four writers of the game's files, each with its file.
struct Writer {
  const char* what;
  std::function<std::string()> file;
  std::function<void()> save;
};

class FailedWrites : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Start(SomeRom()), 1);
    for (uint32_t n = 0; n < 5; ++n) RunFrame(n);
    saved_ = {SavePath, SramPath, BramPath, PatchPath};
    folder_ = TempFolder() / ("failed-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    SetFolder(folder_);
    std::memset(Sram, 0, kSramSize);
    Sram[0x10] = 0x5A;
    PatchCodes[0].Code = "FF0000:0001";
    PatchCodes[0].Comment = "test";
  }
  void TearDown() override {
    FileWriteFault = nullptr;
    SavePath = saved_[0], SramPath = saved_[1], BramPath = saved_[2], PatchPath = saved_[3];
    PatchCodes[0] = PatchCode{};
    std::memset(Sram, 0, kSramSize);
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  static void SetFolder(const fs::path& f) {
    SavePath = SramPath = BramPath = PatchPath = f.string() + "/";
  }
  static std::vector<Writer> Writers() {
    return {
        {"state", [] { StateSlot = 2; return StateFileName(); }, [] { StateSaveFile(StateFileName()); }},
        {"SRAM", [] { return SramFileName(); }, [] { SramSaveFile(); }},
        {"BRAM", [] { return BramFileName(); }, [] { BramSaveFile(); }},
        {"patch codes", [] { return PatchFileName(); }, [] { PatchSaveFile(); }},
    };
  }
  // The old files, each with its own content.
  static void WriteOldFiles() {
    for (const Writer& w : Writers()) WriteAll(w.file(), std::string("old ") + w.what);
  }
  // Empty when every writer failed with a message naming its file and
  // reason and left its old file and no temporary file; else what went wrong.
  static std::string SaveAllAndCheck(const std::string& reason) {
    std::string faults;
    for (const Writer& w : Writers()) {
      const std::string file = w.file();
      OsdMessage = OsdMessageRecord{};
      w.save();
      const std::string message = OsdCurrentMessage();
      if (message.find(file) == std::string::npos || message.find(reason) == std::string::npos)
        faults += std::string(w.what) + ": the message \"" + message + "\" names not the file and \"" + reason + "\"\n";
      if (ReadAll(file) != std::string("old ") + w.what) faults += std::string(w.what) + ": the old file changed\n";
      if (!TempsOf(file).empty()) faults += std::string(w.what) + ": a temporary file stayed: " + TempsOf(file)[0] + "\n";
    }
    return faults;
  }
  std::vector<std::string> saved_;
  fs::path folder_;
};

TEST_F(FailedWrites, InjectedErrorsAreNamedAndKeepTheOldFiles) {
  struct Case {
    const char* step;
    int error;
  } cases[] = {{"open", EROFS}, {"open", EACCES}, {"write", ENOSPC}, {"write", EIO}, {"sync", EIO}, {"rename", EROFS}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.step) + " " + std::strerror(c.error));
    WriteOldFiles();
    static const Case* now;
    now = &c;
    FileWriteFault = [](const char* step) { return std::strcmp(step, now->step) == 0 ? now->error : 0; };
    std::string reason = std::strerror(c.error);
    reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    EXPECT_EQ(SaveAllAndCheck(reason), "");
    FileWriteFault = nullptr;
  }
  // Without the fault each writer replaces its file.
  for (const Writer& w : Writers()) {
    w.save();
    EXPECT_NE(ReadAll(w.file()), std::string("old ") + w.what) << w.what;
  }
  EXPECT_EQ(StateSaveFile(StateFileName()), 1);
}

// The rename that puts a file in place is an entry of its folder: the
// folder is synced after it, so that the new name outlasts a power cut. A
// folder that cannot be synced fails the write with its reason; the file
// then holds the new bytes.
TEST_F(FailedWrites, TheFolderIsSyncedAfterTheRenameAndAFailedSyncIsNamed) {
  static std::vector<std::string> steps;
  steps.clear();
  FileWriteFault = [](const char* step) {
    steps.push_back(step);
    return 0;
  };
  const std::string file = (folder_ / "synced.bin").string();
  ASSERT_TRUE(WriteFileAtomically(file, "new", 3));
  EXPECT_EQ(steps, (std::vector<std::string>{"open", "write", "sync", "rename", "sync folder"}));
  FileWriteFault = [](const char* step) { return std::strcmp(step, "sync folder") == 0 ? EIO : 0; };
  std::string why;
  EXPECT_FALSE(WriteFileAtomically(file, "newer", 5, &why));
  EXPECT_EQ(why, "cannot sync the folder: input/output error");
  EXPECT_EQ(ReadAll(file), "newer");
  EXPECT_TRUE(TempsOf(file).empty());
  FileWriteFault = nullptr;
}

// A real small file system of the test's own: read-only, then full.
TEST_F(FailedWrites, AReadOnlyAndAFullFileSystemAreNamedAndKeepTheOldFiles) {
  const fs::path mnt = folder_ / "mnt";
  const std::string result = kivo_test::RunInPrivateMount(mnt, 512 * 1024, [&]() -> std::string {
    SetFolder(mnt);
    WriteOldFiles();
    std::string out;
    if (!kivo_test::RemountReadOnly(mnt)) return std::string("cannot remount read-only: ") + std::strerror(errno);
    const std::string readOnly = SaveAllAndCheck("read-only file system");
    if (!readOnly.empty()) out += "read-only:\n" + readOnly;
    if (!kivo_test::RemountWritable(mnt, 512 * 1024)) return std::string("cannot remount writable: ") + std::strerror(errno);
    kivo_test::FillUp(mnt);
    const std::string full = SaveAllAndCheck("no space left on device");
    if (!full.empty()) out += "full:\n" + full;
    return out.empty() ? "ok" : out;
  });
  if (kivo_test::IsSkip(result)) GTEST_SKIP() << "no private mount here (" << result << "); the injected errors cover it";
  EXPECT_EQ(result, "ok");
}

TEST_F(FailedWrites, StaleTemporaryFilesGoAtTheNextWriteOfTheirFile) {
  StateSlot = 2;
  const std::string file = StateFileName();
  WriteAll(file, "old state");
  // A process that has ended.
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  ::waitpid(gone, nullptr, 0);
  const std::string own = std::to_string(::getpid()), dead = std::to_string(gone);
  const std::string leaf = fs::path(file).filename().string();
  struct Case {
    std::string name;
    bool old;  // modified long ago
    bool stays;
  } cases[] = {
      {leaf + ".tmp" + dead + "-a1B2c3", false, false},  // of an ended process
      {leaf + ".tmp" + own + "-Zz9y8x", false, false},   // this process's, whose write has ended
      {leaf + ".tmp" + dead, false, false},              // the older form with the number alone
      {leaf + ".tmp-Q1w2E3", true, false},               // the form without a number, old
      {leaf + ".tmp-R4t5Y6", false, true},               // the same, just made: it may be another's write
      {leaf + ".tmp1-abcdef", false, true},              // a running process's (the first one)
      {leaf + ".tmpnotes", false, true},                 // not one of the forms
      {leaf + ".tmp" + dead + "-toolong", false, true},
      {"other.ks2.tmp" + dead + "-a1B2c3", false, true},  // another file's
  };
  for (const Case& c : cases) {
    const std::string path = (fs::path(file).parent_path() / c.name).string();
    WriteAll(path, "partial");
    if (c.old) {
      const utimbuf times{std::time(nullptr) - 3600, std::time(nullptr) - 3600};
      ::utime(path.c_str(), &times);
    }
  }
  ASSERT_EQ(StateSaveFile(file), 1);
  for (const Case& c : cases)
    EXPECT_EQ(fs::exists(fs::path(file).parent_path() / c.name), c.stays) << c.name;
  EXPECT_NE(ReadAll(file), "old state");
  // A failed write leaves nothing of its own, and removes the stale ones too.
  WriteAll((fs::path(file).parent_path() / (leaf + ".tmp" + dead + "-a1B2c3")).string(), "partial");
  FileWriteFault = [](const char* step) { return std::strcmp(step, "write") == 0 ? ENOSPC : 0; };
  EXPECT_EQ(StateSaveFile(file), 0);
  FileWriteFault = nullptr;
  EXPECT_FALSE(fs::exists(fs::path(file).parent_path() / (leaf + ".tmp" + dead + "-a1B2c3")));
  EXPECT_EQ(TempsOf(file).size(), 4u);  // the four that stay above
}

}  // namespace
