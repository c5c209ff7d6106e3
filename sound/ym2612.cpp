// YM2612 register interface, envelope generator, timers, DAC and the lazy
// rendering per scan line.
#include <algorithm>

#include "sound/mix_bounds.h"
#include "sound/sound.h"
#include "sound/ym2612_line.h"

namespace {

// Index must be 0 to 5: part 0 holds 0 to 2 and part 1 holds 3 to 5, which is why callers add 3
// for the second part.
Ym2612Channel& Channel(int32_t index) { return Ym2612.channels[index]; }

// Drops the 16 fraction bits and clamps to the 8193 entries of the envelope table. kEnvDecayStart
// gives 4096 and kEnvEnd gives 8192, the last entry.
int32_t EnvIndex(int32_t counter) { return std::clamp(counter >> 16, 0, 8192); }

// The mark sits in slot 0 for the whole channel, whichever slot or frequency entry was changed.
void MarkForRecalc(Ym2612Channel& ch) { ch.slots[0].phaseStep = -1; }

// Block goes above a two-bit table value picked by the top four bits of the 11-bit fnum. Block 4
// with fnum 0x400 gives 16 | table[8].
int32_t KeyCode(int32_t block, int32_t fnum) {
  return (block << 2) | Ym2612KeyCodeTable[(fnum >> 7) & 15];
}

void LogWrite(int kind, int32_t reg, int32_t value) {
  if (GymDumping && GymFile) GymWriteRecord(kind, reg & 0xFF, value & 0xFF);
}

// First sample of the line after the current one, sample N after the
// frame's last line.
int32_t NextLineFirst() {
  uint32_t next = static_cast<uint32_t>(SoundCurrentLine) + 1;
  if (next >= static_cast<uint32_t>(SoundLinesPerFrame) || next >= kMaxLinesPerFrame)
    return SamplesPerFrame;
  return LineSampleTable[next].First;
}

}  // namespace

// ---------------------------------------------------------------- envelope

void Ym2612EnvAttackEnd(Ym2612Slot& s) {
  // Sets the counter to the landmark exactly, so what the last step overshot is dropped.
  s.envCounter = kEnvDecayStart;
  s.envStep = s.decayStep;
  s.envCompare = s.sustainLevel;
  s.envPhase = kEnvDecay;
}

void Ym2612EnvDecayEnd(Ym2612Slot& s) {
  s.envCounter = s.sustainLevel;
  s.envStep = s.sustainStep;
  s.envCompare = kEnvEnd;
  s.envPhase = kEnvSustain;
}

// Either restarts the attack or holds the slot at the end. A restart leaves the phase running,
// unlike a key on.
void Ym2612EnvSustainEnd(Ym2612Slot& s) {
  if ((s.ssgEg & 8) && !(s.ssgEg & 1)) {
    s.envCounter = 0;
    s.envPhase = kEnvAttack;
    s.envStep = s.attackStep;
    s.envCompare = kEnvDecayStart;
  } else {
    s.envCounter = kEnvEnd;
    s.envStep = 0;
    // With step 0 and a compare value one above the counter, the held slot does not meet its phase
    // end again.
    s.envCompare = kEnvEnd + 1;
  }
  // With bit 1 set, bit 2 flips at each pass: 0x0A becomes 0x0E, then 0x0A again.
  if (s.ssgEg & 8) s.ssgEg ^= (s.ssgEg & 2) * 2;
}

// The phase stays kEnvRelease, which is what a later key on tests for.
void Ym2612EnvReleaseEnd(Ym2612Slot& s) {
  s.envCounter = kEnvEnd;
  s.envStep = 0;
  s.envCompare = kEnvEnd + 1;
}

namespace {
void Ym2612EnvNoPhase(Ym2612Slot&) {}
}  // namespace

// Order must follow the Ym2612EnvPhase values. The four empty entries make every index left by the
// & 7 mask callable.
void (*const Ym2612EnvNextTable[8])(Ym2612Slot&) = {
    Ym2612EnvAttackEnd, Ym2612EnvDecayEnd, Ym2612EnvSustainEnd, Ym2612EnvReleaseEnd,
    Ym2612EnvNoPhase,   Ym2612EnvNoPhase,  Ym2612EnvNoPhase,    Ym2612EnvNoPhase};

void Ym2612EnvPhaseEnd(Ym2612Slot& s) { Ym2612EnvNextTable[s.envPhase & 7](s); }

void Ym2612KeyOn(Ym2612Slot& s) {
  s.phase = 0;
  // Starts the attack at the point matching the present attenuation, so a retriggered note does
  // not jump. An envMask of 0, set by a reset or an algorithm change, forces the start to 0 for
  // one key on.
  s.envCounter = Ym2612DecayToAttack[Ym2612EnvTable[EnvIndex(s.envCounter)]] & s.envMask;
  s.envMask = -1;
  s.envStep = s.attackStep;
  s.envCompare = kEnvDecayStart;
  s.envPhase = kEnvAttack;
}

// The attack and decay halves of the table are indexed differently. A slot still in its attack is
// moved to 4096 plus its attenuation, so an attenuation of 100 becomes index 4196 and the release
// starts from there.
void Ym2612KeyOff(Ym2612Slot& s) {
  if (s.envCounter < kEnvDecayStart)
    s.envCounter = (Ym2612EnvTable[EnvIndex(s.envCounter)] + 4096) << 16;
  s.envStep = s.releaseStep;
  s.envCompare = kEnvEnd;
  s.envPhase = kEnvRelease;
}

// Restarts the released slots of the third channel and leaves sounding ones alone.
void Ym2612CsmKeyOn() {
  for (Ym2612Slot& s : Channel(2).slots)
    if (s.envPhase == kEnvRelease) Ym2612KeyOn(s);
}

// ---------------------------------------------------------------- lazy rendering

void Ym2612CatchUp() {
  // Clearing the pending count below makes further calls return here until more samples are owed,
  // so register writes can call this freely.
  if (Ym2612Pending == 0 || !Ym2612Enabled) return;
  // Owed samples must be rendered with the old register values, so callers whose change affects
  // them call this before storing it.
  Ym2612Update(Ym2612WritePos, Ym2612Pending);
  int32_t first = NextLineFirst();
  Ym2612WritePos = {SoundLeftBuffer() + first, SoundRightBuffer() + first};
  Ym2612Pending = 0;
}

void Ym2612MixDacAndTimers(MixPositions positions, int32_t count) {
  if (Ym2612DacSounds()) Ym2612MixDac(positions.Left, positions.Right, MixBoundCount(positions, count));
  // Timers advance even when the DAC is silent, and their count is not cut by the room left in the
  // mix buffers.
  if (Ym2612.mode & 3) Ym2612StepTimers(std::clamp(count, 0, kMixBufferSamples));
}

// ---------------------------------------------------------------- registers

int Ym2612WriteModeReg(int32_t r, int32_t v) {
  Ym2612Chip& c = Ym2612;
  switch (r) {
    case 0x22:
      if (v & 8) {
        c.lfoStep = Ym2612LfoStepTable[v & 7];
      } else {
        c.lfoStep = 0;
        c.lfoCounter = 0;
      }
      break;
    case 0x24:
    case 0x25: {
      // Register 0x24 holds the upper eight of ten bits and 0x25 the lower two. A value of 1023
      // loads 1 << 12, and 0 loads 1024 << 12.
      if (r == 0x24)
        c.timerA = (v << 2) | (c.timerA & 3);
      else
        c.timerA = (c.timerA & 0x3FC) | (v & 3);
      int32_t load = (1024 - c.timerA) << 12;
      // Rewriting the same value does not restart the running count. A reset leaves the load at 0,
      // which no value computes, so the first write afterwards takes effect.
      if (load != c.timerALoad) c.timerALoad = c.timerACount = load;
      break;
    }
    case 0x26: {
      c.timerB = v;
      int32_t load = (256 - v) << 16;
      if (load != c.timerBLoad) c.timerBLoad = c.timerBCount = load;
      break;
    }
    case 0x27:
      if ((v ^ c.mode) & 0x40) {
        Ym2612CatchUp();
        MarkForRecalc(Channel(2));
      }
      // A status bit survives if its reset bit (4 or 5) is clear and its enable bit (2 or 3) is
      // set. Writing 0x05 keeps bit 0 and clears bit 1; 0x15 clears both.
      c.status &=
          static_cast<int32_t>((~static_cast<uint32_t>(v) >> 4) & (static_cast<uint32_t>(v) >> 2));
      c.mode = v;
      break;
    case 0x28: {
      // Bits 0-1 pick the channel within a part and bit 2 the part: 5 gives channel 4, while 3 and
      // 7 name none.
      int32_t ch = v & 3;
      if (ch == 3) return 1;
      if (v & 4) ch += 3;
      Ym2612CatchUp();
      Ym2612Channel& chan = Channel(ch);
      // Key bits run in operator order but slots in register order (1, 3, 2, 4), so the middle two
      // are swapped.
      static const int kSlotOfBit[4] = {0, 2, 1, 3};
      for (int b = 0; b < 4; ++b) {
        Ym2612Slot& s = chan.slots[kSlotOfBit[b]];
        if (v & (0x10 << b)) {
          // Testing the phase first keeps a repeated key on from restarting a sounding note, and a
          // repeated key off from restarting a release.
          if (s.envPhase == kEnvRelease) Ym2612KeyOn(s);
        } else {
          if (s.envPhase != kEnvRelease) Ym2612KeyOff(s);
        }
      }
      break;
    }
    case 0x2A:
      // Centres the unsigned sample: 0x80 gives 0, 0 gives -16384 and 0xFF gives 16256.
      // Ym2612Write handles this register itself, before it gets here.
      c.dacData = (v - 0x80) << 7;
      break;
    case 0x2B:
      if ((v & 0x80) != c.dacEnable) Ym2612CatchUp();
      c.dacEnable = v & 0x80;
      break;
    default:
      break;
  }
  return 0;
}

int Ym2612WriteChannelReg(int32_t r, int32_t v) {
  int32_t c = r & 3;
  if (c == 3) return 1;
  int32_t part = r >> 8;
  Ym2612Channel& ch = Channel(c + 3 * part);
  // The mask drops the part bit (0x100) as well as the channel bits, so both parts share these
  // cases.
  switch (r & 0xFC) {
    case 0xA0:
      Ym2612CatchUp();
      ch.fnum[0] = (ch.fnum[0] & 0x700) + v;
      ch.keyCode[0] = KeyCode(ch.block[0], ch.fnum[0]);
      MarkForRecalc(ch);
      break;
    case 0xA4:
      Ym2612CatchUp();
      ch.block[0] = (v >> 3) & 7;
      ch.fnum[0] = ((v & 7) << 8) + (ch.fnum[0] & 0xFF);
      ch.keyCode[0] = KeyCode(ch.block[0], ch.fnum[0]);
      MarkForRecalc(ch);
      break;
    // Separate frequencies of the third channel, in entries 1 to 3; entry 0 is its ordinary one.
    // They exist in part 0 alone.
    case 0xA8: {
      if (part) break;
      Ym2612CatchUp();
      Ym2612Channel& ch3 = Channel(2);
      int32_t e = c + 1;
      ch3.fnum[e] = (ch3.fnum[e] & 0x700) + v;
      ch3.keyCode[e] = KeyCode(ch3.block[e], ch3.fnum[e]);
      MarkForRecalc(ch3);
      break;
    }
    case 0xAC: {
      if (part) break;
      Ym2612CatchUp();
      Ym2612Channel& ch3 = Channel(2);
      int32_t e = c + 1;
      ch3.fnum[e] = ((v & 7) << 8) + (ch3.fnum[e] & 0xFF);
      ch3.block[e] = (v >> 3) & 7;
      ch3.keyCode[e] = KeyCode(ch3.block[e], ch3.fnum[e]);
      MarkForRecalc(ch3);
      break;
    }
    case 0xB0:
      if (ch.algorithm != (v & 7)) {
        Ym2612CatchUp();
        ch.algorithm = v & 7;
        // Makes each slot's next key on start its attack from 0 instead of its present level.
        for (Ym2612Slot& s : ch.slots) s.envMask = 0;
      }
      // Feedback 0 gives a shift of 9 and feedback 7 a shift of 2, so a higher setting feeds back
      // more.
      ch.fbShift = 9 - ((v >> 3) & 7);
      break;
    case 0xB4:
      Ym2612CatchUp();
      ch.leftMask = (v & 0x80) ? -1 : 0;
      ch.rightMask = (v & 0x40) ? -1 : 0;
      ch.fms = Ym2612FmsTable[v & 7];
      ch.ams = Ym2612AmsShiftTable[(v >> 4) & 3];
      // Slots keep their own copy of the shift, so it must be refreshed here. The block renderer
      // takes a shift of 9 or more, such as 31, as no modulation.
      for (Ym2612Slot& s : ch.slots) s.amShift = s.amOn ? ch.ams : 31;
      break;
    default:
      break;
  }
  return 0;
}

int Ym2612WriteSlotReg(int32_t r, int32_t v) {
  int32_t c = r & 3;
  if (c == 3) return 1;
  Ym2612Channel& ch = Channel(c + 3 * (r >> 8));
  Ym2612Slot& s = ch.slots[(r >> 2) & 3];
  switch (r & 0xF0) {
    case 0x30:
      // Stored doubled so that a multiple of one half stays whole: 0 gives 1, 1 gives 2 and 15
      // gives 30.
      s.mul = (v & 15) ? 2 * (v & 15) : 1;
      s.detune = (v >> 4) & 7;
      MarkForRecalc(ch);
      break;
    case 0x40:
      s.tl = v & 0x7F;
      // Must come before tlAtten changes, so that owed samples keep the old level.
      Ym2612CatchUp();
      s.tlAtten = s.tl << 5;
      break;
    case 0x50:
      s.ksShift = 3 - (v >> 6);
      MarkForRecalc(ch);
      s.attackRate = (v & 31) ? 2 * (v & 31) : kYm2612NullRate;
      s.attackStep = Ym2612AttackRateStep(s.attackRate, s.ksr);
      // A slot in this phase takes the new step at once; otherwise the stored step is picked up
      // when the phase begins.
      if (s.envPhase == kEnvAttack) s.envStep = s.attackStep;
      break;
    case 0x60:
      s.amOn = v & 0x80;
      s.amShift = s.amOn ? ch.ams : 31;
      s.decayRate = (v & 31) ? 2 * (v & 31) : kYm2612NullRate;
      s.decayStep = Ym2612DecayRateStep(s.decayRate, s.ksr);
      if (s.envPhase == kEnvDecay) s.envStep = s.decayStep;
      break;
    case 0x70:
      s.sustainRate = (v & 31) ? 2 * (v & 31) : kYm2612NullRate;
      s.sustainStep = Ym2612DecayRateStep(s.sustainRate, s.ksr);
      // A slot held at the end has step 0, and the counter test keeps this write from setting it
      // moving again.
      if (s.envPhase == kEnvSustain && s.envCounter < kEnvEnd) s.envStep = s.sustainStep;
      break;
    case 0x80:
      s.sustainLevel = Ym2612SustainLevelTable[(v >> 4) & 15];
      // Gives 2 to 62, so a release never uses the null rate.
      s.releaseRate = 4 * (v & 15) + 2;
      s.releaseStep = Ym2612DecayRateStep(s.releaseRate, s.ksr);
      if (s.envPhase == kEnvRelease && s.envCounter < kEnvEnd) s.envStep = s.releaseStep;
      break;
    default:
      break;
  }
  return 0;
}

namespace {

// A data byte for a register of part 0 other than the DAC sample.
__attribute__((noinline)) uint32_t Ym2612WritePart0(int32_t r, int32_t v) {
  if (r < 0x30) {
    // Registers below 0x30 act on every write, even with an unchanged value, since key and timer
    // control writes are commands.
    Ym2612Regs[0][r] = v;
    if (r == 0x22 || r == 0x27 || r == 0x28) LogWrite(kGymYm2612Part0, r, v);
    Ym2612WriteModeReg(r, v);
    return 0;
  }
  // A repeated value returns here before any rendering or logging. After a reset the image holds
  // -1, which no byte equals, so first writes pass.
  if (Ym2612Regs[0][r] == v) return 2;
  Ym2612Regs[0][r] = v;
  LogWrite(kGymYm2612Part0, r, v);
  if (r >= 0xA0)
    Ym2612WriteChannelReg(r, v);
  else
    Ym2612WriteSlotReg(r, v);
  return 0;
}

// A data byte for a register of part 1.
__attribute__((noinline)) uint32_t Ym2612WritePart1(int32_t r, int32_t v) {
  if (r < 0x30) return 1;
  if (Ym2612Regs[1][r] == v) return 2;
  Ym2612Regs[1][r] = v;
  LogWrite(kGymYm2612Part1, r, v);
  // Adding 0x100 carries the part to the handlers, which take it from bit 8.
  if (r >= 0xA0)
    Ym2612WriteChannelReg(0x100 + r, v);
  else
    Ym2612WriteSlotReg(0x100 + r, v);
  return 0;
}

}  // namespace

// The address latches and the DAC sample (a game streaming samples writes
// little else) are taken here; the other registers out of line.
uint32_t Ym2612Write(uint32_t port, uint32_t data) {
  Ym2612Chip& c = Ym2612;
  const int32_t v = static_cast<int32_t>(data & 0xFF);
  switch (port & 3) {
    case 0:
      c.addrLatch0 = v;
      return 0;
    case 2:
      c.addrLatch1 = v;
      return 0;
    case 1: {
      const int32_t r = c.addrLatch0 & 0xFF;
      if (r == 0x2A) {
        c.dacData = (v - 0x80) << 7;
        return 0;
      }
      return Ym2612WritePart0(r, v);
    }
    default:
      return Ym2612WritePart1(c.addrLatch1 & 0xFF, v);
  }
}

uint32_t Ym2612ReadStatus(uint32_t) { return static_cast<uint32_t>(Ym2612.status) & 0xFF; }

void Ym2612Reset() {
  Ym2612Chip& c = Ym2612;
  c.lfoCounter = 0;
  c.timerA = c.timerALoad = c.timerACount = 0;
  c.timerB = c.timerBLoad = c.timerBCount = 0;
  c.dacEnable = c.dacData = c.status = 0;
  c.addrLatch0 = c.addrLatch1 = 0;
  c.interpCounter = 0;
  for (Ym2612Channel& ch : c.channels) {
    ch.prevOut = ch.out = 0;
    ch.leftMask = ch.rightMask = -1;
    ch.algorithm = 0;
    ch.fbShift = 31;
    ch.fms = ch.ams = 0;
    ch.fbHistory[0] = ch.fbHistory[1] = 0;
    for (int e = 0; e < 4; ++e) ch.fnum[e] = ch.block[e] = ch.keyCode[e] = 0;
    for (Ym2612Slot& s : ch.slots) {
      s.phase = 0;
      s.phaseStep = 0;
      s.envCounter = kEnvEnd;
      s.envPhase = kEnvRelease;
      s.envStep = 0;
      s.envCompare = 0;
      s.envMask = 0;
    }
  }
  // Must precede the writes below, or those matching the old image would be dropped as repeats.
  for (auto& part : Ym2612Regs)
    for (int32_t& w : part) w = -1;
  auto both = [](int32_t r, int32_t v) {
    Ym2612Write(0, r);
    Ym2612Write(2, r);
    Ym2612Write(1, v);
    Ym2612Write(3, v);
  };
  for (int32_t r = 0xB6; r >= 0xB4; --r) both(r, 0xC0);
  // These writes also clear state not set above, such as the mode and the LFO step.
  for (int32_t r = 0xB2; r >= 0x22; --r)
    if (r != 0xB3) both(r, 0);
  // The loop above wrote 0 to the DAC, which is its lowest level, so it is put back at centre.
  Ym2612Write(0, 0x2A);
  Ym2612Write(1, 0x80);
}

// Replays 256 bytes per part after a reset. Envelope positions and phases are not in the image and
// start from their reset state.
int Ym2612RestoreRegs(const uint8_t* image) {
  Ym2612Reset();
  for (int32_t i = 0; i < 256; ++i) {
    Ym2612Write(0, i);
    // The image never holds the DAC sample (register 0x2A is not kept), so
    // replay the DAC at its centre instead of the 0xFF an unwritten word gives.
    Ym2612Write(1, i == 0x2A ? 0x80 : image[i]);
    Ym2612Write(2, i);
    Ym2612Write(3, image[256 + i]);
  }
  return 0;
}

// A register never written is stored as 0xFF, the low byte of -1, and cannot be told from a
// written 0xFF.
int Ym2612GetRegs(uint8_t* image) {
  for (int i = 0; i < 256; ++i) {
    image[i] = static_cast<uint8_t>(Ym2612Regs[0][i] & 0xFF);
    image[256 + i] = static_cast<uint8_t>(Ym2612Regs[1][i] & 0xFF);
  }
  return 0;
}
