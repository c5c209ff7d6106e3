// Movie files grown by coverage (guided in the clang sanitizer build):
// every one is probed as the play dialog probes it, and played a few
// frames when it is taken; a refused one says why and is left exactly as
// it was on disk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/movie_dialogs.h"
#include "rerecord/movie.h"
#include "rerecord/rerecord.h"
#include "support/guided_fuzz.h"
#include "support/shell/movie_machine.h"

namespace {

std::string gMovie;
int gInputs = 0;

std::string PlayOneMovie(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  movie_test::WriteAll(gMovie, bytes);
  std::string p = gMovie;
  if (TheMovie.ProbeForDialog(p) < -4) return "the probe gave an unknown status";
  if (movie_test::ReadAll(gMovie) != bytes) return "the probe changed the file";
  // One input in four is played as well.
  if (++gInputs % 4 != 0) return "";
  const std::string why = PlayMovieFile(gMovie, true);
  if (!why.empty()) return movie_test::ReadAll(gMovie) == bytes ? "" : "a refused movie was changed";
  for (int f = 0; f < 3; ++f) movie_test::Frame();
  TheMovie.Stop();
  return "";
}

TEST(MovieFuzz, GuidedMoviesPlayOrAreRefusedUntouched) {
  ASSERT_EQ(movie_test::Start(movie_test::SomeRom()), 1);
  MovieDefaultReadOnly = 1;
  TheMovie.SetTrackFlags(7);
  const std::string seedPath = (movie_test::TempFolder() / "movies" / "guided-seed.kmv").string();
  ASSERT_TRUE(movie_test::RecordNew(seedPath, false));
  for (int i = 0; i < 10; ++i) movie_test::Frame();
  movie_test::Stop();
  const std::vector<uint8_t> seed = movie_test::ReadAll(seedPath);
  gMovie = (movie_test::TempFolder() / "movies" / "guided.kmv").string();
  EXPECT_EQ(kivo_test::GuidedFuzz({std::string(seed.begin(), seed.end())}, kivo_test::FuzzIsGuided() ? 2000 : 300,
                                  seed.size() + 512, PlayOneMovie),
            "");
  movie_test::TakeBoxes();
}

}  // namespace
