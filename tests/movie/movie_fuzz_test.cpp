// Mutated movie files: every one is probed, some are played a few frames;
// none crashes or reads outside a buffer, and a refused one is left exactly
// as it was.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "frontend/movie_dialogs.h"
#include "support/shell/movie_machine.h"
#include "rerecord/movie.h"
#include "rerecord/rerecord.h"

using namespace movie_test;

TEST(MovieFuzz, MutatedMoviesNeverCrashAndRefusedOnesStayUntouched) {
  ASSERT_EQ(Start(SomeRom()), 1);
  MovieDefaultReadOnly = 1;
  TheMovie.SetTrackFlags(7);
  const std::string path = (TempFolder() / "movies" / "seed.kmv").string();
  ASSERT_TRUE(RecordNew(path, false));
  for (int i = 0; i < 20; ++i) Frame();
  Stop();
  const std::vector<uint8_t> seed = ReadAll(path);
  std::mt19937 rng(99);
  const std::string mutated = (TempFolder() / "movies" / "mutated.kmv").string();
  for (int i = 0; i < 2000; ++i) {
    std::vector<uint8_t> bytes = seed;
    const int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits; ++e) {
      switch (rng() % 4) {
        case 0:
          bytes[rng() % bytes.size()] = static_cast<uint8_t>(rng());
          break;
        case 1:
          bytes.resize(rng() % (bytes.size() + 1));
          break;
        case 2:
          bytes.insert(bytes.begin() + static_cast<long>(rng() % (bytes.size() + 1)), static_cast<uint8_t>(rng()));
          break;
        default:
          if (bytes.size() > 16) bytes[rng() % 16] ^= static_cast<uint8_t>(1u << (rng() % 8));
      }
      if (bytes.empty()) break;
    }
    WriteAll(mutated, bytes);
    // Every input is probed; one in five is also played a few frames.
    if (i % 5 != 0) {
      MovieRecord probe;
      MovieInit(probe);
      std::string p = mutated;
      const int status = TheMovie.ProbeForDialog(p);
      ASSERT_GE(status, -4);
      ASSERT_EQ(ReadAll(mutated), bytes);
      continue;
    }
    const std::string why = PlayMovieFile(mutated, true);
    if (!why.empty()) {
      ASSERT_EQ(ReadAll(mutated), bytes) << "a refused movie was changed";
      continue;
    }
    for (int f = 0; f < 3; ++f) Frame();
    TheMovie.Stop();
  }
  TakeBoxes();
}
