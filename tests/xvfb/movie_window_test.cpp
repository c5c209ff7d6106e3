// A movie made and replayed in the real program: Record New Movie (its
// dialog answered with a file name and OK) on a homebrew game, pad keys
// pressed as the keyboard sends them, a state saved and loaded back while
// recording (a rerecord: the movie is cut at the state's frame and goes on
// with new input), Stop Movie; then the movie played from the command line
// ("-play") and through the Play Movie dialog in fresh runs. Every frame of
// a playback has the machine of the same frame of the recording's final
// take, and playing never changes the movie file.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "program_run.h"
#include "support/data.h"

namespace fs = std::filesystem;

namespace {

struct Trace {
  std::map<unsigned, std::string> first;  // the first hash seen for each frame
  std::map<unsigned, std::string> last;   // the last
  std::vector<unsigned> order;           // the frames in the order seen
  std::vector<std::string> messages;
};

Trace ReadTrace(const std::string& path) {
  const HashTrace h = ReadHashTrace(path);
  Trace t;
  for (const auto& [frame, hash] : h.frames) {
    t.first.emplace(frame, hash);
    t.last[frame] = hash;
    t.order.push_back(frame);
  }
  t.messages = h.messages;
  return t;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t Le32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}

// True when a message starts with the text.
bool Has(const std::vector<std::string>& list, const std::string& start) {
  for (const std::string& s : list)
    if (s.rfind(start, 0) == 0) return true;
  return false;
}

TEST(MovieWindow, RecordRerecordAndPlayBackFrameForFrame) {
  const std::string why = WhyProgramCannotRun();
  if (!why.empty()) GTEST_SKIP() << why;
  // The data folder's first game: its frames' machine holds what it read
  // from the pads, so the takes' input shows in the frames' hashes.
  const auto roms = kivo_test::DataFiles("roms", {".bin", ".md", ".gen", ".smd"});
  if (roms.empty()) GTEST_SKIP() << "no ROM in " << kivo_test::DataDir() / "roms" << " (set KIVO_DATA)";
  const fs::path rom = fs::absolute(roms.front());
  const std::string movie = TempPath("take.kmv");
  const std::string states = (fs::path(TempPath("movie-states")) / "").string();
  fs::create_directories(KIVO_SHOTS_DIR);
  const std::string dialogShot = (fs::path(KIVO_SHOTS_DIR) / "record_movie.png").string();
  fs::remove(dialogShot);

  // Frames counted from the movie's start (the recording restarts the game
  // at frame 0). The state is saved at 100 and loaded at 160: frames
  // 100-160 of the first take (with Start pressed at 110) are replaced by a
  // second take (Left held from 170).
  const std::string script =
      "10 command 40500\n"
      "20 key-down Right\n"
      "60 key-up Right\n"
      "30 key-down Return\n"
      "34 key-up Return\n"
      "80 key-down A\n"
      "90 key-up A\n"
      "100 command 40007\n"
      "110 key-down Return\n"
      "114 key-up Return\n"
      "160 command 40006\n"
      "170 key-down Left\n"
      "200 key-up Left\n"
      "210 key-down Return\n"
      "214 key-up Return\n"
      "250 command 40502\n";
  const std::string scriptFile = TempPath("movie.script");
  std::ofstream(scriptFile) << script;
  const std::string recordTrace = TempPath("record.trace");
  const ProgramRun rec = RunProgram({"--test-no-sound", "--test-frames", "260", "--test-save-path", states,
                                     "--test-script", scriptFile, "--test-hash-trace", recordTrace, "-rom",
                                     rom.string()},
                                    {"KIVO_TEST_DIALOG_ACCEPT=" + movie, "KIVO_TEST_DIALOG_CAPTURE=" + dialogShot,
                                     "KIVO_TEST_BOX_ANSWER=no"});
  ASSERT_EQ(rec.exitCode, 0) << rec.output;
  const Trace recorded = ReadTrace(recordTrace);
  for (const char* m : {"Recording from start", "STATE 0 SAVED", "STATE 0 LOADED", "Recording/Playing stop"})
    EXPECT_TRUE(Has(recorded.messages, m)) << m;
  Image dialog;
  EXPECT_TRUE(dialog.Load(dialogShot)) << "the Record New Movie dialog did not show";

  // The file: the header, one rerecord, and the frames up to the stop.
  const std::string file = ReadFile(movie);
  ASSERT_GE(file.size(), 64u) << movie;
  EXPECT_EQ(file.substr(0, 16), "Kivo Movie TESTA");
  EXPECT_EQ(Le32(file, 16), 1u) << "the rerecord count";
  EXPECT_EQ(file.substr(24, 8), "test run");
  ASSERT_EQ((file.size() - 64) % 3, 0u);
  const size_t length = (file.size() - 64) / 3;
  EXPECT_GE(length, 245u);
  EXPECT_LE(length, 255u);
  // The recording went back to the state's frame once.
  int wentBack = 0;
  for (size_t i = 1; i < recorded.order.size(); ++i)
    if (recorded.order[i] < recorded.order[i - 1] && recorded.order[i] > 50) ++wentBack;
  EXPECT_EQ(wentBack, 1);
  // The load went back to the saved machine, and the takes' input reached
  // the game: the first take's frames after its Start press differ from the
  // second take's.
  ASSERT_TRUE(recorded.first.count(100) && recorded.first.count(150));
  EXPECT_EQ(recorded.first.at(100), recorded.last.at(100));
  int differ = 0;
  for (unsigned f = 112; f <= 158; ++f) differ += recorded.first.at(f) != recorded.last.at(f);
  EXPECT_GT(differ, 0);

  struct Playback {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
  };
  const std::string frameShot = (fs::path(KIVO_SHOTS_DIR) / "movie_playback.png").string();
  const std::vector<Playback> playbacks = {
      {"command line", {"-play", movie}, {}},
      {"Play Movie dialog", {"--test-command", "40501"}, {"KIVO_TEST_DIALOG_ACCEPT=" + movie}},
  };
  for (const Playback& p : playbacks) {
    SCOPED_TRACE(p.name);
    const std::string playTrace = TempPath("play.trace");
    std::vector<std::string> args = {"--test-no-sound", "--test-frames", std::to_string(length - 2),
                                     "--test-save-path", states, "--test-hash-trace", playTrace,
                                     "--test-shot", "200", frameShot, "-rom", rom.string()};
    args.insert(args.end(), p.args.begin(), p.args.end());
    std::vector<std::string> env = p.env;
    env.push_back("KIVO_TEST_BOX_ANSWER=no");
    const ProgramRun play = RunProgram(args, env);
    ASSERT_EQ(play.exitCode, 0) << play.output;
    const Trace played = ReadTrace(playTrace);
    EXPECT_TRUE(Has(played.messages, "Playing from reset. " + std::to_string(length) + " frames. 1 rerecords."))
        << play.output;
    int compared = 0;
    for (const auto& [frame, hash] : played.last) {
      if (frame == 0 || frame + 2 >= length) continue;
      auto it = recorded.last.find(frame);
      if (it == recorded.last.end()) continue;
      EXPECT_EQ(hash, it->second) << "frame " << frame;
      ++compared;
    }
    EXPECT_GE(compared, static_cast<int>(length) - 20);
    EXPECT_EQ(ReadFile(movie), file) << "playing changed the movie";
  }
  // The frame counter at the top left shows the movie's frame and length.
  Image shot;
  ASSERT_TRUE(shot.Load(frameShot));
  int lit = 0;
  for (int y = 44; y < 62; ++y)
    for (int x = 16; x < 90; ++x) lit += shot.At(x, y) > 0x808080;
  EXPECT_GT(lit, 40);
}

}  // namespace
