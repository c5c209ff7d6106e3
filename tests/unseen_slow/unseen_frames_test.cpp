// One machine whatever is drawn: every game of the data folder and the sprite
// status cartridges, from one state and one random input sequence, give the
// same work RAM, Z80 RAM, VRAM/CRAM/VSRAM and state block on every frame
// whether the frames are drawn, run undrawn (as run-ahead, frame skip and the
// script functions run them) or run with run-ahead 1 to 5; a state loaded
// after other games ran, and a second start of a game, run as the first; a
// movie recorded with run-ahead and frame skip plays back with both off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/controller.h"
#include "core/main_bus.h"
#include "core/memory.h"
#include "core/settings.h"
#include "core/shortcuts.h"
#include "core/start.h"
#include "core/system.h"
#include "frontend/movie_dialogs.h"
#include "host/update.h"
#include "host/shell_links.h"
#include "rerecord/movie.h"
#include "rerecord/rerecord.h"
#include "rerecord/state_block.h"
#include "support/case_name.h"
#include "support/data.h"
#include "support/frame_hash.h"
#include "support/shell/cd_machine.h"
#include "support/shell/movie_machine.h"
#include "support/shell/same_start.h"
#include "video/vdp/vdp.h"

namespace {

using kivo_test::Hash;

struct FrameHashes {
  uint64_t workRam, z80Ram, video, state;
  bool operator==(const FrameHashes&) const = default;
};

FrameHashes TakeHashes() {
  // (Room for the largest block: the CD's and the 32X's are larger.)
  static std::vector<uint8_t> block(kStateBufferSize);
  FrameHashes h{};
  h.workRam = Hash(Main68kRam, sizeof Main68kRam);
  h.z80Ram = Hash(Z80Ram, sizeof Z80Ram);
  h.video = Hash(&CramVsram, sizeof CramVsram, Hash(Vram, sizeof Vram));
  const size_t n = StateBuild(block.data(), block.size());
  EXPECT_EQ(n, StateBlockSize()) << "the state block was not built";
  h.state = Hash(block.data(), n, n);
  return h;
}

// The first frame where two runs part, and in what; empty when they agree.
std::string FirstDifference(const std::vector<FrameHashes>& a, const std::vector<FrameHashes>& b) {
  if (a.size() != b.size()) return "runs of " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + " frames";
  for (size_t f = 0; f < a.size(); ++f) {
    if (a[f] == b[f]) continue;
    return "frame " + std::to_string(f) + ":" + (a[f].workRam != b[f].workRam ? " work RAM" : "") +
           (a[f].z80Ram != b[f].z80Ram ? " Z80 RAM" : "") + (a[f].video != b[f].video ? " VRAM/CRAM/VSRAM" : "") +
           (a[f].state != b[f].state ? " state" : "");
  }
  return "";
}

// Random pads for frame n of input sequence `seed`.
void Pads(uint32_t n, uint32_t seed) {
  uint32_t x = (n * 2654435761u) ^ (seed * 0x9E3779B9u);
  x ^= x >> 15;
  x *= 0x2C1B3C6Du;
  x ^= x >> 12;
  ControllerPort& p = ControllerPortBlock.Port1;
  p.Up = x & 1, p.Down = (x >> 1) & 1, p.Left = (x >> 2) & 1, p.Right = (x >> 3) & 1;
  p.A = (x >> 4) & 1, p.B = (x >> 5) & 1, p.C = (x >> 6) & 1;
  p.Start = ((x >> 7) & 15) == 0;
  p.X = (x >> 11) & 1, p.Y = (x >> 12) & 1, p.Z = (x >> 13) & 1, p.Mode = 1;
  ControllerPort& q = ControllerPortBlock.Port2;
  q.A = (x >> 14) & 1, q.Start = (x >> 15) & 1, q.Right = (x >> 16) & 1;
}

// How the frames of a run go.
enum class Way {
  kDrawn,      // every frame drawn
  kUndrawn,    // no frame drawn
  kScript,     // undrawn with the sound muted, as the script functions run them
  kDropped,    // as frame skip drops a frame
  kMixed,      // every third frame drawn, the others dropped
  kRunAhead,   // through the run-ahead (latency `ahead`)
};

// One frame the given way, its lag counted as the update counts it.
void RunOne(Way way, int f, int ahead) {
  ControllerPortBlock.LagFlag = 1;
  if (way == Way::kMixed) way = f % 3 == 0 ? Way::kDrawn : Way::kDropped;
  switch (way) {
    case Way::kDrawn:
    case Way::kMixed:
      FrameRender();
      break;
    case Way::kUndrawn:
      FrameNoRender();
      break;
    case Way::kScript: {
      const int muted = SystemFlags.SoundMuted;
      SystemFlags.SoundMuted = 1;
      FrameNoRender();
      SystemFlags.SoundMuted = muted;
      break;
    }
    case Way::kDropped:
      RunDroppedFrame();  // (which counts the lag itself)
      return;
    case Way::kRunAhead:
      LatencyHoldCount = 0;
      VideoLatencyCompensation = ahead;
      RunFrameWithLatency();
      VideoLatencyCompensation = 0;
      break;
  }
  CountLagFrame();
}

// From where the machine stands: `frames` frames of input sequence `seed`,
// run the given way, with each frame's hashes.
std::vector<FrameHashes> RunFrames(int frames, uint32_t seed, Way way, int ahead = 0) {
  std::vector<FrameHashes> out;
  for (int f = 0; f < frames; ++f) {
    Pads(static_cast<uint32_t>(f), seed);
    RunOne(way, f, ahead);
    out.push_back(TakeHashes());
  }
  return out;
}

// From the state block `start` (of the loaded game): the same.
std::vector<FrameHashes> RunFrom(const std::vector<uint8_t>& start, int frames, uint32_t seed, Way way, int ahead = 0) {
  if (StateImport(start.data(), start.size()) == 0) {
    ADD_FAILURE() << "the start state does not load: " << StateImportError;
    return {};
  }
  return RunFrames(frames, seed, way, ahead);
}

// The 32X boot ROMs that the tests assemble, or an empty path.
std::filesystem::path MarsBoot() {
  const std::filesystem::path boot = KIVO_MARS_IMAGES;
  return std::filesystem::exists(boot / "boot_master.bin") ? boot : std::filesystem::path{};
}

// Starts the game as the program opens one: its counters from 0.
int StartGame(const std::filesystem::path& rom) {
  if (rom.extension() == ".32x") {
    const std::filesystem::path boot = MarsBoot();
    Mars68kBiosPath = (boot / "boot_68k.bin").string();
    MarsMasterBiosPath = (boot / "boot_master.bin").string();
    MarsSlaveBiosPath = (boot / "boot_slave.bin").string();
  }
  const int started = movie_test::Start(rom);
  FrameCount = LagCount = LagCountTotal = 0;
  return started;
}

// Starts the game and runs it drawn for `frames` frames of input `seed`;
// the state block then.
std::vector<uint8_t> StartAndRun(const std::filesystem::path& rom, int frames, uint32_t seed) {
  std::vector<uint8_t> block;
  if (StartGame(rom) != 1) {
    ADD_FAILURE() << "cannot start " << rom;
    return block;
  }
  for (int f = 0; f < frames; ++f) {
    Pads(static_cast<uint32_t>(f), seed);
    RunOne(Way::kDrawn, f, 0);
  }
  block.assign(StateBlockSize(), 0);
  block.resize(StateBuild(block.data(), block.size()));
  return block;
}

std::vector<std::filesystem::path> Cartridges() {
  std::vector<std::filesystem::path> out;
  for (const char* name : {"sprite_collision", "sprite_overflow", "sprite_shadow_collision"}) {
    const std::filesystem::path p = std::filesystem::path(KIVO_UNSEEN_IMAGES) / (std::string(name) + ".bin");
    if (std::filesystem::exists(p)) out.push_back(p);
  }
  return out;
}

// A sprite at an edge of an H40 line (border_sprites.s), reaching past plane
// B's cells into the border words: whether its status reads show the
// collision bit.
struct BorderCase {
  const char* name;
  const char* image;
  bool collides;
};
const BorderCase kBorderCases[] = {
    {"right edge, x 318, fine scroll 4", "border_right", false},
    {"left edge, x minus 6, fine scroll 4", "border_left", false},
    {"right edge, x 318, fine scroll 0", "border_right_fine0", false},
    {"left edge, x minus 6, fine scroll 0", "border_left_fine0", false},
    {"two sprites overlapping at x 318", "border_overlap", true},
};
KIVO_PRINT_CASES_BY_NAME()
std::filesystem::path BorderImage(const BorderCase& c) {
  return std::filesystem::path(KIVO_UNSEEN_IMAGES) / (std::string(c.image) + ".bin");
}

std::vector<std::filesystem::path> Subjects() {
  auto games = kivo_test::DataFiles("roms", {".bin", ".md", ".smd", ".gen"});
  const std::filesystem::path mars = kivo_test::DataSubdir("32x");
  if (!MarsBoot().empty() && !mars.empty()) {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(mars, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->path().extension() == ".32x") found.push_back(it->path());
    std::sort(found.begin(), found.end());
    games.insert(games.end(), found.begin(), found.end());
  }
  for (const auto& c : Cartridges()) games.push_back(c);
  for (const BorderCase& c : kBorderCases)
    if (std::filesystem::exists(BorderImage(c))) games.push_back(BorderImage(c));
  if (games.empty()) games.push_back({});  // one case that reports the skip
  return games;
}

// Another game than `rom` to run before it.
std::filesystem::path OtherGame(const std::filesystem::path& rom) {
  for (const auto& g : Subjects()) {
    if (!g.empty() && g != rom) return g;
  }
  return {};
}

// Runs another game the busy way: its frames drawn, undrawn and ahead, its
// states saved and loaded.
void RunAnotherGame(const std::filesystem::path& other, int frames) {
  const std::vector<uint8_t> s = StartAndRun(other, 100, 77);
  ASSERT_FALSE(s.empty());
  for (int f = 0; f < frames; ++f) {
    Pads(static_cast<uint32_t>(f), 78);
    RunOne(f % 5 == 0 ? Way::kRunAhead : f % 7 == 0 ? Way::kUndrawn : Way::kDrawn, f, 1 + f % 3);
    if (f % 400 == 399) {
      ASSERT_NE(StateImport(s.data(), s.size()), 0u) << StateImportError;
    }
  }
}

class Unseen : public ::testing::TestWithParam<std::filesystem::path> {
 protected:
  void SetUp() override {
    if (GetParam().empty()) GTEST_SKIP() << "no games in the data folder's roms/ and no test cartridges";
  }
};

// From the state block `start` of the running game: its frames drawn, run
// every undrawn way and run ahead by 1 to 5 leave the same machine.
void ExpectEveryWayAlike(const std::vector<uint8_t>& start) {
  constexpr int kFrames = 600, kAheadFrames = 200;
  const std::vector<FrameHashes> drawn = RunFrom(start, kFrames, 2, Way::kDrawn);
  ASSERT_EQ(drawn.size(), static_cast<size_t>(kFrames));
  const struct {
    const char* name;
    Way way;
  } ways[] = {{"undrawn", Way::kUndrawn},
              {"undrawn as the script functions run them", Way::kScript},
              {"dropped by frame skip", Way::kDropped},
              {"drawn and dropped in turn", Way::kMixed}};
  for (const auto& w : ways) {
    EXPECT_EQ(FirstDifference(drawn, RunFrom(start, kFrames, 2, w.way)), "") << w.name;
  }
  {
    // The same with every shortcut of the registry off, drawn and undrawn.
    const ShortcutSwitchesKept kept;
    ShortcutSwitches::AllOff().Apply();
    EXPECT_EQ(FirstDifference(drawn, RunFrom(start, kFrames, 2, Way::kDrawn)), "") << "no shortcut, drawn";
    EXPECT_EQ(FirstDifference(drawn, RunFrom(start, kFrames, 2, Way::kMixed)), "")
        << "no shortcut, drawn and dropped in turn";
  }
  const std::vector<FrameHashes> shorter(drawn.begin(), drawn.begin() + kAheadFrames);
  for (int ahead = 1; ahead <= 5; ++ahead) {
    EXPECT_EQ(FirstDifference(shorter, RunFrom(start, kAheadFrames, 2, Way::kRunAhead, ahead)), "")
        << "run-ahead " << ahead;
  }
}

TEST_P(Unseen, FramesRunTheSameDrawnUndrawnAndAhead) {
  const std::vector<uint8_t> start = StartAndRun(GetParam(), 120, 1);
  ASSERT_FALSE(start.empty());
  ExpectEveryWayAlike(start);
}

// The CD system on the tests' busy boot ROM and disc: the same, and a second
// start after another game as the first.
TEST(UnseenCd, FramesRunTheSameDrawnUndrawnAndAhead) {
  movie_test::InitOnce();
  const std::filesystem::path folder = movie_test::TempFolder() / "cd";
  std::filesystem::create_directories(folder);
  ASSERT_EQ(cd_machine::Start(folder), 1);
  for (int f = 0; f < 120; ++f) {
    Pads(static_cast<uint32_t>(f), 1);
    RunOne(Way::kDrawn, f, 0);
  }
  std::vector<uint8_t> start(StateBlockSize());
  start.resize(StateBuild(start.data(), start.size()));
  ExpectEveryWayAlike(start);
}

TEST(UnseenCd, SecondStartRunsAsTheFirst) {
  movie_test::InitOnce();
  const std::filesystem::path folder = movie_test::TempFolder() / "cd";
  std::filesystem::create_directories(folder);
  auto run = [&] {
    // Each start finds no backup RAM file of the disc.
    kivo_test::CloseAndForgetSaves();
    EXPECT_EQ(cd_machine::Start(folder), 1);
    FrameCount = LagCount = LagCountTotal = 0;
    return RunFrames(300, 6, Way::kDrawn);
  };
  const std::vector<FrameHashes> first = run();
  const std::filesystem::path other = OtherGame({});
  if (!other.empty()) RunAnotherGame(other, 1000);
  EXPECT_EQ(FirstDifference(first, run()), "") << "after " << other.filename();
}

TEST_P(Unseen, StateLoadedAfterAnotherGameRunsAsBefore) {
  const std::filesystem::path other = OtherGame(GetParam());
  if (other.empty()) GTEST_SKIP() << "no second game to run first";
  const std::vector<uint8_t> start = StartAndRun(GetParam(), 60, 3);
  ASSERT_FALSE(start.empty());
  const std::vector<FrameHashes> before = RunFrom(start, 600, 4, Way::kDrawn);
  RunAnotherGame(other, 2500);
  ASSERT_EQ(StartGame(GetParam()), 1);
  // The game's own frames first, then the state: as a user loads it.
  for (int f = 0; f < 30; ++f) RunOne(Way::kDrawn, f, 0);
  EXPECT_EQ(FirstDifference(before, RunFrom(start, 600, 4, Way::kDrawn)), "") << "after " << other.filename();
  // Its own other states and frames in between change nothing either.
  for (int f = 0; f < 300; ++f) {
    Pads(static_cast<uint32_t>(f), 5);
    RunOne(f % 2 ? Way::kUndrawn : Way::kRunAhead, f, 3);
  }
  EXPECT_EQ(FirstDifference(before, RunFrom(start, 600, 4, Way::kDrawn)), "") << "after its own other frames";
}

TEST_P(Unseen, SecondStartRunsAsTheFirst) {
  auto run = [&] {
    // (The save RAM that the game wrote and its closing kept is the user's
    // file, which a start rightly loads: each start here has none.)
    EXPECT_EQ(StartGame(GetParam()), 1);
    return RunFrames(300, 6, Way::kDrawn);
  };
  const std::vector<FrameHashes> first = run();
  const std::filesystem::path other = OtherGame(GetParam());
  if (!other.empty()) RunAnotherGame(other, 1000);
  EXPECT_EQ(FirstDifference(first, run()), "") << "after " << other.filename();
}

TEST_P(Unseen, MovieRecordedAheadAndSkippingPlaysBackPlainly) {
  ASSERT_EQ(StartGame(GetParam()), 1);
  for (int f = 0; f < 60; ++f) {
    Pads(static_cast<uint32_t>(f), 7);
    RunOne(Way::kDrawn, f, 0);
  }
  MovieDefaultReadOnly = 1;
  const std::string path =
      (movie_test::TempFolder() / "movies" / (GetParam().stem().string() + "-unseen.kmv")).string();
  ASSERT_TRUE(movie_test::RecordNew(path, true));
  std::vector<FrameHashes> recorded;
  for (int f = 0; f < 600; ++f) {
    Pads(static_cast<uint32_t>(f), 8);
    ShellLinks.MovieRecordFrame();
    ++FrameCount;
    // Run-ahead 2, with every third frame dropped as frame skip drops it.
    RunOne(f % 3 == 2 ? Way::kDropped : Way::kRunAhead, f, 2);
    recorded.push_back(TakeHashes());
  }
  movie_test::Stop();
  ASSERT_EQ(PlayMovieFile(path, true), "");
  std::vector<FrameHashes> played;
  for (int f = 0; f < 600; ++f) {
    ShellLinks.MoviePlayFrame();
    ++FrameCount;
    RunOne(Way::kDrawn, f, 0);
    played.push_back(TakeHashes());
  }
  TheMovie.Stop();
  EXPECT_EQ(FirstDifference(recorded, played), "");
}

// The cartridges do what they are for: on some frames, not all, the status
// reads show their bit, drawn or not.
TEST(UnseenCartridges, ShowTheirBitOnSomeFrames) {
  const auto carts = Cartridges();
  if (carts.empty()) GTEST_SKIP() << "the test cartridges were not assembled (no m68k binutils)";
  auto counter = [](uint32_t a) { return Main68kPeekWord(a) << 16 | Main68kPeekWord(a + 2); };
  for (const auto& c : carts) {
    for (const Way way : {Way::kDrawn, Way::kUndrawn}) {
      SCOPED_TRACE(c.filename().string() + (way == Way::kDrawn ? " drawn" : " undrawn"));
      ASSERT_EQ(StartGame(c), 1);
      int framesWithBit = 0;
      uint32_t last = 0;
      for (int f = 0; f < 400; ++f) {
        Pads(static_cast<uint32_t>(f), 9);
        RunOne(way, f, 0);
        const uint32_t seen = counter(0xFF0004);
        framesWithBit += seen != last;
        last = seen;
      }
      EXPECT_GT(counter(0xFF0008), 390u) << "frames counted by the V interrupt";
      EXPECT_GT(framesWithBit, 20);
      EXPECT_LT(framesWithBit, 390);
      EXPECT_LT(counter(0xFF0004), counter(0xFF0000));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryGame, Unseen, ::testing::ValuesIn(Subjects()),
                         kivo_test::CaseNameBy<std::filesystem::path>([](const std::filesystem::path& rom) {
                           return rom.empty() ? std::string("NoGames") : rom.stem().string();
                         }));

// A sprite collides only with another sprite of its line: alone at an edge,
// where it reaches past plane B's cells into the border words that the
// previous frame's sprite marked, it never sets the collision bit; two
// sprites that overlap there set it on every frame. Drawn, undrawn or drawn
// now and then, with the renderer's shortcuts or without, the status reads
// the cartridge logs are the same.
class BorderSprite : public ::testing::TestWithParam<BorderCase> {};

TEST_P(BorderSprite, CollidesOnlyWithAnotherSpriteOfItsLine) {
  const std::filesystem::path rom = BorderImage(GetParam());
  if (!std::filesystem::exists(rom))
    GTEST_SKIP() << "no " << rom << " (the m68k binutils were missing at build time)";
  auto counter = [](uint32_t a) { return Main68kPeekWord(a) << 16 | Main68kPeekWord(a + 2); };
  constexpr int kFrames = 300;
  const ShortcutSwitchesKept kept;
  const ShortcutSwitches asTheyStand = ShortcutSwitches::Current();
  std::vector<uint8_t> firstLog;
  for (const bool shortcuts : {true, false}) {
    ShortcutSwitches setting = asTheyStand;
    if (!shortcuts) setting.SetChip(ShortcutChip::kVdp, false);
    setting.Apply();
    for (const Way way : {Way::kDrawn, Way::kUndrawn, Way::kMixed}) {
      SCOPED_TRACE(std::string(way == Way::kDrawn     ? "drawn"
                               : way == Way::kUndrawn ? "undrawn"
                                                      : "one frame in three drawn") +
                   (shortcuts ? ", the renderer's shortcuts on" : ", no renderer shortcut"));
      ASSERT_EQ(StartGame(rom), 1);
      for (int f = 0; f < kFrames; ++f) RunOne(way, f, 0);
      const uint32_t vblanks = counter(0xFF0000), collided = counter(0xFF0004);
      EXPECT_GE(vblanks, static_cast<uint32_t>(kFrames - 2));
      if (GetParam().collides)
        EXPECT_GE(collided + 1, vblanks) << "V-blanks whose status read showed the collision bit";
      else
        EXPECT_EQ(collided, 0u) << "V-blanks whose status read showed the collision bit";
      std::vector<uint8_t> log;
      for (uint32_t a = 0xFF0100; a < 0xFF0200; ++a)
        log.push_back(static_cast<uint8_t>(Main68kPeekByte(a)));
      if (firstLog.empty())
        firstLog = log;
      else
        EXPECT_EQ(log, firstLog) << "the collision bits of the V-blanks";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, BorderSprite, ::testing::ValuesIn(kBorderCases),
                         kivo_test::CaseName{});

}  // namespace
