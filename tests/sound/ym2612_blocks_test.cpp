// The FM channels rendered in blocks against the sample-by-sample renderer:
// from the same chip state, every algorithm with and without the LFO and
// interpolation, over render calls of many lengths (inside a block, at its
// edges, over several blocks) and with operators that fall silent, start
// from silence or never sound (the first operators of some channels among
// them), both must add the same samples and leave the
// same chip behind, with the silent operators skipped and without, in the
// baseline instruction set and with the host's vectors.
#include <cstring>
#include <random>
#include <string>

#include "sound_fixture.h"

using namespace sound_test;

namespace {

struct Case {
  int algorithm;
  bool lfo;
  bool interp;
  int rate;
};

// The patch of one channel: the operators' TL, rates and levels are drawn so
// that some never sound (TL 127), some decay to silence within a few
// samples, some hold and some start in their attack.
void Patch(std::mt19937& rng, int ch, int algorithm, bool lfo) {
  auto r = [&](int n) { return static_cast<int>(rng() % n); };
  const int part = ch / 3, c = ch % 3;
  YmWrite(part, 0xB0 + c, (r(8) << 3) | algorithm);
  YmWrite(part, 0xB4 + c, 0xC0 | (lfo ? (r(4) << 4) | r(8) : 0));
  for (int s = 0; s < 4; ++s) {
    const int kind = r(5);
    YmWrite(part, 0x30 + 4 * s + c, r(128));
    YmWrite(part, 0x40 + 4 * s + c, kind == 0 ? 127 : kind == 1 ? 100 + r(28) : r(48));
    YmWrite(part, 0x50 + 4 * s + c, (r(4) << 6) | (kind == 4 ? r(12) : 20 + r(12)));
    YmWrite(part, 0x60 + 4 * s + c, (r(2) << 7) | (kind == 2 ? 24 + r(8) : r(32)));
    YmWrite(part, 0x70 + 4 * s + c, kind == 2 ? 20 + r(12) : r(32));
    YmWrite(part, 0x80 + 4 * s + c, kind == 2 ? 0xF0 | r(16) : r(256));
  }
  YmWrite(part, 0xA4 + c, r(64));
  YmWrite(part, 0xA0 + c, r(256));
  YmWrite(0, 0x28, (r(16) << 4) | c | (part << 2));
}

struct Snapshot {
  Ym2612Chip chip;
  std::vector<int32_t> left, right;
};

Snapshot Take(int count) {
  return {Ym2612, std::vector<int32_t>(MixBufferLeft, MixBufferLeft + count),
          std::vector<int32_t>(MixBufferRight, MixBufferRight + count)};
}

void Put(const Snapshot& s) {
  Ym2612 = s.chip;
  std::copy(s.left.begin(), s.left.end(), MixBufferLeft);
  std::copy(s.right.begin(), s.right.end(), MixBufferRight);
}

// Renders count samples from the snapshot with the given shortcuts and
// instruction set level.
Snapshot Render(const Snapshot& from, int count, bool blocks, bool skipOperators, int simd = 0) {
  Put(from);
  Ym2612SimdLevel = simd;
  Ym2612Shortcuts.RenderBlocks = blocks;
  Ym2612Shortcuts.SkipSilentOperators = skipOperators;
  Ym2612Update({MixBufferLeft, MixBufferRight}, count);
  Ym2612SimdLevel = Ym2612HostSimdLevel();
  return Take(count);
}

// What differs between two rendered results, empty when nothing does.
std::string Difference(const Snapshot& a, const Snapshot& b) {
  for (size_t i = 0; i < a.left.size(); ++i) {
    if (a.left[i] != b.left[i]) return "left sample " + std::to_string(i);
    if (a.right[i] != b.right[i]) return "right sample " + std::to_string(i);
  }
  if (a.chip.lfoCounter != b.chip.lfoCounter) return "LFO counter";
  if (a.chip.interpCounter != b.chip.interpCounter) return "interpolation counter";
  for (int n = 0; n < 6; ++n)
    if (std::memcmp(&a.chip.channels[n], &b.chip.channels[n], sizeof(Ym2612Channel)) != 0)
      return "channel " + std::to_string(n) + " state";
  return {};
}

const int kLengths[] = {1, 2, 3, 7, 63, 64, 65, 100, 127, 128, 129, 191, 300, 735, 882};

class Ym2612Blocks : public ::testing::TestWithParam<Case> {};

TEST_P(Ym2612Blocks, MatchTheSampleBySampleRenderer) {
  const Case& c = GetParam();
  std::mt19937 rng(1000 * c.algorithm + 10 * c.lfo + c.interp);
  int64_t heard = 0;
  for (int round = 0; round < 4; ++round) {
    ResetSound(c.rate);
    Ym2612Improvement = c.interp;
    Ym2612Init(kYm2612ClockNtsc);
    Ym2612Volume = 200 + static_cast<int>(rng() % 312);
    for (int ch = 0; ch < 6; ++ch) Patch(rng, ch, c.algorithm, c.lfo);
    // Every other round the first operators of channels 2 and 4 never
    // sound: the feedback chains then skip channels between those that run.
    if (round % 2 == 1)
      for (const int ch : {1, 3}) YmWrite(ch / 3, 0x40 + ch % 3, 127);
    YmWrite(0, 0x22, c.lfo ? 0x08 | static_cast<int>(rng() % 8) : 0);
    // Looping and alternating envelopes, and counters a whole number of steps
    // short of their phase's end, only come from a loaded state.
    for (auto& ch : Ym2612.channels) {
      for (auto& s : ch.slots) {
        if (rng() % 4 == 0) s.ssgEg = 8 | static_cast<int>(rng() % 8);
        const int64_t shortBy = int64_t{s.envStep} * (rng() % 200);
        if (rng() % 2 == 0 && s.envStep > 0 && shortBy <= s.envCompare)
          s.envCounter = static_cast<int32_t>(s.envCompare - shortBy);
        // A loaded counter may also run onto the end of the table itself.
        if (rng() % 4 == 0 && s.envStep > 0 && s.envPhase >= kEnvSustain &&
            kEnvEnd - shortBy >= kEnvDecayStart) {
          s.envCompare = kEnvEnd + 1;
          s.envCounter = static_cast<int32_t>(kEnvEnd - shortBy);
        }
      }
    }
    for (int call = 0; call < 24; ++call) {
      const int count = kLengths[rng() % std::size(kLengths)];
      for (int i = 0; i < count; ++i) {
        MixBufferLeft[i] = static_cast<int32_t>(rng() % 2001) - 1000;
        MixBufferRight[i] = static_cast<int32_t>(rng() % 2001) - 1000;
      }
      const Snapshot from = Take(count);
      const Snapshot plain = Render(from, count, false, false);
      for (const int simd : {0, Ym2612HostSimdLevel()})
        for (const bool skip : {false, true}) {
          const std::string d =
              Difference(plain, Render(from, count, true, skip, simd));
          ASSERT_TRUE(d.empty()) << "round " << round << " call " << call << " (" << count
                                 << " samples" << (simd ? ", vectors" : "")
                                 << (skip ? ", silent operators skipped" : "")
                                 << "): " << d;
        }
      for (int i = 0; i < count; ++i) heard += plain.left[i] != from.left[i];
      Put(plain);
      // Keys and levels change between the calls.
      const int ch = static_cast<int>(rng() % 6);
      const int part = ch / 3, cc = ch % 3;
      switch (rng() % 4) {
        case 0:
          YmWrite(0, 0x28, (static_cast<int>(rng() % 16) << 4) | cc | (part << 2));
          break;
        case 1:
          YmWrite(part, 0x40 + 4 * static_cast<int>(rng() % 4) + cc, static_cast<int>(rng() % 128));
          break;
        case 2:
          Patch(rng, ch, c.algorithm, c.lfo);
          break;
        default:
          break;
      }
    }
  }
  EXPECT_GT(heard, 1000) << "the patches hardly sound";
  Ym2612Shortcuts = Ym2612ShortcutsRecord{};
  Ym2612Improvement = false;
  Ym2612Volume = 256;
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (int alg = 0; alg < 8; ++alg)
    for (const bool lfo : {false, true})
      for (const bool interp : {false, true})
        cases.push_back({alg, lfo, interp, interp ? 22050 : 44100});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryAlgorithm, Ym2612Blocks, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           const Case& c = info.param;
                           return "Algorithm" + std::to_string(c.algorithm) + (c.lfo ? "Lfo" : "") +
                                  (c.interp ? "Interpolated" : "");
                         });

}  // namespace
