// YM2612 tables and initialisation.
#include <cmath>
#include <cstring>

#include "sound/ym2612.h"

// Holds the chip's global state, its register copy and the lookup tables. Ym2612Init derives the
// settings from the clock and the output rate, and BuildTables then fills the tables from
// freqRatio, rate and interpStep, so those three must be final before it runs and the tables fit
// only the latest init. The sine table holds attenuation indices into Ym2612TlTable, which turns
// them into linear values.
Ym2612Chip Ym2612;
int32_t Ym2612Regs[2][256];

int32_t Ym2612TlTable[2 * kYm2612TlLength];
int32_t Ym2612SineTable[4096];
uint16_t Ym2612SineTable16[4096];
int32_t Ym2612EnvTable[8193];
bool Ym2612EnvDecayLinear;
int32_t Ym2612DecayToAttack[4096];
int32_t Ym2612SustainLevelTable[16];
int32_t Ym2612FreqStepTable[2048];
int32_t Ym2612AttackRateTable[96];
int32_t Ym2612DecayRateTable[96];
int32_t Ym2612NullRateTable[32];
int32_t Ym2612DetuneTable[8 * 32];
int32_t Ym2612LfoEnvTable[1024];
int32_t Ym2612LfoFreqTable[1024];
int32_t Ym2612LfoStepTable[8];
int32_t Ym2612LfoEnvBuffer[kYm2612LfoBufferLength];
int32_t Ym2612LfoFreqBuffer[kYm2612LfoBufferLength];

const int32_t Ym2612KeyCodeTable[16] = {0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 3, 3, 3, 3, 3, 3};
const int32_t Ym2612AmsShiftTable[4] = {31, 4, 1, 0};
const int32_t Ym2612FmsTable[8] = {0, 1, 2, 3, 4, 6, 12, 24};
const int32_t Ym2612DetuneDefTable[4][32] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2,
     2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 8, 8},
    {1, 1, 1, 1, 2, 2, 2, 2,  2,  3,  3,  3,  4,  4,  4,  5,
     5, 6, 6, 7, 8, 8, 9, 10, 11, 12, 13, 14, 16, 16, 16, 16},
    {2, 2, 2, 2,  2,  3,  3,  3,  4,  4,  4,  5,  5,  6,  6,  7,
     8, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 20, 22, 22, 22, 22},
};

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kAttenStepDb = 0.0234375;
constexpr int kSilentAtten = 3328;

int32_t Trunc(double v) { return static_cast<int32_t>(v); }

void BuildTables() {
  Ym2612Chip& c = Ym2612;

  for (int i = 0; i < kYm2612TlLength; ++i) {
    int32_t v = 0;
    // Index i stands for i * 0.0234375 dB: entry 0 is full scale, entry 256 is 6 dB down at about
    // half, and from 3328, which is 78 dB, the output is zero. The second half holds the
    // negatives.
    if (i < kSilentAtten) v = Trunc(268435455.0 / std::pow(10.0, i * kAttenStepDb / 20.0));
    Ym2612TlTable[i] = v;
    Ym2612TlTable[kYm2612TlLength + i] = -v;
  }

  // The sine is 0 at these two points and its attenuation infinite, so they are set by hand. The
  // loop computes a quarter wave and mirrors it; the negative half adds kYm2612TlLength to land
  // among the negated levels.
  Ym2612SineTable[0] = kSilentAtten;
  Ym2612SineTable[2048] = kSilentAtten;
  for (int i = 1; i <= 1024; ++i) {
    double x = std::sin(2.0 * kPi * i / 4096.0);
    double db = 20.0 * std::log10(1.0 / x);
    int32_t j = Trunc(db / kAttenStepDb);
    if (j > kSilentAtten) j = kSilentAtten;
    Ym2612SineTable[i] = j;
    Ym2612SineTable[2048 - i] = j;
    Ym2612SineTable[2048 + i] = kYm2612TlLength + j;
    Ym2612SineTable[4096 - i] = kYm2612TlLength + j;
  }

  for (int i = 0; i < 4096; ++i) Ym2612SineTable16[i] = static_cast<uint16_t>(Ym2612SineTable[i]);

  for (int i = 0; i < 1024; ++i) {
    double s = std::sin(2.0 * kPi * i / 1024.0);
    Ym2612LfoEnvTable[i] = Trunc((s + 1.0) * 0.5 * 503.4666666666667);
    Ym2612LfoFreqTable[i] = Trunc(s * 511.0);
  }

  for (int k = 0; k < 4096; ++k) {
    Ym2612EnvTable[k] = Trunc(std::pow((4095 - k) / 4096.0, 8.0) * 4096.0);
    Ym2612EnvTable[4096 + k] = Trunc(std::pow(k / 4096.0, 1.0) * 4096.0);
  }
  Ym2612EnvTable[8192] = 4095;
  Ym2612EnvDecayLinear = true;
  for (int k = 0; k < 4096; ++k)
    if (Ym2612EnvTable[4096 + k] != k) Ym2612EnvDecayLinear = false;

  // Inverts the attack curve: for each level i, the largest index whose attack value is still at
  // least i. The curve falls as the index grows, so j only moves down and is not reset. Levels
  // above the curve's top of 4088 end at 0.
  int32_t j = 4095;
  for (int i = 0; i < 4096; ++i) {
    while (j != 0 && Ym2612EnvTable[j] < i) --j;
    Ym2612DecayToAttack[i] = j << 16;
  }

  // Each step is 3 dB, or 128 indices, and the 4096 moves it into the decay half of the envelope
  // table: entry 1 is 4224 << 16.
  for (int i = 0; i < 15; ++i)
    Ym2612SustainLevelTable[i] = (Trunc(3.0 * i / kAttenStepDb) + 4096) << 16;
  Ym2612SustainLevelTable[15] = 0x1FFF0000;

  for (int i = 0; i < 2048; ++i) Ym2612FreqStepTable[i] = Trunc(i * c.freqRatio * 4096.0 * 0.5);

  for (int i = 0; i < 4; ++i) Ym2612AttackRateTable[i] = Ym2612DecayRateTable[i] = 0;
  for (int i = 0; i < 60; ++i) {
    double x = c.freqRatio * (1.0 + 0.25 * (i & 3)) * std::ldexp(1.0, i >> 2) * std::ldexp(1.0, 28);
    Ym2612AttackRateTable[i + 4] = Trunc(x / 399128.0);
    Ym2612DecayRateTable[i + 4] = Trunc(x / 5514396.0);
  }
  // The padding lets rate + ksr reach 64 + 31 = 95 and stay inside the table; everything past 63
  // runs at the top rate.
  for (int i = 64; i < 96; ++i) {
    Ym2612AttackRateTable[i] = Ym2612AttackRateTable[63];
    Ym2612DecayRateTable[i] = Ym2612DecayRateTable[63];
  }
  std::memset(Ym2612NullRateTable, 0, sizeof Ym2612NullRateTable);

  for (int row = 0; row < 4; ++row) {
    for (int kc = 0; kc < 32; ++kc) {
      int32_t v = Trunc(Ym2612DetuneDefTable[row][kc] * c.freqRatio * 32.0);
      Ym2612DetuneTable[row * 32 + kc] = v;
      Ym2612DetuneTable[(row + 4) * 32 + kc] = -v;
    }
  }

  static const double kLfoHz[8] = {3.98, 5.56, 6.02, 6.37, 6.88, 9.63, 48.1, 72.2};
  uint32_t perSecond = (static_cast<uint32_t>(c.rate) * static_cast<uint32_t>(c.interpStep)) >> 14;
  for (int i = 0; i < 8; ++i) {
    double v = perSecond ? kLfoHz[i] * std::ldexp(1.0, 28) / perSecond : 0.0;
    Ym2612LfoStepTable[i] = Trunc(v);
  }
}

}  // namespace

int32_t Ym2612AttackRateStep(int32_t rate, int32_t ksr) {
  if (rate < 0 || rate > 64) return 0;
  return Ym2612AttackRateTable[rate + (ksr & 31)];
}

int32_t Ym2612DecayRateStep(int32_t rate, int32_t ksr) {
  if (rate < 0 || rate > 64) return 0;
  return Ym2612DecayRateTable[rate + (ksr & 31)];
}

int Ym2612Init(int32_t clockHz) {
  // With SoundRate at 0 the chip and its tables are left as they were.
  if (SoundRate == 0) return 1;
  int32_t rate = SoundEffectiveRate();
  if (clockHz <= 0) clockHz = kYm2612ClockNtsc;
  std::memset(&Ym2612, 0, sizeof Ym2612);
  Ym2612Chip& c = Ym2612;
  c.clock = clockHz;
  c.rate = rate;
  c.freqRatio = static_cast<double>(clockHz) / rate / 144.0;
  c.timerBase = Trunc(c.freqRatio * 4096.0);
  if (Ym2612Improvement && c.freqRatio > 1.0) {
    // From here the chip runs at its own rate of clock / 144. A clock of 7200000 and a rate of
    // 25000 give a ratio of 2.0 and so a step of 8192; the step and timerBase have to be taken
    // before the ratio is overwritten with 1.0.
    c.interpStep = Trunc((1.0 / c.freqRatio) * 16384.0);
    c.freqRatio = 1.0;
    c.rate = clockHz / 144;
  } else {
    c.interpStep = 0x4000;
  }
  c.interpCounter = 0;
  BuildTables();
  Ym2612Reset();
  return 0;
}
