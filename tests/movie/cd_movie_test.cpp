// Movies of a CD game: recorded from power-on and from a state on the
// running CD machine of support/shell/cd_machine.h, they play back with the
// same per-frame hashes (frame buffer, sound, work RAM, program RAM, word
// RAM); the header carries the tracks the drive used.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/controller.h"
#include "core/start.h"
#include "core/system.h"
#include "frontend/config_settings.h"
#include "frontend/movie_dialogs.h"
#include "host/update.h"
#include "host/shell_links.h"
#include "rerecord/files.h"
#include "rerecord/movie.h"
#include "rerecord/rerecord.h"
#include "segacd/cd_memory.h"
#include "segacd/cd_start.h"
#include "segacd/cdd.h"
#include "support/shell/cd_machine.h"
#include "support/shell/movie_machine.h"

using namespace movie_test;

namespace {

class CdMovie : public ::testing::Test {
 protected:
  void SetUp() override {
    InitOnce();
    ASSERT_EQ(cd_machine::Start(TempFolder()), 1) << CdStartError;
    Take = 0;
    TheMovie.SetTrackFlags(7);
    MovieDefaultReadOnly = 1;
    AutoBackupEnabled = 0;
    MovieAutoClose = 0;
    TakeBoxes();
  }
  void TearDown() override {
    TheMovie.StopAndForget();
    CloseRom();
  }
  std::string Path(const std::string& name) { return (TempFolder() / "movies" / name).string(); }
  // One CD frame: a playing movie sets the pads, else the script of the
  // current take does; a recording movie takes them.
  static uint64_t Frame() {
    if (TheMovie.Status() == kMoviePlaying)
      ShellLinks.MoviePlayFrame();
    else
      ScriptedInput(FrameCount);
    if (TheMovie.Status() == kMovieRecording) ShellLinks.MovieRecordFrame();
    ++FrameCount;
    ControllerPortBlock.LagFlag = 1;
    FrameRender();
    return cd_machine::FrameHash();
  }
  static std::vector<uint64_t> Frames(uint32_t n) {
    std::vector<uint64_t> h;
    for (uint32_t i = 0; i < n; ++i) h.push_back(Frame());
    return h;
  }
};

TEST_F(CdMovie, RecordedFromPowerOnItPlaysBackFrameForFrame) {
  for (uint32_t i = 0; i < 50; ++i) Frame();  // whatever ran before the movie
  BackupRam.Internal[0x10] = 0x77;          // and backup RAM that the start formats
  const std::string path = Path("cd_reset.kmv");
  ASSERT_TRUE(RecordNew(path, false));
  EXPECT_EQ(FrameCount, 0u);
  EXPECT_EQ(BackupRam.Internal[0x10], 0);
  const std::vector<uint64_t> recorded = Frames(200);
  EXPECT_TRUE(CddState.DriveFlags & kDrivePlayFlag);
  Stop();
  // The header names the tracks the drive has been on (track 1, the data).
  MovieRecord header;
  ASSERT_EQ(MovieReadHeader(header, path), 0);
  MovieApplyOptions(header);
  EXPECT_EQ(header.OptionFlags[0], 1);
  for (uint32_t i = 0; i < 70; ++i) Frame();  // the machine moves on
  Take = 1;  // other buttons now: only the movie counts
  ASSERT_EQ(PlayMovieFile(path, true), "");
  const std::vector<uint64_t> played = Frames(200);
  for (size_t i = 0; i < recorded.size(); ++i) ASSERT_EQ(played[i], recorded[i]) << "frame " << i;
}

TEST_F(CdMovie, RecordedFromAStateItPlaysBackFromThatState) {
  for (uint32_t i = 0; i < 90; ++i) Frame();
  const std::string path = Path("cd_state.kmv");
  ASSERT_TRUE(RecordNew(path, true));
  const std::vector<uint64_t> recorded = Frames(150);
  Stop();
  for (uint32_t i = 0; i < 40; ++i) Frame();
  Take = 1;
  ASSERT_EQ(PlayMovieFile(path, true), "");
  const std::vector<uint64_t> played = Frames(150);
  for (size_t i = 0; i < recorded.size(); ++i) ASSERT_EQ(played[i], recorded[i]) << "frame " << i;
}

TEST_F(CdMovie, RerecordingFromAnEarlierStateReplaysTheNewTake) {
  const std::string path = Path("cd_rerecord.kmv");
  ASSERT_TRUE(RecordNew(path, false));
  Frames(60);
  const std::string slot = (TempFolder() / "states" / "cd_take.ks1").string();
  ASSERT_EQ(StateSaveFile(slot), 1);
  Frames(60);
  // Back to frame 60 and another take from there.
  MovieDefaultReadOnly = 0;
  ASSERT_EQ(StateLoadFile(slot), 1);
  EXPECT_EQ(FrameCount, 60u);
  EXPECT_EQ(TheMovie.RerecordCount(), 1u);
  Take = 2;
  const std::vector<uint64_t> second = Frames(60);
  Stop();
  ASSERT_EQ(PlayMovieFile(path, true), "");
  Frames(60);
  const std::vector<uint64_t> played = Frames(60);
  for (size_t i = 0; i < second.size(); ++i) ASSERT_EQ(played[i], second[i]) << "frame " << 60 + i;
}

}  // namespace
