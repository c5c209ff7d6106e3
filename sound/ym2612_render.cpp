// YM2612 operator and channel rendering: 32 renderers (algorithm x LFO x
// interpolation) generated from one template.
#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <utility>

#include "core/target_isa.h"
#include "sound/mix_bounds.h"
#include "sound/sound.h"
#if defined(KIVO_X86_VECTORS)
#include <immintrin.h>
#define KIVO_FM_AVX2 1
#endif

// The per-sample loop is a chain of dependent table lookups; GCC's
// straight-line vectoriser packs the four operators' phase additions into
// vector registers and then pays for taking them apart again, which costs
// about a third of the speed.
#if defined(__GNUC__) && !defined(__clang__)
#define KIVO_SCALAR_LOOP __attribute__((optimize("no-tree-slp-vectorize")))
#else
#define KIVO_SCALAR_LOOP
#endif

namespace {

// Operators 1, 2, 3, 4 are slots 0, 2, 1, 3.
constexpr int kOpSlot[4] = {0, 2, 1, 3};

// The attenuation is never negative (envelope, TL and the LFO's amplitude
// modulation all add to it): the index is taken unsigned, which spares the
// lookup chain a sign extension.
inline int32_t Op(uint32_t phase, int32_t atten) {
  return Ym2612TlTable[Ym2612SineTable16[(phase >> 14) & 0xFFF] + static_cast<uint32_t>(atten)];
}

// Whether operator n (0-3 for operators 1-4) is a carrier of the algorithm.
constexpr bool IsCarrier(int alg, int op) {
  switch (alg) {
    case 4:
      return op == 1 || op == 3;
    case 5:
    case 6:
      return op != 0;
    case 7:
      return true;
    default:
      return op == 3;
  }
}

struct RenderContext {
  MixPositions out;
  int32_t count;
  int32_t volume;
  int32_t interpStep;
  int32_t interpStart;
};

// The attenuation from which an operator gives 0 at every phase.
constexpr int32_t kSilentAttenuation = 3328;

// Whether the operator gives 0 for the rest of its envelope until a key or
// register write: a decay, sustain or release that has reached silence (the
// attenuation only grows from there on, the decay's end included, and the
// LFO's amplitude modulation only adds to it).
inline bool StaysSilent(const Ym2612Slot& s) {
  if (s.envPhase < kEnvDecay || s.envPhase > kEnvRelease || (s.ssgEg & 8) || s.envStep < 0 || s.tlAtten < 0)
    return false;
  if (s.envCounter < kEnvDecayStart || s.envCounter > kEnvEnd) return false;
  if (Ym2612EnvTable[s.envCounter >> 16] + s.tlAtten < kSilentAttenuation) return false;
  if (s.envPhase == kEnvDecay) {
    if (s.sustainLevel < kEnvDecayStart || s.sustainLevel > kEnvEnd || s.sustainStep < 0) return false;
    if (Ym2612EnvTable[s.sustainLevel >> 16] + s.tlAtten < kSilentAttenuation) return false;
  }
  return true;
}

// One sample's phase advance of the four operators, with the LFO's
// frequency modulation when it runs.
template <bool Lfo>
inline void AdvancePhases(uint32_t (&phase)[4], const uint32_t (&step)[4], int32_t fms, int32_t i) {
  if constexpr (Lfo) {
    int32_t f = (Ym2612LfoFreqBuffer[i] * fms) >> 9;
    for (int n = 0; n < 4; ++n) {
      if (f) {
        int32_t prod = static_cast<int32_t>(step[n] * static_cast<uint32_t>(f));
        phase[n] += step[n] + static_cast<uint32_t>(prod >> 9);
      } else {
        phase[n] += step[n];
      }
    }
  } else {
    (void)fms, (void)i;
    for (int n = 0; n < 4; ++n) phase[n] += step[n];
  }
}

// One sample's envelope step of the four operators; an operator that
// reaches the end of its phase takes the next phase's counter, step and
// limit from its slot.
inline void AdvanceEnvelopes(int32_t (&env)[4], int32_t (&envStep)[4], int32_t (&envCmp)[4], Ym2612Slot* const (&s)[4]) {
  for (int n = 0; n < 4; ++n) {
    env[n] += envStep[n];
    if (env[n] >= envCmp[n]) {
      Ym2612Slot& sl = *s[n];
      sl.envCounter = env[n];
      Ym2612EnvPhaseEnd(sl);
      env[n] = sl.envCounter;
      envStep[n] = sl.envStep;
      envCmp[n] = sl.envCompare;
    }
  }
}

// The four operators' phases, phase steps and envelope counters, steps and
// limits from their slots before a render.
inline void LoadOperators(Ym2612Slot* const (&s)[4], uint32_t (&phase)[4], uint32_t (&step)[4], int32_t (&env)[4],
                          int32_t (&envStep)[4], int32_t (&envCmp)[4]) {
  for (int n = 0; n < 4; ++n) {
    phase[n] = s[n]->phase;
    step[n] = static_cast<uint32_t>(s[n]->phaseStep);
    env[n] = s[n]->envCounter;
    envStep[n] = s[n]->envStep;
    envCmp[n] = s[n]->envCompare;
  }
}

// The four operators' phases and envelope counters, steps and limits back
// into their slots after a render.
inline void StoreOperators(Ym2612Slot* const (&s)[4], const uint32_t (&phase)[4], const int32_t (&env)[4],
                           const int32_t (&envStep)[4], const int32_t (&envCmp)[4]) {
  for (int n = 0; n < 4; ++n) {
    s[n]->phase = phase[n];
    s[n]->envCounter = env[n];
    s[n]->envStep = envStep[n];
    s[n]->envCompare = envCmp[n];
  }
}

// ---------------------------------------------------------------- block rendering

constexpr int kBlock = 64;

// The operators (bit n for operator n + 1) whose outputs modulate operator
// op of the algorithm (the first operator's feedback aside).
constexpr int ModulatorsOf(int alg, int op) {
  switch (alg) {
    case 0:
      return op == 0 ? 0 : 1 << (op - 1);
    case 1:
      return op == 2 ? 3 : op == 3 ? 4 : 0;
    case 2:
      return op == 2 ? 2 : op == 3 ? 5 : 0;
    case 3:
      return op == 1 ? 1 : op == 3 ? 6 : 0;
    case 4:
      return op == 1 ? 1 : op == 3 ? 4 : 0;
    case 5:
      return op == 0 ? 0 : 1;
    case 6:
      return op == 1 ? 1 : 0;
    default:
      return 0;
  }
}

// An operator at an attenuation from kSilentAttenuation up to this gives 0
// at every phase: the sine table's largest entry plus the attenuation stays
// below the negative half of the TL table. The envelope's 4095, the largest
// TL's 4064 and the LFO's amplitude modulation stay within it.
constexpr int32_t kSilentAttenuationTop = kYm2612TlLength - kSilentAttenuation - 1;
static_assert(4095 + (127 << 5) + 511 <= kSilentAttenuationTop);

struct BlockBuffers {
  alignas(64) uint32_t phase[4][kBlock];  // each operator's phase before the sample's advance
  alignas(64) int32_t atten[4][kBlock];
  alignas(64) int32_t out[3][kBlock];  // outputs of operators 1-3 (the first's also when it is a carrier)
  alignas(64) int32_t sum[kBlock];
  alignas(64) int32_t fm[kBlock];  // the LFO's frequency factor
};

// How many samples of an envelope at counter env with step and compare go by
// before the one whose step reaches the compare value; INT64_MAX for never.
inline int64_t SamplesBeforePhaseEnd(int32_t env, int32_t step, int32_t cmp) {
  if (step > 0) {
    const int64_t d = int64_t{cmp} - env;
    return d <= 0 ? 0 : (d - 1) / step;
  }
  return int64_t{env} + step >= cmp ? 0 : INT64_MAX;
}

// Whether the envelope's phase ends within the next m samples (m at least
// 1), that is SamplesBeforePhaseEnd(env, step, cmp) < m, found without its
// division.
inline bool PhaseEndsWithin(int32_t env, int32_t step, int32_t cmp, int m) {
  return int64_t{env} + (step > 0 ? int64_t{step} * m : int64_t{step}) >= cmp;
}

// A channel's state while its blocks are rendered.
struct BlockChannel {
  Ym2612Channel* ch;
  Ym2612Slot* s[4];  // operators 1-4
  uint32_t phase[4], step[4];
  int32_t env[4], envStep[4], envCmp[4], tl[4], amShift[4];
  // mayBeSilent: the operator's TL lets the silence test hold. unheard: its
  // output reaches nothing for the whole call. live: it sounds somewhere in
  // the block. needed: its output reaches the block's sum.
  // flat: its attenuation holds over the block (at b.atten[n][0]).
  bool mayBeSilent[4], unheard[4], live[4], needed[4], flat[4];
  int32_t fbShift, fb0, fb1, out;
  int32_t alg;
  bool lfo;
  BlockBuffers b;
};

namespace base_isa {
#include "sound/ym2612_blocks.h"
}  // namespace base_isa
#if defined(KIVO_FM_AVX2)
KIVO_TARGET_AVX2_BEGIN
namespace avx2_isa {
#define KIVO_FM_VECTORS 1
#include "sound/ym2612_blocks.h"
#undef KIVO_FM_VECTORS
}  // namespace avx2_isa
KIVO_TARGET_AVX2_END
#endif

// Sets up the block rendering of a channel; false when it is not heard at
// all (as RenderChannel finds it). An operator whose output reaches nothing
// for the whole call (it stays silent, or all carriers stay silent) only
// advances its phase and envelope.
template <int Alg>
bool BeginBlockChannel(BlockChannel& c, Ym2612Channel& ch, bool lfo) {
  bool audible = false;
  for (int op = 0; op < 4; ++op)
    if (IsCarrier(Alg, op) && ch.slots[kOpSlot[op]].envCounter != kEnvEnd) audible = true;
  if (!audible) return false;
  c.ch = &ch;
  for (int n = 0; n < 4; ++n) {
    Ym2612Slot* s = &ch.slots[kOpSlot[n]];
    c.s[n] = s;
    c.phase[n] = s->phase;
    c.step[n] = static_cast<uint32_t>(s->phaseStep);
    c.env[n] = s->envCounter;
    c.envStep[n] = s->envStep;
    c.envCmp[n] = s->envCompare;
    c.tl[n] = s->tlAtten;
    c.amShift[n] = std::clamp(s->amShift, 0, 31);
    c.mayBeSilent[n] = Ym2612Shortcuts.SkipSilentOperators && c.tl[n] >= 0 && c.tl[n] <= (127 << 5);
    const bool silent = StaysSilent(*s);
    c.unheard[n] = c.mayBeSilent[n] && silent;
  }
  c.fbShift = std::clamp(ch.fbShift, 0, 31);
  c.fb0 = ch.fbHistory[0];
  c.fb1 = ch.fbHistory[1];
  c.out = ch.out;
  c.alg = Alg;
  c.lfo = lfo;
  return true;
}

void EndBlockChannel(const BlockChannel& c) {
  for (int n = 0; n < 4; ++n) {
    c.s[n]->phase = c.phase[n];
    c.s[n]->envCounter = c.env[n];
    c.s[n]->envStep = c.envStep[n];
    c.s[n]->envCompare = c.envCmp[n];
  }
  c.ch->fbHistory[0] = c.fb0;
  c.ch->fbHistory[1] = c.fb1;
  c.ch->out = c.out;
}

constexpr bool (*kBeginBlockChannel[8])(BlockChannel&, Ym2612Channel&, bool) = {
    BeginBlockChannel<0>, BeginBlockChannel<1>, BeginBlockChannel<2>, BeginBlockChannel<3>,
    BeginBlockChannel<4>, BeginBlockChannel<5>, BeginBlockChannel<6>, BeginBlockChannel<7>};

void RenderBlockChannels(BlockChannel* chans, int count, const RenderContext& rc) {
#if defined(KIVO_FM_AVX2)
  if (Ym2612SimdLevel >= 2) return avx2_isa::RenderBlockChannels(chans, count, rc);
#endif
  base_isa::RenderBlockChannels(chans, count, rc);
}

template <int Alg, bool Lfo, bool Interp>
KIVO_SCALAR_LOOP int32_t RenderChannel(Ym2612Channel& ch, const RenderContext& rc) {
  for (int op = 0; op < 4; ++op)
    if (IsCarrier(Alg, op) && ch.slots[kOpSlot[op]].envCounter != kEnvEnd) goto audible;
  return -1;
audible:
  Ym2612Slot* s[4] = {&ch.slots[0], &ch.slots[2], &ch.slots[1], &ch.slots[3]};
  uint32_t phase[4], step[4];
  int32_t env[4], envStep[4], envCmp[4], tl[4], amShift[4];
  LoadOperators(s, phase, step, env, envStep, envCmp);
  for (int n = 0; n < 4; ++n) {
    tl[n] = s[n]->tlAtten;
    amShift[n] = std::clamp(s[n]->amShift, 0, 31);
  }
  const int32_t fbShift = std::clamp(ch.fbShift, 0, 31);
  const int32_t fms = ch.fms;
  const int32_t lmask = ch.leftMask, rmask = ch.rightMask;
  int32_t fb0 = ch.fbHistory[0], fb1 = ch.fbHistory[1];
  int32_t prevOut = ch.prevOut, out = ch.out;
  int32_t ic = rc.interpStart;
  int32_t* left = rc.out.Left;
  int32_t* right = rc.out.Right;
  const int32_t vol = rc.volume;
  const int32_t count = rc.count;
  const int32_t interpStep = rc.interpStep;

  int32_t i = 0;
  while (i < count) {
    uint32_t p[4] = {phase[0], phase[1], phase[2], phase[3]};
    AdvancePhases<Lfo>(phase, step, fms, i);
    int32_t a[4];
    for (int n = 0; n < 4; ++n) {
      a[n] = Ym2612EnvTable[env[n] >> 16] + tl[n];
      if constexpr (Lfo) a[n] += Ym2612LfoEnvBuffer[i] >> amShift[n];
    }
    AdvanceEnvelopes(env, envStep, envCmp, s);
    uint32_t p1 = p[0] + static_cast<uint32_t>((fb0 + fb1) >> fbShift);
    fb1 = fb0;
    fb0 = Op(p1, a[0]);
    const int32_t o1 = fb0;
    const auto u = [](int32_t v) { return static_cast<uint32_t>(v); };
    int32_t sum;
    if constexpr (Alg == 0) {
      int32_t o2 = Op(p[1] + u(o1), a[1]);
      int32_t o3 = Op(p[2] + u(o2), a[2]);
      sum = Op(p[3] + u(o3), a[3]);
    } else if constexpr (Alg == 1) {
      int32_t o2 = Op(p[1], a[1]);
      int32_t o3 = Op(p[2] + u(o1) + u(o2), a[2]);
      sum = Op(p[3] + u(o3), a[3]);
    } else if constexpr (Alg == 2) {
      int32_t o2 = Op(p[1], a[1]);
      int32_t o3 = Op(p[2] + u(o2), a[2]);
      sum = Op(p[3] + u(o1) + u(o3), a[3]);
    } else if constexpr (Alg == 3) {
      int32_t o2 = Op(p[1] + u(o1), a[1]);
      int32_t o3 = Op(p[2], a[2]);
      sum = Op(p[3] + u(o2) + u(o3), a[3]);
    } else if constexpr (Alg == 4) {
      int32_t o2 = Op(p[1] + u(o1), a[1]);
      int32_t o3 = Op(p[2], a[2]);
      sum = Op(p[3] + u(o3), a[3]) + o2;
    } else if constexpr (Alg == 5) {
      int32_t o2 = Op(p[1] + u(o1), a[1]);
      int32_t o3 = Op(p[2] + u(o1), a[2]);
      sum = Op(p[3] + u(o1), a[3]) + o3 + o2;
    } else if constexpr (Alg == 6) {
      int32_t o2 = Op(p[1] + u(o1), a[1]);
      int32_t o3 = Op(p[2], a[2]);
      sum = Op(p[3], a[3]) + o3 + o2;
    } else {
      int32_t o2 = Op(p[1], a[1]);
      int32_t o3 = Op(p[2], a[2]);
      sum = Op(p[3], a[3]) + o3 + o2 + o1;
    }
    out = sum >> 14;
    if constexpr (Alg >= 4) out = std::clamp(out, -0x5FFF, 0x5FFF);
    if constexpr (Interp) {
      ic += interpStep;
      if (ic & 0x4000) {
        ic &= 0x3FFF;
        int32_t blend = (out * (ic ^ 0x3FFF) + prevOut * ic) >> 14;
        MixAdd(left[i], ((blend & lmask) * vol) >> 8);
        MixAdd(right[i], ((blend & rmask) * vol) >> 8);
        ++i;
      }
      prevOut = out;
    } else {
      MixAdd(left[i], ((out & lmask) * vol) >> 8);
      MixAdd(right[i], ((out & rmask) * vol) >> 8);
      ++i;
    }
  }

  StoreOperators(s, phase, env, envStep, envCmp);
  ch.fbHistory[0] = fb0;
  ch.fbHistory[1] = fb1;
  ch.prevOut = prevOut;
  ch.out = out;
  return ic;
}

using Renderer = int32_t (*)(Ym2612Channel&, const RenderContext&);

template <int... Alg>
constexpr auto MakeRow(bool lfo, bool interp, std::integer_sequence<int, Alg...>) {
  struct Row {
    Renderer r[8];
  };
  Row row{};
  int k = 0;
  ((row.r[k++] =
        lfo ? (interp ? RenderChannel<Alg, true, true> : RenderChannel<Alg, true, false>)
            : (interp ? RenderChannel<Alg, false, true> : RenderChannel<Alg, false, false>)),
   ...);
  return row;
}

struct RendererTable {
  Renderer entries[32];
  RendererTable() {
    for (int type = 0; type < 4; ++type) {
      bool lfo = type & 1, interp = type & 2;
      auto row = MakeRow(lfo, interp, std::make_integer_sequence<int, 8>{});
      for (int a = 0; a < 8; ++a) entries[a + 8 * type] = row.r[a];
    }
  }
};

const RendererTable Ym2612RendererTable;

// Stores v into out[0] to out[run - 1], four at a time where the run is that
// long (the last four ending at the run's end).
inline void FillRun(int32_t* out, int32_t v, int32_t run) {
  if (run < 4) {
    for (int32_t k = 0; k < run; ++k) out[k] = v;
    return;
  }
  const int32_t four[4] = {v, v, v, v};
  int32_t k = 0;
  for (; k + 4 <= run; k += 4) std::memcpy(out + k, four, sizeof four);
  if (k < run) std::memcpy(out + run - 4, four, sizeof four);
}

// The LFO's values of count samples into the LFO buffers, advancing its
// counter. Each sample's counter picks the table entry by bits 18-27, so the
// samples go by in runs that share one entry.
void FillLfo(Ym2612Chip& c, int32_t count) {
  constexpr uint32_t kEntryMask = (1u << 18) - 1;
  const uint32_t step = static_cast<uint32_t>(c.lfoStep);
  uint32_t counter = c.lfoCounter;
  int32_t i = 0;
  while (i < count) {
    counter += step;
    const uint32_t x = (counter >> 18) & 0x3FF;
    // The samples after this one whose counters stay below the entry's end.
    const uint32_t more = (kEntryMask - (counter & kEntryMask)) / step;
    const int32_t run = static_cast<int32_t>(std::min<uint32_t>(more, static_cast<uint32_t>(count - i - 1))) + 1;
    FillRun(Ym2612LfoEnvBuffer + i, Ym2612LfoEnvTable[x], run);
    FillRun(Ym2612LfoFreqBuffer + i, Ym2612LfoFreqTable[x], run);
    counter += step * static_cast<uint32_t>(run - 1);
    i += run;
  }
  c.lfoCounter = counter;
}

}  // namespace

Ym2612ShortcutsRecord Ym2612Shortcuts;

int Ym2612HostSimdLevel() { return HostVectorLevel() == kVectorAvx2 ? 2 : 0; }
int Ym2612SimdLevel = Ym2612HostSimdLevel();

void Ym2612CalcSlotFrequency(Ym2612Slot& s, int32_t step, int32_t kc) {
  kc &= 31;
  int32_t det = Ym2612DetuneTable[(s.detune & 7) * 32 + kc];
  s.phaseStep = static_cast<int32_t>((static_cast<uint32_t>(step) + static_cast<uint32_t>(det)) *
                                     static_cast<uint32_t>(s.mul));
  int32_t k = kc >> std::clamp(s.ksShift, 0, 3);
  if (k == s.ksr) return;
  s.ksr = k;
  s.attackStep = Ym2612AttackRateStep(s.attackRate, k);
  s.decayStep = Ym2612DecayRateStep(s.decayRate, k);
  s.sustainStep = Ym2612DecayRateStep(s.sustainRate, k);
  s.releaseStep = Ym2612DecayRateStep(s.releaseRate, k);
  switch (s.envPhase) {
    case kEnvAttack:
      s.envStep = s.attackStep;
      break;
    case kEnvDecay:
      s.envStep = s.decayStep;
      break;
    case kEnvSustain:
      if (s.envCounter < kEnvEnd) s.envStep = s.sustainStep;
      break;
    case kEnvRelease:
      if (s.envCounter < kEnvEnd) s.envStep = s.releaseStep;
      break;
    default:
      break;
  }
}

namespace {
int32_t BlockStep(int32_t fnum, int32_t block) {
  return static_cast<int32_t>(static_cast<uint32_t>(Ym2612FreqStepTable[fnum & 0x7FF]) >>
                              (7 - (block & 7)));
}
}  // namespace

void Ym2612CalcChannelFrequency(Ym2612Channel& ch) {
  int32_t step = BlockStep(ch.fnum[0], ch.block[0]);
  for (Ym2612Slot& s : ch.slots) Ym2612CalcSlotFrequency(s, step, ch.keyCode[0]);
}

void Ym2612Update(MixPositions positions, int32_t count) {
  Ym2612Chip& c = Ym2612;
  count = MixBoundCount(positions, count);
  for (int n = 0; n < 6; ++n) {
    Ym2612Channel& ch = c.channels[n];
    if (ch.slots[0].phaseStep != -1) continue;
    if (n == 2 && (c.mode & 0x40)) {
      static const int kEntry[4] = {2, 1, 3, 0};  // slot 0, 1, 2, 3
      for (int sl : {0, 2, 1, 3}) {
        int e = kEntry[sl];
        Ym2612CalcSlotFrequency(ch.slots[sl], BlockStep(ch.fnum[e], ch.block[e]), ch.keyCode[e]);
      }
    } else {
      Ym2612CalcChannelFrequency(ch);
    }
  }
  int type = (c.interpStep & 0x4000) ? 0 : 16;
  if (c.lfoStep != 0) {
    if (count > 0) FillLfo(c, count);
    type += 8;
  }
  if (count <= 0) return;
  RenderContext rc{positions, count, Ym2612Volume & 0x1FF, c.interpStep, c.interpCounter & 0x3FFF};
  if (!(type & 16) && Ym2612Shortcuts.RenderBlocks) {
    BlockChannel chans[6];
    int k = 0;
    for (int n = 0; n < 6; ++n) {
      if (n == 5 && c.dacEnable) break;
      Ym2612Channel& ch = c.channels[n];
      const bool lfo = (type & 8) != 0;
      if (kBeginBlockChannel[ch.algorithm & 7](chans[k], ch, lfo)) ++k;
    }
    RenderBlockChannels(chans, k, rc);
    for (int n = 0; n < k; ++n) EndBlockChannel(chans[n]);
    return;
  }
  int32_t reached = -1;
  for (int n = 0; n < 6; ++n) {
    if (n == 5 && c.dacEnable) break;
    Ym2612Channel& ch = c.channels[n];
    int32_t r = Ym2612RendererTable.entries[(ch.algorithm & 7) + type](ch, rc);
    if (r >= 0) reached = r;
  }
  if (type & 16 && reached >= 0) c.interpCounter = reached;
}
