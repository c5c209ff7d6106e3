// YM2612 chip block of the save state, written and read field by field.
#include <algorithm>
#include <cstring>

#include "sound/sound.h"

namespace {

// Turns the global chip Ym2612 and its register copy Ym2612Regs into a fixed little-endian byte
// image and back. Ym2612SaveState writes every field at a set offset through Put32;
// Ym2612LoadState reads those offsets through Get32 and masks or clamps many values before they
// reach the chip. The caller replays the registers before it calls Ym2612LoadState, so the block
// has the last word. A block taken under other settings gets its rate-dependent steps from the
// current tables. Both functions expect kYm2612StateSize bytes and do not check the length.
void Put32(uint8_t* b, int off, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  b[off] = u & 0xFF;
  b[off + 1] = (u >> 8) & 0xFF;
  b[off + 2] = (u >> 16) & 0xFF;
  b[off + 3] = (u >> 24) & 0xFF;
}

// The bytes are widened to uint32_t before the shift, because a last byte of 0x80 or more shifted
// by 24 in plain int would reach the sign bit. FF FF FF FF comes back as -1.
int32_t Get32(const uint8_t* b, int off) {
  return static_cast<int32_t>(uint32_t{b[off]} | uint32_t{b[off + 1]} << 8 |
                              uint32_t{b[off + 2]} << 16 | uint32_t{b[off + 3]} << 24);
}

// The layout is packed: six channels of 532 bytes from 0x058 end at 0xCD0, where the first
// register bank starts, and each bank takes 256 * 4 = 0x400 bytes, so the second ends at 0x14D0 =
// 5328. Changing one size moves everything behind it and breaks existing blocks.
constexpr int kChannelBase = 0x058;
constexpr int kChannelSize = 532;
constexpr int kSlotBase = 0x060;
constexpr int kSlotSize = 108;
constexpr int kRegs0 = 0xCD0;
constexpr int kRegs1 = 0x10D0;

int32_t AttackCode(int32_t rate) { return rate == kYm2612NullRate ? kYm2612NullAttackCode : rate; }
int32_t DecayCode(int32_t rate) { return rate == kYm2612NullRate ? kYm2612NullDecayCode : rate; }

// A rate index from a block: the null code, or an index whose 32 key-scale
// entries lie inside the table; anything else counts as the null rate.
int32_t RateFromCode(int32_t code, int32_t nullCode) {
  // The highest index allowed is 64, since 64 plus a key scale of 31 is 95, the last entry of the
  // 96-entry rate tables.
  if (code == nullCode || code < 0 || code > 64) return kYm2612NullRate;
  return code;
}

// For fields with gaps between their legal values, where a clamp would let a wrong one through: an
// fms of 5 lies between 0 and 24 but is not in the list and becomes 0.
int32_t OneOf(int32_t v, std::initializer_list<int32_t> allowed, int32_t fallback) {
  for (int32_t a : allowed)
    if (v == a) return v;
  return fallback;
}

}  // namespace

int Ym2612SaveState(uint8_t* b) {
  const Ym2612Chip& c = Ym2612;
  // Offsets with no field, such as 0x44 and the words at 0x08 and 0x0C of a channel, stay zero, so
  // equal chip states give equal images.
  std::memset(b, 0, kYm2612StateSize);
  // The position in this array is the block offset divided by four: timerACount is entry 10 and is
  // read back from 0x28. Inserting an entry shifts all that follow.
  const int32_t head[17] = {c.clock,
                            c.rate,
                            c.timerBase,
                            c.status,
                            c.addrLatch0,
                            c.addrLatch1,
                            static_cast<int32_t>(c.lfoCounter),
                            c.lfoStep,
                            c.timerA,
                            c.timerALoad,
                            c.timerACount,
                            c.timerB,
                            c.timerBLoad,
                            c.timerBCount,
                            c.mode,
                            c.dacEnable,
                            c.dacData};
  for (int i = 0; i < 17; ++i) Put32(b, 4 * i, head[i]);
  uint64_t bits;
  // The double is stored as its bit pattern, low word first, so it returns exactly and the loader
  // can compare it with ==.
  std::memcpy(&bits, &c.freqRatio, 8);
  Put32(b, 0x48, static_cast<int32_t>(bits & 0xFFFFFFFF));
  Put32(b, 0x4C, static_cast<int32_t>(bits >> 32));
  Put32(b, 0x50, c.interpCounter);
  Put32(b, 0x54, c.interpStep);
  for (int n = 0; n < 6; ++n) {
    const Ym2612Channel& ch = c.channels[n];
    int o = kChannelBase + n * kChannelSize;
    Put32(b, o + 0x00, ch.fbHistory[0]);
    Put32(b, o + 0x04, ch.fbHistory[1]);
    Put32(b, o + 0x10, ch.prevOut);
    Put32(b, o + 0x14, ch.out);
    Put32(b, o + 0x18, ch.leftMask);
    Put32(b, o + 0x1C, ch.rightMask);
    Put32(b, o + 0x20, ch.algorithm);
    Put32(b, o + 0x24, ch.fbShift);
    Put32(b, o + 0x28, ch.fms);
    Put32(b, o + 0x2C, ch.ams);
    for (int e = 0; e < 4; ++e) {
      Put32(b, o + 0x30 + 4 * e, ch.fnum[e]);
      Put32(b, o + 0x40 + 4 * e, ch.block[e]);
      Put32(b, o + 0x50 + 4 * e, ch.keyCode[e]);
    }
    for (int k = 0; k < 4; ++k) {
      const Ym2612Slot& s = ch.slots[k];
      int so = o + kSlotBase + k * kSlotSize;
      // The order is the slot's layout, read back as w(0) to w(26). Detune is stored times 32, so
      // 5 becomes 160 and the loader's shift by 5 returns it; the two zeros hold places 22 and 23.
      const int32_t w[27] = {s.detune * 32,
                             s.mul,
                             s.tl,
                             s.tlAtten,
                             s.sustainLevel,
                             s.ksShift,
                             s.ksr,
                             s.ssgEg,
                             AttackCode(s.attackRate),
                             DecayCode(s.decayRate),
                             DecayCode(s.sustainRate),
                             s.releaseRate,
                             static_cast<int32_t>(s.phase),
                             s.phaseStep,
                             s.envPhase,
                             s.envCounter,
                             s.envStep,
                             s.envCompare,
                             s.attackStep,
                             s.decayStep,
                             s.sustainStep,
                             s.releaseStep,
                             0,
                             0,
                             s.envMask,
                             s.amShift,
                             s.amOn};
      for (int i = 0; i < 27; ++i) Put32(b, so + 4 * i, w[i]);
    }
  }
  for (int i = 0; i < 256; ++i) {
    Put32(b, kRegs0 + 4 * i, Ym2612Regs[0][i]);
    Put32(b, kRegs1 + 4 * i, Ym2612Regs[1][i]);
  }
  return 0;
}

int Ym2612LoadState(const uint8_t* b) {
  Ym2612Chip& c = Ym2612;
  // The tables belong to the current clock, rate and interpolation setting;
  // a block taken under other settings keeps those of the running chip and
  // has its rate-dependent steps derived again from the tables.
  const int32_t clock = c.clock, rate = c.rate, timerBase = c.timerBase, interpStep = c.interpStep;
  const double freqRatio = c.freqRatio;
  uint64_t bits = uint64_t{static_cast<uint32_t>(Get32(b, 0x48))} |
                  uint64_t{static_cast<uint32_t>(Get32(b, 0x4C))} << 32;
  double savedRatio;
  std::memcpy(&savedRatio, &bits, 8);
  // One differing setting is enough to have the steps derived again; a saved ratio that is NaN
  // compares unequal and also lands there.
  const bool sameSettings = Get32(b, 0x00) == clock && Get32(b, 0x04) == rate &&
                            Get32(b, 0x08) == timerBase && Get32(b, 0x54) == interpStep &&
                            savedRatio == freqRatio;

  c.status = Get32(b, 0x0C) & 3;
  c.addrLatch0 = Get32(b, 0x10) & 0xFF;
  c.addrLatch1 = Get32(b, 0x14) & 0xFF;
  c.lfoCounter = static_cast<uint32_t>(Get32(b, 0x18));
  c.lfoStep = Get32(b, 0x1C);
  c.timerA = Get32(b, 0x20) & 0x3FF;
  // The reload values come from the timer registers and not from their own words at 0x24 and 0x30,
  // so the two cannot disagree. A timerA of 1000 gives 24 << 12 = 98304.
  c.timerALoad = (1024 - c.timerA) << 12;
  c.timerACount = std::clamp(Get32(b, 0x28), kYm2612TimerFloor, 1 << 26);
  c.timerB = Get32(b, 0x2C) & 0xFF;
  c.timerBLoad = (256 - c.timerB) << 16;
  c.timerBCount = std::clamp(Get32(b, 0x34), kYm2612TimerFloor, 1 << 26);
  c.mode = Get32(b, 0x38) & 0xFF;
  c.dacEnable = Get32(b, 0x3C) & 0x80;
  c.dacData = std::clamp(Get32(b, 0x40), -16384, 16256);
  c.interpCounter = Get32(b, 0x50) & 0x3FFF;

  for (int n = 0; n < 6; ++n) {
    Ym2612Channel& ch = c.channels[n];
    int o = kChannelBase + n * kChannelSize;
    ch.fbHistory[0] = std::clamp(Get32(b, o + 0x00), -(1 << 28), 1 << 28);
    ch.fbHistory[1] = std::clamp(Get32(b, o + 0x04), -(1 << 28), 1 << 28);
    ch.prevOut = std::clamp(Get32(b, o + 0x10), -0x8000, 0x7FFF);
    ch.out = std::clamp(Get32(b, o + 0x14), -0x8000, 0x7FFF);
    ch.leftMask = Get32(b, o + 0x18) ? -1 : 0;
    ch.rightMask = Get32(b, o + 0x1C) ? -1 : 0;
    ch.algorithm = Get32(b, o + 0x20) & 7;
    ch.fbShift = OneOf(Get32(b, o + 0x24), {2, 3, 4, 5, 6, 7, 8, 9, 31}, 31);
    ch.fms = OneOf(Get32(b, o + 0x28), {0, 1, 2, 3, 4, 6, 12, 24}, 0);
    ch.ams = OneOf(Get32(b, o + 0x2C), {31, 4, 1, 0}, 31);
    for (int e = 0; e < 4; ++e) {
      ch.fnum[e] = Get32(b, o + 0x30 + 4 * e) & 0x7FF;
      ch.block[e] = Get32(b, o + 0x40 + 4 * e) & 7;
      ch.keyCode[e] = Get32(b, o + 0x50 + 4 * e) & 31;
    }
    for (int k = 0; k < 4; ++k) {
      Ym2612Slot& s = ch.slots[k];
      int so = o + kSlotBase + k * kSlotSize;
      auto w = [&](int i) { return Get32(b, so + 4 * i); };
      s.detune = (w(0) >> 5) & 7;
      s.mul = std::clamp(w(1), 1, 30);
      s.tl = w(2) & 0x7F;
      s.tlAtten = s.tl << 5;
      s.sustainLevel = std::clamp(w(4), kEnvDecayStart, 0x1FFF0000);
      s.ksShift = std::clamp(w(5), 0, 3);
      s.ksr = w(6) & 31;
      s.ssgEg = w(7) & 0xFF;
      s.attackRate = RateFromCode(w(8), kYm2612NullAttackCode);
      s.decayRate = RateFromCode(w(9), kYm2612NullDecayCode);
      s.sustainRate = RateFromCode(w(10), kYm2612NullDecayCode);
      s.releaseRate = std::clamp(w(11), 0, 64);
      s.phase = static_cast<uint32_t>(w(12));
      s.phaseStep = w(13);
      // The phase indexes the four-entry steps array below, so it has to stay within 0 to 3.
      s.envPhase = std::clamp(w(14), 0, 3);
      s.envCounter = std::clamp(w(15), 0, kEnvEnd);
      s.envStep = std::clamp(w(16), 0, 1 << 28);
      s.envCompare = std::clamp(w(17), 0, kEnvEnd + 1);
      s.attackStep = std::clamp(w(18), 0, 1 << 28);
      s.decayStep = std::clamp(w(19), 0, 1 << 28);
      s.sustainStep = std::clamp(w(20), 0, 1 << 28);
      s.releaseStep = std::clamp(w(21), 0, 1 << 28);
      s.envMask = w(24) ? -1 : 0;
      s.amShift = OneOf(w(25), {31, 4, 1, 0}, 31);
      s.amOn = w(26) & 0x80;
    }
  }
  for (int i = 0; i < 256; ++i) {
    int32_t v0 = Get32(b, kRegs0 + 4 * i), v1 = Get32(b, kRegs1 + 4 * i);
    // -1 is kept as a value of its own. Masked to 0xFF it would pass the lfo >= 0 test below and
    // switch the LFO on with step 7.
    Ym2612Regs[0][i] = v0 == -1 ? -1 : (v0 & 0xFF);
    Ym2612Regs[1][i] = v1 == -1 ? -1 : (v1 & 0xFF);
  }

  if (!sameSettings) {
    c.clock = clock;
    c.rate = rate;
    c.timerBase = timerBase;
    c.freqRatio = freqRatio;
    c.interpStep = interpStep;
    int32_t lfo = Ym2612Regs[0][0x22];
    // This needs register 0x22 from the block, so the register loop has to run first. A value of
    // 0x0B has bit 3 set and selects entry 3; with the bit clear the step is 0.
    c.lfoStep = (lfo >= 0 && (lfo & 8)) ? Ym2612LfoStepTable[lfo & 7] : 0;
    for (Ym2612Channel& ch : c.channels) {
      for (Ym2612Slot& s : ch.slots) {
        s.attackStep = Ym2612AttackRateStep(s.attackRate, s.ksr);
        s.decayStep = Ym2612DecayRateStep(s.decayRate, s.ksr);
        s.sustainStep = Ym2612DecayRateStep(s.sustainRate, s.ksr);
        s.releaseStep = Ym2612DecayRateStep(s.releaseRate, s.ksr);
        // An envelope that stands at kEnvEnd in sustain or release keeps the envStep from the
        // block; every other one takes the new step of its phase, in the order attack, decay,
        // sustain, release.
        if (s.envCounter < kEnvEnd || s.envPhase == kEnvAttack || s.envPhase == kEnvDecay) {
          const int32_t steps[4] = {s.attackStep, s.decayStep, s.sustainStep, s.releaseStep};
          s.envStep = steps[s.envPhase];
        }
      }
      ch.slots[0].phaseStep = -1;  // recalculated before the next render
    }
  }
  return 0;
}
