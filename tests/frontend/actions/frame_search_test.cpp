// Frame search on a homebrew game of the data folder: steps forward, one
// back and the result leave the machine exactly where the same frames run
// by hand leave it, also while a movie records (its rerecord count, and the
// movie plays back in sync); what the commands refuse, and what ends a
// search.
#include <cstring>
#include <vector>

#include "core/memory.h"
#include "frontend/frame_search.h"
#include "frontend/movie_dialogs.h"
#include "rerecord/files.h"
#include "rerecord/movie.h"
#include "rerecord/state_block.h"
#include "tests/frontend/actions/actions_fixture.h"
#include "tests/host/input/input_fixture.h"

namespace {

constexpr uint32_t kScanA = 30;       // player 1's A by default
constexpr uint32_t kScanRight = 205;  // player 1's Right by default

std::string moviePath;

class FrameSearchTest : public ActionsTest {
 protected:
  FakeInput devices;
  void SetUp() override {
    ActionsTest::SetUp();
    UseFakeDevices(devices);
    MainWindowFocused = 1;
    BackgroundInput = 0;
    ASSERT_EQ(InputInit(), 1);
    InstallMachineStates();
    TheMovie.InstallStateLink();
    FrameSearchForget();
    EmulationPaused = 0;
    MoviePath = "movies/";
    MovieDefaultReadOnly = 1;
    TheMovie.SetTrackFlags(7);
    std::filesystem::create_directories(folder / "movies");
    moviePath = (folder / "movies" / "search.kmv").string();
    RecordMovieDialogHook = [] {
      RecordMovieDialogModel m;
      m.MovieFile = moviePath;
      m.Author = "tester";
      m.FromNow = true;
      RecordMovieDialogOk(m);
    };
  }
  void TearDown() override {
    TheMovie.StopAndForget();
    RecordMovieDialogHook = nullptr;
    InputEnd();
    InputHost = nullptr;
    MachineStates = MachineStateHooks{};
    MovieStates = MovieStateLink{};
    FrameSearchForget();
    ActionsTest::TearDown();
  }
  // What the devices hold from now on.
  void Hold(uint32_t scan) {
    devices.ReleaseAll();
    if (scan) devices.Key(scan, true);
  }
  static std::vector<uint8_t> Block() {
    std::vector<uint8_t> b(kStateBufferSize);
    b.resize(StateBuild(b.data(), b.size()));
    return b;
  }
  // The state block as it would be without the sprite collision and
  // overflow bits of the VDP status: those come from drawing the sprites
  // lines, which an undrawn frame may leave out.
  static std::vector<uint8_t> BlockWithoutSpriteBits() {
    const uint32_t keep = Vdp.Status;
    Vdp.Status &= ~(kVdpStatusCollision | kVdpStatusOverflow);
    std::vector<uint8_t> b = Block();
    Vdp.Status = keep;
    return b;
  }
  static std::vector<uint8_t> Ram() { return {Main68kRam, Main68kRam + kMain68kRamSize}; }
  static std::vector<uint32_t> Picture() { return {FrameBuffer32, FrameBuffer32 + kLineBufferWidth * kLineBufferLines}; }
  // The game running on between two search keys, with other pads.
  void RunOn() {
    Hold(kScanRight);
    for (int i = 0; i < 3; ++i) RunOneUpdate();
  }
  // A search of the trial pads "A held" over a stretch played with no pad:
  // three steps forward, one back, the result. Returns the state the search
  // started from.
  std::vector<uint8_t> Search() {
    Hold(0);
    for (int i = 0; i < 40; ++i) RunOneUpdate();
    const std::vector<uint8_t> start = Block();
    const uint32_t origin = FrameCount;
    const char* const steps[] = {"0 frame search", "1 frame search", "2 frame search", "3 frame search"};
    for (const char* want : steps) {
      Hold(kScanA);
      EXPECT_EQ(Run(ID_FRAME_SEARCH), want);
      EXPECT_EQ(EmulationPaused, 0);
      RunOn();
    }
    EXPECT_EQ(FrameSearchSteps, 3);
    Hold(kScanA);
    EXPECT_EQ(Run(ID_FRAME_SEARCH_PREV), "2 frame search");
    EXPECT_EQ(FrameCount, origin + 3) << "two frames with the starting pads, then the trial frame";
    RunOn();
    Hold(0);  // the result takes the trial frame's pads, not the live ones
    EXPECT_EQ(Run(ID_FRAME_SEARCH_RESULT), "Frame search result");
    EXPECT_EQ(EmulationPaused, 1);
    EXPECT_EQ(FrameSearchSteps, -1);
    EXPECT_TRUE(FrameSearchResultValid);
    EXPECT_EQ(FrameCount, origin + 3);
    return start;
  }
  // The same frames by hand from the search's start: two frames with no
  // pad (drawn, or undrawn as a search's silent frames run), then one with
  // A held.
  void ByHand(const std::vector<uint8_t>& origin, bool undrawn, uint32_t trialKey = kScanA) {
    ASSERT_NE(MachineStates.Import(origin.data()), 0);
    Hold(0);
    for (int i = 0; i < 2; ++i) {
      if (undrawn) {
        SystemFlags.SoundMuted = 1;
        RunUndrawnFrame();
        SystemFlags.SoundMuted = 0;
      } else {
        RunOneUpdate();
      }
    }
    Hold(trialKey);
    RunOneUpdate();
  }
};

TEST_F(FrameSearchTest, ResultIsTheMachineOfTheSameFramesRunByHand) {
  REQUIRE_GAME(*this);
  // Without and with the video-latency run-ahead (its look-ahead frames run
  // on states of their own).
  for (int latency : {0, 2}) {
    SCOPED_TRACE("run-ahead " + std::to_string(latency));
    VideoLatencyCompensation = latency;
    const std::vector<uint8_t> start = Search();
    const std::vector<uint8_t> searched = Block(), searchedRam = Ram(), searchedBare = BlockWithoutSpriteBits();
    const std::vector<uint32_t> searchedPicture = Picture();
    EXPECT_EQ(FrameSearchResultInput & 0x10, 0u) << "the trial frame had A held";
    EXPECT_EQ(FrameSearchOriginInput & 0xFF, 0xFFu) << "the stretch has no pad";
    // The search's silent frames run undrawn: by hand the same way, the
    // whole machine is the same. By hand drawn, the same but for the sprite
    // status bits, which only drawing sets while undrawn frames leave them
    // out.
    for (bool undrawn : {true, false}) {
      SCOPED_TRACE(undrawn ? "silent frames undrawn by hand" : "every frame drawn by hand");
      ByHand(start, undrawn);
      EXPECT_EQ(Ram(), searchedRam);
      EXPECT_EQ(Picture(), searchedPicture);
      const std::vector<uint8_t> hand = undrawn ? Block() : BlockWithoutSpriteBits();
      const std::vector<uint8_t>& want = undrawn ? searched : searchedBare;
      ASSERT_EQ(hand.size(), want.size());
      std::vector<size_t> differ;
      for (size_t i = 0; i < hand.size(); ++i)
        if (hand[i] != want[i]) differ.push_back(i);
      EXPECT_TRUE(differ.empty()) << differ.size() << " bytes of the state block differ, the first at "
                                  << (differ.empty() ? 0 : differ.front());
    }
    // The game reads its pads there: the trial frame without A ends elsewhere.
    ByHand(start, true, 0);
    EXPECT_NE(Block(), searched);
    EmulationPaused = 0;
  }
  VideoLatencyCompensation = 0;
}

TEST_F(FrameSearchTest, WhileRecordingCountsRerecordsAndTheMoviePlaysBackInSync) {
  REQUIRE_GAME(*this);
  ASSERT_EQ(Run(ID_RECORD_NEW_MOVIE), "Recording from now");
  ASSERT_EQ(TheMovie.Status(), kMovieRecording);
  Search();
  EXPECT_EQ(TheMovie.RerecordCount(), 2u) << "one for the step back, one for the result";
  const std::vector<uint8_t> searched = Block();
  // The recording goes on from the result.
  RunOn();
  const uint32_t end = FrameCount;
  const std::vector<uint8_t> atEnd = Block();
  ASSERT_EQ(Run(ID_STOP_MOVIE), "Recording/Playing stop");
  MovieRecord header;
  ASSERT_EQ(MovieReadHeader(header, moviePath), 0);
  EXPECT_EQ(header.Rerecords, 2u);

  // Played back from its start state, the movie gives the searched machine
  // and then the recorded frames after it, whatever the devices hold.
  ASSERT_EQ(PlayMovieFile(moviePath, true), "");
  ASSERT_EQ(TheMovie.Status(), kMoviePlaying);
  EXPECT_EQ(FrameCount, 0u);
  Hold(kScanA);
  while (FrameCount < end - 3) RunOneUpdate();
  EXPECT_EQ(Block(), searched) << "the movie is in sync at the search's result";
  while (FrameCount < end) RunOneUpdate();
  EXPECT_EQ(Block(), atEnd) << "the movie is in sync after the search";
}

// Nothing happens without a game, while a movie plays, or with nothing to
// go back to; and what ends a search.
TEST_F(FrameSearchTest, RefusalsAndWhatEndsASearch) {
  struct Case {
    const char* name;
    int command;
    std::function<void()> arrange;
    int stepsAfter;
    bool validAfter;
  };
  const Case refusals[] = {
      {"no game", ID_FRAME_SEARCH, [] { CloseRom(); }, -1, false},
      {"a step back before a step", ID_FRAME_SEARCH_PREV, [] {}, -1, false},
      {"a step back at step 0", ID_FRAME_SEARCH_PREV, [] { DispatchCommand(ID_FRAME_SEARCH); }, 0, true},
      {"a result before a trial frame", ID_FRAME_SEARCH_RESULT, [] {}, -1, false},
      {"inside a frame", ID_FRAME_SEARCH, [] { SystemFlags.InFrame = 1; }, -1, false},
  };
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.name);
    if (!StartGame(5)) GTEST_SKIP() << "no ROM in the data folder";
    FrameSearchForget();
    c.arrange();
    const uint32_t frame = FrameCount;
    Run(c.command);
    SystemFlags.InFrame = 0;
    EXPECT_EQ(FrameCount, frame);
    EXPECT_EQ(FrameSearchSteps, c.stepsAfter);
    EXPECT_EQ(FrameSearchResultValid, c.validAfter);
  }

  if (!StartGame(5)) GTEST_SKIP() << "no ROM in the data folder";
  ASSERT_EQ(Run(ID_RECORD_NEW_MOVIE), "Recording from now");
  for (int i = 0; i < 10; ++i) RunOneUpdate();
  ASSERT_EQ(Run(ID_STOP_MOVIE), "Recording/Playing stop");
  ASSERT_EQ(PlayMovieFile(moviePath, true), "");
  const uint32_t frame = FrameCount;
  Run(ID_FRAME_SEARCH);
  EXPECT_EQ(FrameCount, frame) << "a playing movie";
  EXPECT_EQ(FrameSearchSteps, -1);
  TheMovie.Stop();

  // Two steps, then each of these ends the search.
  const Case ends[] = {
      {"a hard reset", ID_HARD_RESET, nullptr, -1, false},
      {"a state loaded", ID_QUICK_LOAD, [] { DispatchCommand(ID_QUICK_SAVE); }, -1, true},
      {"a movie started", ID_RECORD_NEW_MOVIE, nullptr, -1, false},
      {"the game closed", ID_CLOSE_ROM, nullptr, -1, false},
  };
  for (const Case& c : ends) {
    SCOPED_TRACE(c.name);
    if (!StartGame(5)) GTEST_SKIP() << "no ROM in the data folder";
    if (c.arrange) c.arrange();
    Run(ID_FRAME_SEARCH);
    Run(ID_FRAME_SEARCH);
    ASSERT_EQ(FrameSearchSteps, 1);
    Run(c.command);
    EXPECT_EQ(FrameSearchSteps, c.stepsAfter);
    EXPECT_EQ(FrameSearchResultValid, c.validAfter);
    TheMovie.StopAndForget();
  }
}

}  // namespace
