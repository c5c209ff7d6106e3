// The SH2 shortcuts change nothing: the 240p suite (walked through its
// menus with the pad) and the 32X test cartridge run with each SH2 shortcut
// alone, with each left out and with all, against none, and every frame's picture, sound, SDRAM, 32X frame
// buffers and state block must match, over undrawn frames and a state load.
// The cartridge's master runs a DT loop of each form over many slices (the
// one closed by BF/S a copy loop without accesses) and then waits in a BRA
// to itself; the suite's code holds none of the idle loops, but its slave
// polls a communication port and its master an SDRAM counter most of the
// time (the poll-loop shortcut), and its master copies from the cartridge
// to the frame buffer (the copy loops and their runs of stores).
#include <cstring>
#include <string>
#include <vector>

#include "core/controller.h"
#include "core/shortcuts.h"
#include "mars_fixture.h"
#include "rerecord/state_block.h"
#include "sound/sound.h"
#include "support/shell/same_start.h"

namespace {

uint64_t Hash(const void* data, size_t size, uint64_t h = 0x9E3779B97F4A7C15ull) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  return h;
}

struct FrameHashes {
  uint64_t picture, sound, sdram, frameBuffers, state;
  bool operator==(const FrameHashes&) const = default;
};

// A pad walk through the suite: (frame, button) presses, each held for 20
// frames. Into the test patterns and out, through the video tests and into
// the sound test.
struct Press {
  int frame;
  uint32_t ControllerPort::*button;
};
const Press kWalk[] = {
    {300, &ControllerPort::A},    {420, &ControllerPort::A},     {600, &ControllerPort::Start},
    {760, &ControllerPort::Down}, {840, &ControllerPort::A},     {1000, &ControllerPort::Start},
    {1160, &ControllerPort::B},   {1300, &ControllerPort::Down}, {1380, &ControllerPort::A},
    {1540, &ControllerPort::A},   {1800, &ControllerPort::Start}, {1960, &ControllerPort::B},
    {2100, &ControllerPort::Down}, {2180, &ControllerPort::A},   {2340, &ControllerPort::A},
};

constexpr int kSaveAt = 250, kLoadAt = 330;

std::vector<FrameHashes> RunFrames(const std::filesystem::path& rom, int frames, bool walk,
                                   const ShortcutSwitches& shortcuts, std::string& error) {
  std::vector<FrameHashes> out;
  ShortcutSwitches::AllOff().Apply();
  mars_test::ReleasePad();
  if (!mars_test::Start(rom)) {
    error = "cannot start " + rom.string() + ": " + RomLoadError;
    return out;
  }
  // Whatever a start keeps from the game before (pad counters and the like)
  // is made the same: every run starts from the state the first one had.
  if (!kivo_test::SameStartAsFirst(rom.string(), error)) return out;
  std::memset(FrameBuffer32, 0, sizeof FrameBuffer32);
  shortcuts.Apply();
  std::vector<uint8_t> block(StateBlockSize() + 16);
  std::vector<uint8_t> saved(StateBlockSize() + 16);
  for (int f = 0; f < frames; ++f) {
    if (walk) {
      for (const Press& p : kWalk) {
        if (f == p.frame) ControllerPortBlock.Port1.*p.button = 0;
        if (f == p.frame + 20) ControllerPortBlock.Port1.*p.button = 1;
      }
    }
    // Some frames go undrawn, and once the run goes back to a state it
    // saved earlier: neither may make a shortcut leave anything behind.
    if (f % 7 == 3)
      FrameNoRender();
    else
      FrameRender();
    if (f == kSaveAt) saved.resize(StateBuild(saved.data(), saved.size()));
    if (f == kLoadAt && StateImport(saved.data(), saved.size()) == 0) {
      error = "the state saved at frame " + std::to_string(kSaveAt) + " does not load: " + StateImportError;
      return out;
    }
    FrameHashes h{};
    h.picture = Hash(FrameBuffer32, sizeof FrameBuffer32);
    h.sound = Hash(SoundLeftBuffer(), sizeof(int32_t) * SamplesPerFrame,
                   Hash(SoundRightBuffer(), sizeof(int32_t) * SamplesPerFrame));
    h.sdram = Hash(MarsSdram, sizeof MarsSdram);
    h.frameBuffers = Hash(MarsFrameBuffers, sizeof MarsFrameBuffers);
    const size_t n = StateBuild(block.data(), block.size());
    h.state = Hash(block.data(), n, n);
    out.push_back(h);
  }
  ShortcutSwitches::AllOn().Apply();
  mars_test::ReleasePad();
  CloseRom();
  return out;
}

struct Game {
  const char* name;
  std::filesystem::path rom;
  int frames;
  bool walk;
};

TEST(Sh2ShortcutsSlow, ChangeNoFrame) {
  KIVO_REQUIRE_MARS_IMAGES();
  mars_test::UseTestBootRoms();
  ColorDepth32 = 1;
  Country = 1;
  std::vector<Game> games = {{"the 32X test cartridge", mars_test::Image("cart.32x"), 900, false}};
  const auto suite = mars_test::SuiteRom();
  if (std::filesystem::exists(suite)) games.push_back({"the 240p suite", suite, 2600, true});
  // From the registry: each SH2 shortcut alone (with those it works inside
  // of), each left out of all the machine's, all of them; against none.
  struct Case {
    std::string name;
    ShortcutSwitches shortcuts;
  };
  std::vector<Case> cases;
  for (const ShortcutRow& r : ShortcutRows())
    if (r.chip == ShortcutChip::kSh2) cases.push_back({std::string(r.name) + " alone", ShortcutSwitches::Only(r)});
  for (const ShortcutRow& r : ShortcutRows())
    if (r.chip == ShortcutChip::kSh2) cases.push_back({"all but " + std::string(r.name), ShortcutSwitches::AllBut(r)});
  cases.push_back({"all", ShortcutSwitches::AllOn()});
  for (const Game& g : games) {
    std::string error;
    const std::vector<FrameHashes> plain = RunFrames(g.rom, g.frames, g.walk, ShortcutSwitches::AllOff(), error);
    ASSERT_TRUE(error.empty()) << error;
    for (const auto& c : cases) {
      const std::vector<FrameHashes> fast = RunFrames(g.rom, g.frames, g.walk, c.shortcuts, error);
      ASSERT_TRUE(error.empty()) << error;
      ASSERT_EQ(fast.size(), plain.size());
      for (size_t f = 0; f < plain.size(); ++f) {
        const FrameHashes& a = plain[f];
        const FrameHashes& b = fast[f];
        if (a == b) continue;
        ADD_FAILURE() << g.name << ", " << c.name << ": frame " << f << " differs:"
                      << (a.picture != b.picture ? " picture" : "") << (a.sound != b.sound ? " sound" : "")
                      << (a.sdram != b.sdram ? " SDRAM" : "") << (a.frameBuffers != b.frameBuffers ? " frame buffers" : "")
                      << (a.state != b.state ? " state" : "");
        break;
      }
    }
  }
}

}  // namespace
