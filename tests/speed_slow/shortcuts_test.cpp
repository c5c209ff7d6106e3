// The speed shortcuts change nothing: every game (those of the data folder
// and the pattern cartridges assembled for this test) runs with each
// shortcut of the registry alone, with each left out of all of them, with
// all of them and with none, and each frame's picture, sound, work RAM and
// state block must match; and so they must over a run with undrawn frames
// and a state loaded back, every shortcut on against none.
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
#include "core/shortcuts.h"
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

// The shortcuts' switches and the renderer's vector level (VdpSimdLevel), at
// most the host's; -1 the host's own.
struct Shortcuts {
  ShortcutSwitches switches = ShortcutSwitches::AllOff();
  int vectorLevel = -1;
};
void Apply(const Shortcuts& s) {
  s.switches.Apply();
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

struct Case {
  std::string name;
  Shortcuts shortcuts;
  bool depth32;
  int frames;
};
// From the registry: each shortcut alone (with those it works inside of),
// each left out of all of them, all of them; the renderer's at both pixel
// depths. Then the renderer's lower vector levels against the host's (the
// plain runs).
std::vector<Case> MakeCases() {
  std::vector<Case> out;
  for (const ShortcutRow& r : ShortcutRows()) {
    out.push_back({std::string(r.name) + " alone", {ShortcutSwitches::Only(r)}, true, 3000});
    if (r.chip == ShortcutChip::kVdp)
      out.push_back({std::string(r.name) + " alone, 16-bit pixels", {ShortcutSwitches::Only(r)}, false, 600});
  }
  for (const ShortcutRow& r : ShortcutRows())
    out.push_back({"all but " + std::string(r.name), {ShortcutSwitches::AllBut(r)}, true, 600});
  const ShortcutSwitches renderer = ShortcutSwitches::AllOff().SetChip(ShortcutChip::kVdp, true);
  out.push_back({"portable vectors, the renderer's shortcuts", {renderer, 0}, true, 600});
  out.push_back({"SSE2 vectors, the renderer's shortcuts", {renderer, 1}, true, 600});
  out.push_back({"portable vectors, 16-bit pixels, the renderer's shortcuts", {renderer, 0}, false, 600});
  out.push_back({"portable vectors, no shortcut", {ShortcutSwitches::AllOff(), 0}, true, 600});
  out.push_back({"every shortcut", {ShortcutSwitches::AllOn()}, true, 3000});
  return out;
}
const std::vector<Case> kCases = MakeCases();
const Shortcuts kEvery{ShortcutSwitches::AllOn()};

// The pattern cartridges: built beside this test (empty when they were not
// assembled).
std::vector<std::filesystem::path> PatternCartridges() {
  std::vector<std::filesystem::path> out;
  for (const char* name : {"hv_poll.bin", "palette_lines.bin", "z80_stream.bin", "z80_loops.bin", "bra_loop.bin",
                           "rare_poll.bin", "z80_bus_take.bin", "z80_di_timed.bin"}) {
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
