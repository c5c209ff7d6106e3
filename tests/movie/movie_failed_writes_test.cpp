// Movie files on a disk that fills up or cannot be written: a recording
// whose frame, trailer or copy cannot be written stops and says which file
// and why, and the file on disk stays a movie whose every frame was written
// whole. A small file system of the test's own is filled for real where the
// test may mount one; errors are injected through the movie's file in any
// case.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/config_settings.h"
#include "frontend/movie_dialogs.h"
#include "host/file_write.h"
#include "host/osd.h"
#include "rerecord/files.h"
#include "rerecord/movie.h"
#include "rerecord/rerecord.h"
#include "support/private_mount.h"
#include "support/shell/movie_machine.h"

using namespace movie_test;
namespace fs = std::filesystem;

namespace {

constexpr size_t kMountBytes = 256 * 1024;

class MovieFailedWrites : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(StartForMovies(SomeRom()), 1);
    folder_ = TempFolder() / ("failed-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    MovieWriteFault = nullptr;
    FileWriteFault = nullptr;
    TheMovie.StopAndForget();
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  // The frames of a recording of take 0 from reset, made where the disk
  // has room.
  std::vector<uint8_t> ReferenceFrames(uint32_t frames) {
    const std::string path = (folder_ / "reference.kmv").string();
    EXPECT_TRUE(RecordNew(path, false));
    for (uint32_t i = 0; i < frames; ++i) Frame();
    Stop();
    const std::vector<uint8_t> bytes = ReadAll(path);
    return bytes.size() > 64 ? std::vector<uint8_t>(bytes.begin() + 64, bytes.end()) : std::vector<uint8_t>{};
  }

  fs::path folder_;
};

// Empty when the recording has stopped with the box and the message naming
// path and reason (a state's load shows its own message after it); else
// what is wrong.
std::string StoppedSaying(const std::string& path, const std::string& reason, bool message = true) {
  std::string faults;
  if (TheMovie.FileOpen() || TheMovie.Status() != kMovieNone) faults += "the movie goes on; ";
  const std::string text = "Movie recording stopped: cannot write " + path + ": " + reason;
  bool boxed = false;
  std::string boxes;
  for (const std::string& b : TakeBoxes()) {
    boxed |= b == "Error: " + text;
    boxes += " \"" + b + "\"";
  }
  if (!boxed) faults += "no box \"" + text + "\" among" + boxes + "; ";
  if (message && OsdCurrentMessage() != text) faults += "the message is \"" + OsdCurrentMessage() + "\"; ";
  return faults;
}

// Empty when path holds a movie whose header reads and whose frames are
// whole, the first frames of expected (at least one, fewer than all unless
// all is set) and rerecords as counted; else what is wrong.
std::string WholeMovie(const std::string& path, const std::vector<uint8_t>& expected, uint32_t rerecords,
                       bool all = false) {
  const std::vector<uint8_t> bytes = ReadAll(path);
  MovieRecord m;
  MovieInit(m);
  const int header = MovieParseHeader(m, bytes.data(), bytes.size());
  if (header != 0) return "the file does not read as a movie (" + std::to_string(header) + ")";
  if (m.CutShort) return "the file ends inside a frame";
  const size_t frames = (bytes.size() - 64) / 3;
  if (m.Length != frames) return "the header's movie has " + std::to_string(m.Length) + " frames";
  if (frames == 0 || 3 * frames > expected.size()) return std::to_string(frames) + " frames on disk";
  if (!all && 3 * frames == expected.size()) return "every frame was written";
  if (all && 3 * frames != expected.size()) return "only " + std::to_string(frames) + " frames on disk";
  if (!std::equal(bytes.begin() + 64, bytes.end(), expected.begin())) return "the frames differ from the recording";
  if (m.Rerecords != rerecords) return std::to_string(m.Rerecords) + " rerecords";
  return "";
}

}  // namespace

// 3000 frames recorded onto a disk with two pages free: the frames that fit
// stay, the frame cut in half by the full disk goes, and the recording
// stops there.
TEST_F(MovieFailedWrites, ARecordingThatFillsTheDiskStopsAndKeepsTheFramesWrittenWhole) {
  const std::vector<uint8_t> reference = ReferenceFrames(3000);
  ASSERT_EQ(reference.size(), 3 * 3000u);
  const fs::path mnt = folder_ / "mnt";
  const std::string path = (mnt / "full.kmv").string();
  const std::string result = kivo_test::RunInPrivateMount(mnt, kMountBytes, [&]() -> std::string {
    kivo_test::FillUp(mnt, 8192);
    if (!RecordNew(path, false)) return "the recording did not start";
    uint32_t stoppedAt = 0;
    for (uint32_t i = 0; i < 3000 && TheMovie.FileOpen(); ++i, stoppedAt = i) Frame();
    std::string faults = StoppedSaying(path, "no space left on device");
    if (stoppedAt >= 3000) faults += "the recording never stopped; ";
    faults += WholeMovie(path, reference, 0);
    return faults.empty() ? "ok" : faults;
  });
  if (kivo_test::IsSkip(result)) GTEST_SKIP() << "no private mount here (" << result << ")";
  EXPECT_EQ(result, "ok");
}

// The copy that cuts the movie at a rerecord needs room for a whole new
// file: on a full disk the recording stops and the movie stays as it was,
// with the rerecord counted in its header.
TEST_F(MovieFailedWrites, ARerecordWhoseCutCannotBeWrittenStopsAndKeepsTheMovie) {
  const std::vector<uint8_t> reference = ReferenceFrames(300);
  const fs::path mnt = folder_ / "mnt";
  const std::string path = (mnt / "cut.kmv").string();
  const std::string state = (folder_ / "at100.ks0").string();
  const std::string result = kivo_test::RunInPrivateMount(mnt, kMountBytes, [&]() -> std::string {
    if (!RecordNew(path, false)) return "the recording did not start";
    for (uint32_t i = 0; i < 300; ++i) {
      if (i == 100 && StateSaveFile(state) != 1) return "no state saved";
      Frame();
    }
    kivo_test::FillUp(mnt);
    TakeBoxes();
    StateLoadFile(state);
    std::string faults = StoppedSaying(path, "no space left on device", false);
    faults += WholeMovie(path, reference, 1, true);
    return faults.empty() ? "ok" : faults;
  });
  if (kivo_test::IsSkip(result)) GTEST_SKIP() << "no private mount here (" << result << ")";
  EXPECT_EQ(result, "ok");
}

// Errors injected into the writes of the open movie: a frame, the state's
// input trailer written at a rerecord, the header written by the cut.
TEST_F(MovieFailedWrites, EachFailedWriteOfTheOpenMovieStopsItWithItsReason) {
  const std::vector<uint8_t> reference = ReferenceFrames(300);
  const std::string state = (folder_ / "at200.ks0").string();
  struct Case {
    const char* what;
    int error;
    bool atLoad;    // the write fails while the state loads, else at a frame
    uint32_t kept;  // frames left in the file
  } cases[] = {
      {"a frame", EIO, false, 250},
      {"a frame on a full disk", ENOSPC, false, 250},
      // The header's rerecord is not written either.
      {"the header written by the cut at a rerecord", EIO, true, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = (folder_ / "injected.kmv").string();
    ASSERT_TRUE(RecordNew(path, false));
    for (uint32_t i = 0; i < 300; ++i) {
      if (i == 200) {
        ASSERT_EQ(StateSaveFile(state), 1);
      }
      if (i == 250 && !c.atLoad) {
        static int error;
        error = c.error;
        MovieWriteFault = [] { return error; };
      }
      Frame();
      if (!TheMovie.FileOpen()) break;
    }
    if (c.atLoad) {
      static int error;
      error = c.error;
      MovieWriteFault = [] { return error; };
      TakeBoxes();
      StateLoadFile(state);
    }
    MovieWriteFault = nullptr;
    std::string reason = std::strerror(c.error);
    reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    EXPECT_EQ(StoppedSaying(path, reason, !c.atLoad), "");
    const std::vector<uint8_t> expected(reference.begin(), reference.begin() + 3 * c.kept);
    EXPECT_EQ(WholeMovie(path, expected, 0, true), "");
  }
}

// The copies of a whole movie: the backup made when recording takes over
// from playback, and the splice's backup. Neither is skipped in silence.
TEST_F(MovieFailedWrites, ABackupThatCannotBeWrittenStopsTheMovieAndASpliceDoesNotStart) {
  const std::string path = (folder_ / "backed.kmv").string();
  const std::vector<uint8_t> reference = ReferenceFrames(100);
  ASSERT_TRUE(RecordNew(path, false));
  for (uint32_t i = 0; i < 100; ++i) Frame();
  Stop();
  FileWriteFault = [](const char* step) { return std::strcmp(step, "write") == 0 ? ENOSPC : 0; };
  // The splice keeps nothing of its own and leaves the movie playing.
  ASSERT_EQ(PlayMovieFile(path, true), "");
  TheMovie.SetReadOnlyMode(0);
  for (int i = 0; i < 40; ++i) Frame();
  TakeBoxes();
  EXPECT_FALSE(TheMovie.SpliceStart(40));
  const std::vector<std::string> boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Operation canceled: Splice not started: cannot write " + MovieBackupName(path, "spl") +
                          ": no space left on device");
  EXPECT_EQ(TheMovie.Splice().Frame, 0);
  for (const auto& e : fs::directory_iterator(TempFolder()))
    EXPECT_NE(e.path().filename().string().rfind("KMtmp", 0), 0u) << e.path();
  EXPECT_EQ(TheMovie.Status(), kMoviePlaying);
  // Resuming with "AutoBackupEnabled" needs the backup first.
  AutoBackupEnabled = 1;
  EXPECT_EQ(TheMovie.ResumeRecording(), MovieResume::kStopped);
  FileWriteFault = nullptr;
  EXPECT_EQ(StoppedSaying(MovieBackupName(path), "no space left on device"), "");
  EXPECT_FALSE(fs::exists(MovieBackupName(path)));
  EXPECT_EQ(WholeMovie(path, reference, 0, true), "");
}

// Record New Movie over a movie that has a backup already, on a read-only
// and on a full file system: the start fails with the box that names the
// folder, and the old movie and its backup keep their names and bytes.
TEST_F(MovieFailedWrites, ARecordingThatCannotStartKeepsTheOldMovieUnderItsName) {
  const fs::path mnt = folder_ / "mnt";
  const std::string path = (mnt / "old.kmv").string(), backup = (mnt / "old.bak.kmv").string();
  const std::string result = kivo_test::RunInPrivateMount(mnt, kMountBytes, [&]() -> std::string {
    std::vector<uint8_t> old(64 + 3 * 50, 0x5A), older(64 + 3 * 20, 0x33);
    std::memcpy(old.data(), "Kivo Movie TESTA", 16);
    std::memcpy(older.data(), "Kivo Movie TESTA", 16);
    WriteAll(path, old);
    WriteAll(backup, older);
    std::string out;
    auto check = [&](const char* what, bool withBackup) {
      TakeBoxes();
      const bool started = RecordNew(path, false);
      const std::vector<std::string> boxes = TakeBoxes();
      std::string faults;
      if (started || TheMovie.FileOpen()) faults += "the recording started; ";
      if (boxes != std::vector<std::string>{"Error: Invalid path: " + mnt.string() + "/"}) {
        faults += "the boxes were";
        for (const std::string& b : boxes) faults += " \"" + b + "\"";
        faults += "; ";
      }
      if (ReadAll(path) != old) faults += "the old movie is not under its name; ";
      if (withBackup ? ReadAll(backup) != older : fs::exists(backup)) faults += "the backups changed; ";
      for (const auto& e : fs::directory_iterator(mnt)) {
        const std::string leaf = e.path().filename().string();
        if (leaf != "old.kmv" && leaf != "old.bak.kmv" && leaf != "fill") faults += "a file " + leaf + " stayed; ";
      }
      if (!faults.empty()) out += std::string(what) + ": " + faults + "\n";
    };
    if (!kivo_test::RemountReadOnly(mnt)) return std::string("cannot remount read-only: ") + std::strerror(errno);
    check("read-only", true);
    if (!kivo_test::RemountWritable(mnt, kMountBytes))
      return std::string("cannot remount writable: ") + std::strerror(errno);
    kivo_test::FillUp(mnt);
    check("full", true);
    // Without an older backup, whose room the new one could take.
    fs::remove(backup);
    kivo_test::FillUp(mnt);
    check("full, no backup yet", false);
    return out.empty() ? "ok" : out;
  });
  if (kivo_test::IsSkip(result)) GTEST_SKIP() << "no private mount here (" << result << ")";
  EXPECT_EQ(result, "ok");
}

// A splice backup put back on a read-only and on a full file system: the
// movie and its backup stay as they were, with no file of the restore left
// beside them, and the reason names the movie.
TEST_F(MovieFailedWrites, ASpliceBackupThatCannotBePutBackKeepsTheMovieAndTheBackup) {
  const fs::path mnt = folder_ / "mnt";
  const std::string movie = (mnt / "run.kmv").string(), backup = (mnt / "run.spl.kmv").string();
  const std::string result = kivo_test::RunInPrivateMount(mnt, kMountBytes, [&]() -> std::string {
    std::vector<uint8_t> spliced(64 + 3 * 30, 0x11), original(64 + 3 * 40, 0x22);
    std::memcpy(spliced.data(), "Kivo Movie TESTA", 16);
    std::memcpy(original.data(), "Kivo Movie TESTA", 16);
    WriteAll(movie, spliced);
    WriteAll(backup, original);
    std::string out;
    auto check = [&](const char* what, const std::string& reason) {
      std::string why, faults;
      if (MovieRestoreSpliceBackup(movie, &why)) faults += "restored; ";
      if (why.rfind("cannot write " + movie + ": ", 0) != 0 || why.find(reason) == std::string::npos)
        faults += "the reason is \"" + why + "\"; ";
      if (ReadAll(movie) != spliced) faults += "the movie changed; ";
      if (ReadAll(backup) != original) faults += "the backup changed; ";
      for (const auto& e : fs::directory_iterator(mnt)) {
        const std::string leaf = e.path().filename().string();
        if (leaf != "run.kmv" && leaf != "run.spl.kmv" && leaf != "fill") faults += "a file " + leaf + " stayed; ";
      }
      if (!faults.empty()) out += std::string(what) + ": " + faults + "\n";
    };
    if (!kivo_test::RemountReadOnly(mnt)) return std::string("cannot remount read-only: ") + std::strerror(errno);
    check("read-only", "read-only file system");
    if (!kivo_test::RemountWritable(mnt, kMountBytes))
      return std::string("cannot remount writable: ") + std::strerror(errno);
    kivo_test::FillUp(mnt);
    check("full", "no space left on device");
    return out.empty() ? "ok" : out;
  });
  if (kivo_test::IsSkip(result)) GTEST_SKIP() << "no private mount here (" << result << ")";
  EXPECT_EQ(result, "ok");
}
