// The FM renderers against a plain, sample-by-sample model of the chip's
// rendering rules: random patches over every algorithm, with and without the
// LFO and interpolation, must give the same samples and leave the same chip
// state behind.
#include <random>

#include "sound_fixture.h"

using namespace sound_test;

namespace {

// Operators 1, 2, 3, 4 are slots 0, 2, 1, 3.
constexpr int kOp[4] = {0, 2, 1, 3};

// Called once the counter has reached envCompare. Each case puts the counter on the exact start of
// the next phase, dropping any overshoot, and loads that phase's step and limit. Attack runs from
// 0 to 0x10000000, the later phases on to 0x20000000, which is silence.
void RefPhaseEnd(Ym2612Slot& s) {
  switch (s.envPhase) {
    case 0:  // attack
      s.envCounter = 0x10000000;
      s.envStep = s.decayStep;
      s.envCompare = s.sustainLevel;
      s.envPhase = 1;
      break;
    case 1:  // decay
      s.envCounter = s.sustainLevel;
      s.envStep = s.sustainStep;
      s.envCompare = 0x20000000;
      s.envPhase = 2;
      break;
    case 2:  // sustain
      // Without the SSG-EG enable bit (8), or with its hold bit (1), the envelope stops at the
      // end. The limit is one above the counter and the step is 0, so this phase end does not fire
      // again.
      if ((s.ssgEg & 8) == 0 || (s.ssgEg & 1)) {
        s.envCounter = 0x20000000;
        s.envStep = 0;
        s.envCompare = 0x20000001;
      } else {
        // Repeating shapes go back to the start of the attack instead.
        s.envCounter = 0;
        s.envPhase = 0;
        s.envStep = s.attackStep;
        s.envCompare = 0x10000000;
      }
      // With the alternate bit (2) set, bit 4 flips at each end: 0xA becomes 0xE, then 0xA again.
      if (s.ssgEg & 8) s.ssgEg ^= (s.ssgEg & 2) * 2;
      break;
    case 3:  // release
      s.envCounter = 0x20000000;
      s.envStep = 0;
      s.envCompare = 0x20000001;
      break;
    default:
      break;
  }
}

// Bits 14 to 25 of the phase pick one of 4096 sine entries, so a full cycle is 0x4000000 and
// higher bits fall away. The sine entry is itself an index into the level table, and the
// attenuation a is added to it before the lookup.
int32_t RefOp(uint32_t p, int32_t a) {
  return Ym2612TlTable[Ym2612SineTable[(p >> 14) & 0xFFF] + a];
}

// Tells which operators are heard directly. Columns are in operator order 1 to 4, not slot order,
// so callers map to slots through kOp.
bool RefCarrier(int alg, int op) {
  static const bool k[8][4] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1},
                               {0, 1, 0, 1}, {0, 1, 1, 1}, {0, 1, 1, 1}, {1, 1, 1, 1}};
  return k[alg][op];
}

// A null rate gives step 0 whatever the key scaling, so that phase stands still; other rates are
// offset by k.
int32_t RateEntry(const int32_t* table, int32_t rate, int32_t k) {
  return rate == kYm2612NullRate ? 0 : table[rate + k];
}

// Works out the phase step from pitch, detune and multiple, in unsigned arithmetic so that a
// negative detune or an overflow wraps. Detune rows hold 32 key codes: detune 1 with key code 5
// reads entry 37.
void RefCalcSlot(Ym2612Slot& s, int32_t step, int32_t kc) {
  s.phaseStep = static_cast<int32_t>(
      (static_cast<uint32_t>(step) + static_cast<uint32_t>(Ym2612DetuneTable[s.detune * 32 + kc])) *
      static_cast<uint32_t>(s.mul));
  int32_t k = kc >> s.ksShift;
  // The envelope steps depend on the pitch only through k, so they are kept when it has not
  // changed. The phase step above is refreshed either way.
  if (k == s.ksr) return;
  s.ksr = k;
  s.attackStep = RateEntry(Ym2612AttackRateTable, s.attackRate, k);
  s.decayStep = RateEntry(Ym2612DecayRateTable, s.decayRate, k);
  s.sustainStep = RateEntry(Ym2612DecayRateTable, s.sustainRate, k);
  s.releaseStep = RateEntry(Ym2612DecayRateTable, s.releaseRate, k);
  // envStep is a copy of the current phase's step and has to be renewed too. An envelope already
  // at 0x20000000 keeps its step of 0.
  if (s.envPhase == 0)
    s.envStep = s.attackStep;
  else if (s.envPhase == 1)
    s.envStep = s.decayStep;
  else if (s.envCounter < 0x20000000)
    s.envStep = s.envPhase == 2 ? s.sustainStep : s.releaseStep;
}

// The table holds the steps for block 7, and each block below halves them: block 4 shifts right by
// 3.
int32_t BlockStep(int32_t fnum, int32_t block) {
  return static_cast<int32_t>(static_cast<uint32_t>(Ym2612FreqStepTable[fnum]) >> (7 - block));
}

void RefRender(Ym2612Chip& c, Ym2612Channel& ch, bool lfo, bool interp, const int32_t* lfoEnv,
               const int32_t* lfoFreq, int32_t* left, int32_t* right, int count, int32_t& reached) {
  // A channel whose carriers have all reached silence is skipped whole: its phases, envelopes and
  // feedback stay frozen, and reached is left as it was.
  bool audible = false;
  for (int op = 0; op < 4; ++op)
    if (RefCarrier(ch.algorithm, op) && ch.slots[kOp[op]].envCounter != 0x20000000) audible = true;
  if (!audible) return;
  // Every channel starts from the same chip counter, so this works on a copy; advancing the chip's
  // own would shift the channels after it.
  int32_t counter = c.interpCounter;
  const int32_t vol = Ym2612Volume & 0x1FF;
  int i = 0;
  // i counts output samples. With interpolation one of them may take several passes, which all use
  // the same LFO entry.
  while (i < count) {
    uint32_t p[4];
    int32_t a[4];
    for (int op = 0; op < 4; ++op) {
      Ym2612Slot& s = ch.slots[kOp[op]];
      // The sample uses the phase from before the step; the advance counts from the next one.
      p[op] = s.phase;
      if (lfo) {
        // Vibrato changes the step by f/512 of itself: a step of 4096 with f = 8 moves by 4160. A
        // negative f slows the phase down.
        int32_t f = (lfoFreq[i] * ch.fms) >> 9;
        if (f != 0)
          s.phase += static_cast<uint32_t>(s.phaseStep) +
                     static_cast<uint32_t>(static_cast<int32_t>(static_cast<uint32_t>(s.phaseStep) *
                                                                static_cast<uint32_t>(f)) >>
                                           9);
        else
          s.phase += static_cast<uint32_t>(s.phaseStep);
      } else {
        s.phase += static_cast<uint32_t>(s.phaseStep);
      }
    }
    for (int op = 0; op < 4; ++op) {
      Ym2612Slot& s = ch.slots[kOp[op]];
      // Read before the envelope advances below. The counter's upper half is the table index: the
      // attack covers 0 to 0xFFF, and silence is entry 0x2000.
      a[op] = Ym2612EnvTable[s.envCounter >> 16] + s.tlAtten;
      if (lfo) a[op] += lfoEnv[i] >> s.amShift;
    }
    for (int op = 0; op < 4; ++op) {
      Ym2612Slot& s = ch.slots[kOp[op]];
      s.envCounter += s.envStep;
      if (s.envCounter >= s.envCompare) RefPhaseEnd(s);
    }
    // Operator 1 is modulated by the sum of its own last two outputs. The older value has to be
    // shifted along before the new one replaces it.
    int32_t fb = (ch.fbHistory[0] + ch.fbHistory[1]) >> ch.fbShift;
    p[0] += static_cast<uint32_t>(fb);
    ch.fbHistory[1] = ch.fbHistory[0];
    ch.fbHistory[0] = RefOp(p[0], a[0]);
    const int32_t o1 = ch.fbHistory[0];
    // Modulation can be negative; adding it as unsigned wraps the phase instead of overflowing a
    // signed value.
    auto u = [](int32_t v) { return static_cast<uint32_t>(v); };
    int32_t o2, o3, o4, sum;
    // Within each case an operator is computed only after those that modulate it. o1 is ready for
    // all of them.
    switch (ch.algorithm) {
      case 0:
        p[1] += u(o1), o2 = RefOp(p[1], a[1]);
        p[2] += u(o2), o3 = RefOp(p[2], a[2]);
        p[3] += u(o3), sum = RefOp(p[3], a[3]);
        break;
      // Operators 1 and 2 together modulate 3, which modulates 4.
      case 1:
        o2 = RefOp(p[1], a[1]);
        p[2] += u(o1 + o2), o3 = RefOp(p[2], a[2]);
        p[3] += u(o3), sum = RefOp(p[3], a[3]);
        break;
      // Operator 2 modulates 3; then 1 and 3 together modulate 4.
      case 2:
        o2 = RefOp(p[1], a[1]);
        p[2] += u(o2), o3 = RefOp(p[2], a[2]);
        p[3] += u(o1 + o3), sum = RefOp(p[3], a[3]);
        break;
      // Operator 1 modulates 2; then 2 and 3 together modulate 4.
      case 3:
        p[1] += u(o1), o2 = RefOp(p[1], a[1]);
        o3 = RefOp(p[2], a[2]);
        p[3] += u(o2 + o3), sum = RefOp(p[3], a[3]);
        break;
      // Two separate pairs, 1 into 2 and 3 into 4, are added.
      case 4:
        p[1] += u(o1), o2 = RefOp(p[1], a[1]);
        o3 = RefOp(p[2], a[2]);
        p[3] += u(o3), o4 = RefOp(p[3], a[3]);
        sum = o4 + o2;
        break;
      // Operator 1 modulates each of the other three.
      case 5:
        p[1] += u(o1), p[2] += u(o1), p[3] += u(o1);
        o2 = RefOp(p[1], a[1]), o3 = RefOp(p[2], a[2]), o4 = RefOp(p[3], a[3]);
        sum = o4 + o3 + o2;
        break;
      // Operator 1 modulates only 2; 3 and 4 sound unmodulated.
      case 6:
        p[1] += u(o1), o2 = RefOp(p[1], a[1]);
        o3 = RefOp(p[2], a[2]), o4 = RefOp(p[3], a[3]);
        sum = o4 + o3 + o2;
        break;
      default:
        o2 = RefOp(p[1], a[1]), o3 = RefOp(p[2], a[2]), o4 = RefOp(p[3], a[3]);
        sum = o4 + o3 + o2 + o1;
        break;
    }
    ch.out = sum >> 14;
    // Only these algorithms add several carriers, so only they are limited: 0x6000 becomes 0x5FFF.
    if (ch.algorithm >= 4) {
      if (ch.out > 0x5FFF) ch.out = 0x5FFF;
      if (ch.out < -0x5FFF) ch.out = -0x5FFF;
    }
    if (!interp) {
      // Adds to what the buffer already holds. A volume of 256 leaves the sample unchanged, and
      // the mask decides whether this side hears it.
      left[i] += ((ch.out & ch.leftMask) * vol) >> 8;
      right[i] += ((ch.out & ch.rightMask) * vol) >> 8;
      ++i;
      continue;
    }
    // Bit 14 says that an output sample is due. From 0, a step of 0x2000 gives 0x2000 and no
    // output, then 0x4000, one output and a counter of 0.
    counter += c.interpStep;
    if (counter & 0x4000) {
      counter &= 0x3FFF;
      // The remainder blends the two latest chip samples: at 0x1000 the new one weighs 0x2FFF and
      // the old one 0x1000.
      ch.prevOut = (ch.out * (counter ^ 0x3FFF) + ch.prevOut * counter) >> 14;
      left[i] += ((ch.prevOut & ch.leftMask) * vol) >> 8;
      right[i] += ((ch.prevOut & ch.rightMask) * vol) >> 8;
      ++i;
    }
    // Puts the unblended sample back, since prevOut held the mix for a moment and the next blend
    // needs the raw value.
    ch.prevOut = ch.out;
  }
  reached = counter;
}

void RefUpdate(Ym2612Chip& c, int32_t* left, int32_t* right, int count) {
  for (int n = 0; n < 6; ++n) {
    Ym2612Channel& ch = c.channels[n];
    // A phase step of -1 in slot 0 marks a channel whose steps are due; the others keep theirs.
    if (ch.slots[0].phaseStep != -1) continue;
    // In this mode the third channel has a pitch per operator: slot 3 uses the channel's own entry
    // 0, the rest entries 1 to 3.
    if (n == 2 && (c.mode & 0x40)) {
      const int order[4][2] = {{0, 2}, {2, 3}, {1, 1}, {3, 0}};  // slot, entry
      for (auto& o : order)
        RefCalcSlot(ch.slots[o[0]], BlockStep(ch.fnum[o[1]], ch.block[o[1]]), ch.keyCode[o[1]]);
    } else {
      for (Ym2612Slot& s : ch.slots)
        RefCalcSlot(s, BlockStep(ch.fnum[0], ch.block[0]), ch.keyCode[0]);
    }
  }
  // A step of 0x4000 means one chip sample per output sample, which needs no blending.
  const bool interp = (c.interpStep & 0x4000) == 0;
  std::vector<int32_t> lfoEnv(count + 1), lfoFreq(count + 1);
  const bool lfo = c.lfoStep != 0;
  if (lfo) {
    // The LFO advances once per output sample, before the lookup, and all channels share the
    // result. It moves even when no channel is audible. Bits 18 to 27 pick one of 1024 entries.
    for (int i = 0; i < count; ++i) {
      c.lfoCounter += static_cast<uint32_t>(c.lfoStep);
      int x = (c.lfoCounter >> 18) & 0x3FF;
      lfoEnv[i] = Ym2612LfoEnvTable[x];
      lfoFreq[i] = Ym2612LfoFreqTable[x];
    }
  }
  // Stays -1 when every channel is skipped, and the chip's counter is then left alone.
  int32_t reached = -1;
  for (int n = 0; n < 6; ++n) {
    // With the DAC on, the sixth channel is not rendered and its state does not move.
    if (n == 5 && c.dacEnable) continue;
    RefRender(c, c.channels[n], lfo, interp, lfoEnv.data(), lfoFreq.data(), left, right, count,
              reached);
  }
  if (interp && reached >= 0) c.interpCounter = reached;
}

// A random but sounding patch on every channel through the registers.
void RandomPatch(std::mt19937& rng) {
  auto r = [&](int n) { return static_cast<int>(rng() % n); };
  for (int ch = 0; ch < 6; ++ch) {
    int part = ch / 3, c = ch % 3;
    YmWrite(part, 0xB0 + c, r(256) & 0x3F);
    YmWrite(part, 0xB4 + c, r(256) & 0xF7);
    for (int s = 0; s < 4; ++s) {
      YmWrite(part, 0x30 + 4 * s + c, r(128));
      // Three in four levels are below 40, near full volume, so that most patches can be heard.
      YmWrite(part, 0x40 + 4 * s + c, r(4) == 0 ? r(128) : r(40));
      YmWrite(part, 0x50 + 4 * s + c, (r(4) << 6) | (r(3) ? 20 + r(12) : r(32)));
      YmWrite(part, 0x60 + 4 * s + c, (r(2) << 7) | r(32));
      YmWrite(part, 0x70 + 4 * s + c, r(32));
      YmWrite(part, 0x80 + 4 * s + c, r(256));
    }
    YmWrite(part, 0xA4 + c, r(64));
    YmWrite(part, 0xA0 + c, r(256));
    YmWrite(0, 0x28, (r(16) << 4) | c | (part << 2));
  }
  // Half of the patches use the separate operator pitches of the third channel.
  if (r(2)) {
    YmWrite(0, 0x27, 0x40);
    for (int e = 0; e < 3; ++e) {
      YmWrite(0, 0xAC + e, r(64));
      YmWrite(0, 0xA8 + e, r(256));
    }
  }
  YmWrite(0, 0x22, r(2) ? 0x08 | r(8) : 0);
  if (r(4) == 0) YmWrite(0, 0x2B, 0x80);
  // SSG-EG bits only come from a loaded state.
  for (auto& ch : Ym2612.channels)
    for (auto& s : ch.slots)
      if (r(3) == 0) s.ssgEg = r(16);
}

// Non-fatal checks, so one run lists every field that differs; the caller stops afterwards.
void ExpectSameChip(const Ym2612Chip& a, const Ym2612Chip& b, const std::string& where) {
  EXPECT_EQ(a.lfoCounter, b.lfoCounter) << where;
  EXPECT_EQ(a.interpCounter, b.interpCounter) << where;
  for (int n = 0; n < 6; ++n) {
    const Ym2612Channel &x = a.channels[n], &y = b.channels[n];
    EXPECT_EQ(x.fbHistory[0], y.fbHistory[0]) << where << " ch " << n;
    EXPECT_EQ(x.fbHistory[1], y.fbHistory[1]) << where << " ch " << n;
    EXPECT_EQ(x.out, y.out) << where << " ch " << n;
    EXPECT_EQ(x.prevOut, y.prevOut) << where << " ch " << n;
    for (int k = 0; k < 4; ++k) {
      const Ym2612Slot &s = x.slots[k], &t = y.slots[k];
      EXPECT_EQ(s.phase, t.phase) << where << " ch " << n << " slot " << k;
      EXPECT_EQ(s.phaseStep, t.phaseStep) << where << " ch " << n << " slot " << k;
      EXPECT_EQ(s.envPhase, t.envPhase) << where << " ch " << n << " slot " << k;
      EXPECT_EQ(s.envCounter, t.envCounter) << where << " ch " << n << " slot " << k;
      EXPECT_EQ(s.envStep, t.envStep) << where << " ch " << n << " slot " << k;
      EXPECT_EQ(s.envCompare, t.envCompare) << where << " ch " << n << " slot " << k;
      EXPECT_EQ(s.ksr, t.ksr) << where << " ch " << n << " slot " << k;
      EXPECT_EQ(s.ssgEg, t.ssgEg) << where << " ch " << n << " slot " << k;
    }
  }
}

}  // namespace

TEST(Ym2612Reference, RenderersFollowTheSampleBySampleModel) {
  std::mt19937 rng(2612);
  struct Setting {
    int rate;
    bool interp;
    int volume;
  };
  const Setting settings[] = {{44100, false, 256}, {44100, true, 256}, {22050, false, 300},
                              {22050, true, 200},  {11025, true, 511}, {11025, false, 256}};
  int compared = 0;
  int64_t heard = 0;
  for (const Setting& st : settings) {
    for (int round = 0; round < 12; ++round) {
      ResetSound(st.rate);
      Ym2612Improvement = st.interp;
      Ym2612Init(kYm2612ClockNtsc);
      Ym2612Volume = st.volume;
      RandomPatch(rng);
      // Several render calls in a row, with key changes between them.
      for (int call = 0; call < 6; ++call) {
        // The first call has length 0: pending steps must still be worked out, with no samples
        // produced. Later calls go up to 882, the size of the buffers.
        const int count = call == 0 ? 0 : static_cast<int>(rng() % 883);
        // Copied before Ym2612Update runs, so both sides start from the same state.
        Ym2612Chip model = Ym2612;
        std::vector<int32_t> l(882), r(882);
        // Rendering adds to the buffers, so they start at zero like the model's.
        std::fill(MixBufferLeft, MixBufferLeft + 882, 0);
        std::fill(MixBufferRight, MixBufferRight + 882, 0);
        Ym2612Update({MixBufferLeft, MixBufferRight}, count);
        RefUpdate(model, l.data(), r.data(), count);
        const std::string where = "rate " + std::to_string(st.rate) + (st.interp ? " interp" : "") +
                                  " round " + std::to_string(round) + " call " +
                                  std::to_string(call);
        for (int i = 0; i < count; ++i) {
          ASSERT_EQ(MixBufferLeft[i], l[i]) << where << " sample " << i;
          ASSERT_EQ(MixBufferRight[i], r[i]) << where << " sample " << i;
          heard += l[i] != 0;
        }
        ExpectSameChip(Ym2612, model, where);
        if (::testing::Test::HasFailure()) return;
        ++compared;
        const int ch = static_cast<int>(rng() % 6);
        // Channels 3 to 5 are selected by codes 4 to 6: channel 4 is 1 | 4 = 5. The upper four
        // bits press or release single operators.
        YmWrite(0, 0x28, (static_cast<int>(rng() % 16) << 4) | (ch % 3) | (ch >= 3 ? 4 : 0));
        if (rng() % 3 == 0) YmWrite(ch / 3, 0xA0 + ch % 3, static_cast<int>(rng() % 256));
      }
    }
  }
  EXPECT_EQ(compared, 6 * 12 * 6);
  EXPECT_GT(heard, 100000) << heard;  // the patches do sound
  Ym2612Improvement = false;
  Ym2612Volume = 256;
}

TEST(Ym2612Reference, RandomWriteStreamsStayInBounds) {
  // Random bytes through all four ports and the PSG, line by line, at every
  // rate with and without interpolation: nothing runs out of its tables and
  // every sample stays within what six channels, the DAC and the PSG can add.
  std::mt19937 rng(99);
  for (int rate : {44100, 22050, 11025}) {
    for (bool interp : {false, true}) {
      ResetSound(rate, rate == 22050);
      Ym2612Improvement = interp;
      Ym2612Init(kYm2612ClockNtsc);
      Ym2612Volume = DacVolume = PsgVolume = 511;
      Frames f = RunFrames(8, [&](int, int) {
        for (int k = static_cast<int>(rng() % 4); k > 0; --k) {
          const uint32_t v = rng();
          if (v % 9 == 0) {
            PsgWrite(v >> 8);
          } else {
            // Bit 4 of v picks address port 0 or 2; the value goes to the port after it.
            const uint32_t part = (v >> 3) & 2;
            // Gives registers 0x00 to 0xBF for one draw in five and 0x10 to 0xCF for the rest.
            Ym2612Write(part, (v >> 8) % 0xC0 + (v % 5 == 0 ? 0x20 : 0x30) - 0x20);
            Ym2612Write(part + 1, v >> 16);
          }
        }
      });
      // Each term is a peak times 2, as a volume of 511 is just under twice the normal 256: six
      // channels, the DAC and four PSG voices.
      for (int32_t v : f.left) ASSERT_LE(std::abs(v), 6 * 0x5FFF * 2 + 16384 * 2 + 4 * 6826 * 2);
    }
  }
  Ym2612Improvement = false;
  Ym2612Volume = DacVolume = PsgVolume = 256;
}
