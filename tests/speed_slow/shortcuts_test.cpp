// The speed shortcuts change nothing: every game (those of the data folder
// and the pattern cartridges assembled for this test) runs with each
// shortcut on and with all of them off, and each frame's picture, sound,
// work RAM and state block must match; and so they must over a run with
// undrawn frames and a state loaded back, every shortcut on against none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/controller.h"
#include "core/main_bus.h"
#include "core/memory.h"
#include "core/services.h"
#include "core/start.h"
#include "core/system.h"
#include "cpu/hooks.h"
#include "cpu/m68k/m68k.h"
#include "cpu/z80/z80.h"
#include "rerecord/rerecord.h"
#include "rerecord/state_block.h"
#include "sound/sound.h"
#include "support/case_name.h"
#include "support/data.h"
#include "support/shell/same_start.h"
#include "support/frame_hash.h"
#include "tests/core/temp_dir.h"
#include "video/vdp/vdp.h"
#include "video/vdp/vdp_render.h"

namespace {

using kivo_test::Hash;

struct FrameHashes {
  uint64_t picture, sound, ram, state;
  bool operator==(const FrameHashes&) const = default;
};

// Every shortcut off, or on as the case says.
struct Shortcuts {
  bool composeAtLine = false;
  bool lineCache = false;
  bool keptPlanes = false;
  bool keptSpriteChoice = false;
  bool sharedDigitTables = false;
  bool countedStateChanges = false;
  bool recoloredLines = false;
  bool recoloredParts = false;
  bool keptParts = false;
  bool keptFrameRows = false;
  bool m68kWaitLoops = false;
  bool m68kDelayLoops = false;
  bool m68kPollingLoops = false;
  bool m68kRepeatSlices = false;
  bool m68kCounterPolls = false;
  bool fmSilentCarriers = false;
  bool fmUnusedLfo = false;
  bool fmBlocks = false;
  bool fmSilentOperators = false;
  bool z80WaitLoops = false;
  bool z80NopRuns = false;
  bool z80ResumeLoops = false;
  bool z80TrustUntouched = false;
  bool z80BankPolls = false;
  bool z80StreamLoops = false;
  // The renderer's vector level (VdpSimdLevel), at most the host's; -1 the
  // host's own.
  int vectorLevel = -1;
};
void Apply(const Shortcuts& s) {
  VdpShortcuts.ComposeAtLine = s.composeAtLine;
  VdpShortcuts.LineCache = s.lineCache;
  VdpShortcuts.KeptPlanes = s.keptPlanes;
  VdpShortcuts.KeptSpriteChoice = s.keptSpriteChoice;
  VdpShortcuts.SharedDigitTables = s.sharedDigitTables;
  VdpShortcuts.CountedStateChanges = s.countedStateChanges;
  VdpShortcuts.RecoloredLines = s.recoloredLines;
  VdpShortcuts.RecoloredParts = s.recoloredParts;
  VdpShortcuts.KeptParts = s.keptParts;
  VdpShortcuts.KeptFrameRows = s.keptFrameRows;
  M68kShortcuts.SkipWaitLoops = s.m68kWaitLoops;
  M68kShortcuts.SkipDelayLoops = s.m68kDelayLoops;
  M68kShortcuts.SkipPollingLoops = s.m68kPollingLoops;
  M68kShortcuts.RepeatSlices = s.m68kRepeatSlices;
  M68kShortcuts.SkipCounterPolls = s.m68kCounterPolls;
  Ym2612Shortcuts.SkipSilentCarriers = s.fmSilentCarriers;
  Ym2612Shortcuts.SkipUnusedLfo = s.fmUnusedLfo;
  Ym2612Shortcuts.RenderBlocks = s.fmBlocks;
  Ym2612Shortcuts.SkipSilentOperators = s.fmSilentOperators;
  Z80Shortcuts.SkipWaitLoops = s.z80WaitLoops;
  Z80Shortcuts.SkipNopRuns = s.z80NopRuns;
  Z80Shortcuts.ResumeWaitLoops = s.z80ResumeLoops;
  Z80Shortcuts.TrustUntouchedPasses = s.z80TrustUntouched;
  Z80Shortcuts.PollBankWindow = s.z80BankPolls;
  Z80Shortcuts.StreamLoops = s.z80StreamLoops;
  VdpSimdLevel = s.vectorLevel < 0 ? VdpHostSimdLevel() : std::min(s.vectorLevel, VdpHostSimdLevel());
}

// With mixed set every fifth frame runs undrawn (its picture not compared)
// and two thirds of the way the state of one third of the way is loaded
// back: the frames after it are those from there again.
std::vector<FrameHashes> RunFrames(const std::filesystem::path& rom, int frames, bool depth32,
                             const Shortcuts& shortcuts, std::string& error, bool mixed = false) {
  // The pads' counters outlive a game start: every run starts from the
  // counters the machine came up with.
  static const auto pads = [] {
    // Save RAM and backup RAM files go to a temporary folder.
    kivo_test::UseSaveFolders(kivo_test::MakeProcessTempDir("kivo_speed_"));
    InitCoreAtProgramStart();
    StartIdleBios();
    return ControllerPortBlock;
  }();
  ControllerPortBlock = pads;
  std::vector<FrameHashes> out;
  Apply(Shortcuts{});
  ColorDepth32 = depth32 ? 1 : 0;
  // Every run's start finds the same files: none.
  kivo_test::CloseAndForgetSaves();
  if (LoadAndStartRom(rom.string()) != 1) {
    error = "cannot start " + rom.string();
    return out;
  }
  // Whatever a start leaves over from the previous game (pad counters and
  // the like) is made the same: every run of a game starts from the state
  // its first start had.
  if (!kivo_test::SameStartAsFirst(rom.string(), error)) return out;
  // The frame buffers hold the previous run's last picture where a frame
  // does not draw: both runs start from the same.
  std::memset(FrameBuffer32, 0, sizeof FrameBuffer32);
  std::memset(FrameBuffer16, 0, sizeof FrameBuffer16);
  VdpFrameBufferWrittenOutside();
  Apply(shortcuts);
  std::vector<uint8_t> block(StateBlockSize() + 16);
  std::vector<uint8_t> kept(StateBlockSize() + 16);
  size_t keptSize = 0;
  for (int f = 0; f < frames; ++f) {
    if (mixed && f == frames / 3) keptSize = StateBuild(kept.data(), kept.size());
    if (mixed && f == 2 * frames / 3 && StateImport(kept.data(), keptSize) == 0) {
      error = "cannot load the state back: " + StateImportError;
      return out;
    }
    const bool drawn = !mixed || f % 5 != 3;
    ControllerPortBlock.LagFlag = 1;
    drawn ? FrameRender() : FrameNoRender();
    FrameHashes h{};
    if (drawn)
      h.picture = depth32 ? Hash(FrameBuffer32, sizeof FrameBuffer32) : Hash(FrameBuffer16, sizeof FrameBuffer16);
    h.sound = Hash(SoundLeftBuffer(), sizeof(int32_t) * SamplesPerFrame,
                   Hash(SoundRightBuffer(), sizeof(int32_t) * SamplesPerFrame));
    h.ram = Hash(Main68kRam, sizeof Main68kRam, Hash(Z80Ram, sizeof Z80Ram));
    const size_t n = StateBuild(block.data(), block.size());
    h.state = Hash(block.data(), n, n);
    out.push_back(h);
  }
  Apply(Shortcuts{});
  return out;
}

// Every renderer shortcut of the line cache, at vector level `level`.
constexpr Shortcuts LineCacheAtLevel(int level) {
  return {.composeAtLine = true,
          .lineCache = true,
          .keptPlanes = true,
          .keptSpriteChoice = true,
          .countedStateChanges = true,
          .recoloredLines = true,
          .recoloredParts = true,
          .keptParts = true,
          .keptFrameRows = true,
          .vectorLevel = level};
}

struct Case {
  const char* name;
  Shortcuts shortcuts;
  bool depth32;
  int frames;
};
const Case kCases[] = {
    {"line composition", {.composeAtLine = true}, true, 3000},
    {"line composition, 16-bit pixels", {.composeAtLine = true}, false, 600},
    {"line cache", {.composeAtLine = true, .lineCache = true}, true, 3000},
    {"line cache, 16-bit pixels", {.composeAtLine = true, .lineCache = true}, false, 600},
    {"kept planes", {.composeAtLine = true, .lineCache = true, .keptPlanes = true}, true, 3000},
    {"kept planes, 16-bit pixels", {.composeAtLine = true, .lineCache = true, .keptPlanes = true}, false, 600},
    {"counted state changes", {.composeAtLine = true, .lineCache = true, .countedStateChanges = true}, true, 3000},
    {"counted state changes, 16-bit pixels",
     {.composeAtLine = true, .lineCache = true, .countedStateChanges = true},
     false,
     600},
    {"counted state changes, kept planes",
     {.composeAtLine = true, .lineCache = true, .keptPlanes = true, .countedStateChanges = true},
     true,
     600},
    {"recoloured lines", {.composeAtLine = true, .lineCache = true, .recoloredLines = true}, true, 3000},
    {"recoloured lines, 16-bit pixels", {.composeAtLine = true, .lineCache = true, .recoloredLines = true}, false, 600},
    {"recoloured lines, kept planes",
     {.composeAtLine = true, .lineCache = true, .keptPlanes = true, .recoloredLines = true},
     true,
     600},
    {"recoloured parts", {.composeAtLine = true, .lineCache = true, .recoloredLines = true, .recoloredParts = true},
     true,
     3000},
    {"recoloured parts, 16-bit pixels",
     {.composeAtLine = true, .lineCache = true, .recoloredLines = true, .recoloredParts = true},
     false,
     600},
    {"recoloured parts, kept planes",
     {.composeAtLine = true, .lineCache = true, .keptPlanes = true, .recoloredLines = true, .recoloredParts = true},
     true,
     600},
    {"kept parts", {.composeAtLine = true, .lineCache = true, .recoloredLines = true, .keptParts = true}, true, 3000},
    {"kept parts, 16-bit pixels",
     {.composeAtLine = true, .lineCache = true, .recoloredLines = true, .keptParts = true},
     false,
     600},
    {"kept parts, kept planes",
     {.composeAtLine = true, .lineCache = true, .keptPlanes = true, .recoloredLines = true, .keptParts = true},
     true,
     600},
    {"kept frame rows", {.composeAtLine = true, .lineCache = true, .keptFrameRows = true}, true, 3000},
    {"kept frame rows, 16-bit pixels", {.composeAtLine = true, .lineCache = true, .keptFrameRows = true}, false, 600},
    {"kept sprite choice", {.keptSpriteChoice = true}, true, 3000},
    {"kept sprite choice, line composition", {.composeAtLine = true, .keptSpriteChoice = true}, true, 600},
    {"shared digit tables", {.composeAtLine = true, .sharedDigitTables = true}, true, 3000},
    {"shared digit tables, 16-bit pixels", {.composeAtLine = true, .sharedDigitTables = true}, false, 600},
    {"68000 wait loops", {.m68kWaitLoops = true}, true, 3000},
    {"68000 delay loops", {.m68kDelayLoops = true}, true, 3000},
    {"68000 polling loops", {.m68kPollingLoops = true}, true, 3000},
    {"68000 repeated slices", {.m68kWaitLoops = true, .m68kRepeatSlices = true}, true, 3000},
    {"68000 counter polls", {.m68kCounterPolls = true}, true, 3000},
    {"68000 counter polls and wait loops", {.m68kWaitLoops = true, .m68kRepeatSlices = true, .m68kCounterPolls = true},
     true, 3000},
    {"silent FM carriers", {.fmSilentCarriers = true}, true, 3000},
    {"unused FM LFO", {.fmUnusedLfo = true}, true, 3000},
    {"FM blocks", {.fmBlocks = true}, true, 3000},
    {"FM blocks, silent operators", {.fmBlocks = true, .fmSilentOperators = true}, true, 3000},
    {"Z80 wait loops", {.z80WaitLoops = true}, true, 3000},
    {"Z80 NOP runs", {.z80NopRuns = true}, true, 3000},
    {"Z80 kept loop passes", {.z80ResumeLoops = true}, true, 3000},
    {"Z80 wait loops on the bank window", {.z80WaitLoops = true, .z80BankPolls = true}, true, 3000},
    {"Z80 kept loop passes on the bank window", {.z80ResumeLoops = true, .z80BankPolls = true}, true, 3000},
    {"Z80 streaming loops", {.z80StreamLoops = true}, true, 3000},
    {"Z80 streaming loops and wait loops", {.z80WaitLoops = true, .z80ResumeLoops = true, .z80StreamLoops = true},
     true, 3000},
    {"Z80 kept loop passes, untouched ones not checked again",
     {.z80ResumeLoops = true, .z80TrustUntouched = true},
     true,
     3000},
    {"Z80 kept loop passes on the bank window, untouched ones not checked again",
     {.z80ResumeLoops = true, .z80TrustUntouched = true, .z80BankPolls = true},
     true,
     3000},
    // The renderer's lower vector levels against the host's (the plain runs).
    {"portable vectors, line cache",
     LineCacheAtLevel(0),
     true,
     600},
    {"portable vectors, 16-bit pixels", {.composeAtLine = true, .vectorLevel = 0}, false, 600},
    {"SSE2 vectors, line cache",
     LineCacheAtLevel(1),
     true,
     600},
    {"portable vectors, no shortcut", {.vectorLevel = 0}, true, 600},
    {"every shortcut",
     {.composeAtLine = true,
      .lineCache = true,
      .keptPlanes = true,
      .keptSpriteChoice = true,
      .sharedDigitTables = true,
      .countedStateChanges = true,
      .recoloredLines = true,
      .recoloredParts = true,
      .keptParts = true,
      .keptFrameRows = true,
      .m68kWaitLoops = true,
      .m68kDelayLoops = true,
      .m68kPollingLoops = true,
      .m68kRepeatSlices = true,
      .m68kCounterPolls = true,
      .fmSilentCarriers = true,
      .fmUnusedLfo = true,
      .fmBlocks = true,
      .fmSilentOperators = true,
      .z80WaitLoops = true,
      .z80NopRuns = true,
      .z80ResumeLoops = true,
      .z80TrustUntouched = true,
      .z80BankPolls = true,
      .z80StreamLoops = true},
     true,
     3000},
};
const Shortcuts kEvery = kCases[std::size(kCases) - 1].shortcuts;

// The pattern cartridges: built beside this test (empty when they were not
// assembled).
std::vector<std::filesystem::path> PatternCartridges() {
  std::vector<std::filesystem::path> out;
  for (const char* name : {"hv_poll.bin", "palette_lines.bin", "z80_stream.bin", "z80_loops.bin",
                           "z80_bus_take.bin"}) {
    const std::filesystem::path p = std::filesystem::path(KIVO_PATTERN_CARTS) / name;
    if (std::filesystem::exists(p)) out.push_back(p);
  }
  return out;
}
bool IsPatternCartridge(const std::filesystem::path& p) {
  return p.parent_path() == std::filesystem::path(KIVO_PATTERN_CARTS);
}

class Shortcut : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(Shortcut, ChangesNoFrame) {
  if (!IsPatternCartridge(GetParam())) KIVO_REQUIRE_DATA("roms");
  if (GetParam().empty()) GTEST_SKIP() << "no games in the data folder's roms/";
  for (const bool depth32 : {true, false}) {
    int longest = 0;
    for (const Case& c : kCases)
      if (c.depth32 == depth32) longest = std::max(longest, c.frames);
    if (longest == 0) continue;
    std::string error;
    const std::vector<FrameHashes> plain = RunFrames(GetParam(), longest, depth32, Shortcuts{}, error);
    ASSERT_TRUE(error.empty()) << error;
    for (const Case& c : kCases) {
      if (c.depth32 != depth32) continue;
      const std::vector<FrameHashes> fast = RunFrames(GetParam(), c.frames, depth32, c.shortcuts, error);
      ASSERT_EQ(fast.size(), static_cast<size_t>(c.frames));
      for (int f = 0; f < c.frames; ++f) {
        const FrameHashes& a = plain[f];
        const FrameHashes& b = fast[f];
        if (a == b) continue;
        ADD_FAILURE() << c.name << ": frame " << f << " differs:" << (a.picture != b.picture ? " picture" : "")
                      << (a.sound != b.sound ? " sound" : "") << (a.ram != b.ram ? " RAM" : "")
                      << (a.state != b.state ? " state" : "");
        break;
      }
    }
  }
}

TEST_P(Shortcut, ChangesNothingOverUndrawnFramesAndALoadedState) {
  if (!IsPatternCartridge(GetParam())) KIVO_REQUIRE_DATA("roms");
  if (GetParam().empty()) GTEST_SKIP() << "no games in the data folder's roms/";
  constexpr int kFrames = 900;
  std::string error;
  const std::vector<FrameHashes> plain = RunFrames(GetParam(), kFrames, true, Shortcuts{}, error, true);
  ASSERT_TRUE(error.empty()) << error;
  const std::vector<FrameHashes> fast = RunFrames(GetParam(), kFrames, true, kEvery, error, true);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_EQ(fast.size(), plain.size());
  for (int f = 0; f < kFrames; ++f) {
    const FrameHashes& a = plain[f];
    const FrameHashes& b = fast[f];
    ASSERT_TRUE(a == b) << "frame " << f << " differs:" << (a.picture != b.picture ? " picture" : "")
                        << (a.sound != b.sound ? " sound" : "") << (a.ram != b.ram ? " RAM" : "")
                        << (a.state != b.state ? " state" : "");
  }
}

std::vector<std::filesystem::path> Games() {
  auto games = kivo_test::DataFiles("roms", {".bin", ".md", ".smd", ".gen"});
  const auto carts = PatternCartridges();
  if (games.empty() && carts.empty()) games.push_back({});  // one case that reports the skip
  games.insert(games.end(), carts.begin(), carts.end());
  return games;
}

INSTANTIATE_TEST_SUITE_P(EveryGame, Shortcut, ::testing::ValuesIn(Games()),
                         kivo_test::CaseNameBy<std::filesystem::path>([](const std::filesystem::path& rom) {
                           return rom.empty() ? std::string("NoGames") : rom.stem().string();
                         }));

// The Z80's bus taken right after its V-blank interrupt (z80_bus_take.s): the
// catch-up slice is often shorter than accepting the interrupt takes, and
// still runs the handler's first instruction, so the 68000 finds its marker
// on every V-blank; with no shortcut, with each case's, and with a listener
// on the Z80's hooks.
TEST(Z80Slice, TheBusTakenRightAfterTheInterruptFindsTheHandlersFirstWrite) {
  const std::filesystem::path rom = std::filesystem::path(KIVO_PATTERN_CARTS) / "z80_bus_take.bin";
  if (!std::filesystem::exists(rom))
    GTEST_SKIP() << "no " << rom << " (the m68k binutils were missing at build time)";
  struct Run {
    std::string name;
    Shortcuts shortcuts;
    bool listened;
  };
  std::vector<Run> runs = {{"no shortcut", {}, false},
                           {"no shortcut, a listener on the Z80", {}, true},
                           {"every shortcut, a listener on the Z80", kEvery, true}};
  for (const Case& c : kCases)
    if (c.depth32) runs.push_back({c.name, c.shortcuts, false});
  const auto longAt = [](uint32_t a) { return Main68kPeekWord(a) << 16 | Main68kPeekWord(a + 2); };
  constexpr int kFrames = 300;
  for (const Run& r : runs) {
    SCOPED_TRACE(r.name);
    Z80Hooks.Dispatch = [](CpuHookEvent, uint32_t, uint32_t) {};
    Z80Hooks.Active = r.listened;
    std::string error;
    const std::vector<FrameHashes> frames = RunFrames(rom, kFrames, true, r.shortcuts, error);
    Z80Hooks.Active = false;
    Z80Hooks.Dispatch = nullptr;
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_GE(longAt(0xFF0000), static_cast<uint32_t>(kFrames - 2)) << "V-blanks the 68000 saw";
    EXPECT_EQ(longAt(0xFF0004), 0u)
        << "V-blanks where the bus was taken before the handler's first instruction ran";
  }
}

}  // namespace
