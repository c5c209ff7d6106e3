// Every game of the data folder: 1,000 frames of scripted input recorded
// from reset and from a state, then played back after a fresh start of the
// game, give the same frame buffer, sound and work RAM on every frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frontend/movie_dialogs.h"
#include "host/update.h"
#include "support/shell/movie_machine.h"
#include "rerecord/movie.h"
#include "rerecord/rerecord.h"
#include "support/case_name.h"
#include "support/data.h"

using namespace movie_test;

namespace {

void CheckGame(const std::filesystem::path& rom, bool fromState) {
  SCOPED_TRACE(rom.string() + (fromState ? " from a state" : " from reset"));
  ASSERT_EQ(Start(rom), 1);
  MovieDefaultReadOnly = 1;
  Take = 0;
  if (fromState)
    for (int i = 0; i < 150; ++i) Frame();
  const std::string path = (TempFolder() / "movies" / (rom.stem().string() + (fromState ? "-s" : "-r") + ".kmv")).string();
  ASSERT_TRUE(RecordNew(path, fromState));
  std::vector<uint64_t> recorded;
  for (int i = 0; i < 1000; ++i) recorded.push_back(Frame());
  Stop();
  ASSERT_EQ(std::filesystem::file_size(path), 64 + 3 * 1000u);
  // A fresh start of the game, with other input waiting, before playback.
  ASSERT_EQ(Start(rom), 1);
  Take = 3;
  for (int i = 0; i < 77; ++i) Frame();
  ASSERT_EQ(PlayMovieFile(path, true), "");
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(Frame(), recorded[static_cast<size_t>(i)]) << "frame " << i;
  EXPECT_EQ(TheMovie.Status(), kMovieFinished);
  TheMovie.Stop();
}

}  // namespace

namespace {

class EveryGameMovie : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(EveryGameMovie, PlaybackMatchesTheRecordingFrameByFrame) {
  if (GetParam().empty()) GTEST_SKIP() << "no ROMs in the data folder (KIVO_DATA)";
  CheckGame(GetParam(), false);
  CheckGame(GetParam(), true);
}

INSTANTIATE_TEST_SUITE_P(DataFolder, EveryGameMovie,
                         ::testing::ValuesIn(kivo_test::DataCases("roms", {".bin", ".md", ".gen"})),
                         kivo_test::CaseNameBy<std::filesystem::path>(kivo_test::DataCaseName));

}  // namespace
