// A movie inside an archive is bounded by the movie reader's largest file,
// not by a game's: a recording of 10 MB (far over a cartridge's 8 MB) comes
// out of its zip and plays, frame for frame as the recording ran; one over
// the movie reader's largest file is refused with that limit.
#include <gtest/gtest.h>

#include "archive_maker.h"
#include "frontend/movie_dialogs.h"
#include "host/archive.h"
#include "host/temp_files.h"
#include "rerecord/movie.h"
#include "rerecord/movie_file.h"
#include "rerecord/rerecord.h"
#include "support/shell/movie_machine.h"

namespace {

using namespace movie_test;

TEST(ArchivedMovie, ATenMegabyteMovieInAZipPlays) {
  ASSERT_EQ(StartForMovies(SomeRom()), 1);
  MovieDefaultReadOnly = 1;
  const fs::path folder = movie_test::TempFolder() / "archived";
  fs::create_directories(folder / "tmp");
  ASSERT_TRUE(InitTempFolder((folder / "tmp").string()));
  const std::string path = (folder / "run.kmv").string();
  std::vector<uint64_t> recorded;
  ASSERT_TRUE(RecordNew(path, false));
  for (int i = 0; i < 120; ++i) recorded.push_back(Frame());
  Stop();
  // The recording, then released buttons up to 10 MB of frames.
  std::vector<uint8_t> bytes = ReadAll(path);
  const size_t frames = ((10u << 20) - 64) / 3;
  bytes.resize(64 + 3 * frames, 0xFF);
  MakeArchive(folder / "run.zip", "zip", {{"run.kmv", std::string(bytes.begin(), bytes.end())}});
  ASSERT_GT(bytes.size(), size_t{8} << 20);
  Take = 1;  // the script would press other buttons: only the movie counts
  ASSERT_EQ(PlayMovieFile((folder / "run.zip").string(), true), "");
  EXPECT_EQ(TheMovie.Status(), kMoviePlaying);
  EXPECT_EQ(TheMovie.Length(), frames);
  for (size_t i = 0; i < recorded.size(); ++i) ASSERT_EQ(Frame(), recorded[i]) << "frame " << i;
  TheMovie.StopAndForget();
  // One byte over the largest movie file is refused, and says so.
  bytes.resize(kMovieMaxFileBytes + 1, 0xFF);
  MakeArchive(folder / "long.zip", "zip", {{"long.kmv", std::string(bytes.begin(), bytes.end())}});
  EXPECT_EQ(PlayMovieFile((folder / "long.zip").string(), true),
            "ERROR: File \"" + (folder / "long.zip").string() + "\" failed to load because: the archive member "
            "\"long.kmv\" holds " + std::to_string(bytes.size()) + " bytes, more than the 48.0 MB a movie may have.");
  EXPECT_EQ(TheMovie.Status(), kMovieNone);
  DeleteAllTempFiles();
  Take = 0;
}

}  // namespace
