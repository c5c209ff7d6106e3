// YM2612 FM synthesiser: the chip record, its tables and its operations.
#pragma once
#include <cstdint>

#include "sound/sound.h"

// Envelope counter landmarks (16 fraction bits).
constexpr int32_t kEnvAttackStart = 0;
constexpr int32_t kEnvDecayStart = 0x10000000;
constexpr int32_t kEnvEnd = 0x20000000;

enum Ym2612EnvPhase : int32_t { kEnvAttack = 0, kEnvDecay = 1, kEnvSustain = 2, kEnvRelease = 3 };

// Rate reference of a slot: an index into the attack or decay rate table, or
// kYm2612NullRate for the table of zeros.
constexpr int32_t kYm2612NullRate = -1;
// Codes the null rate has in the saved chip block.
constexpr int32_t kYm2612NullAttackCode = 2184;
constexpr int32_t kYm2612NullDecayCode = 15896;

struct Ym2612Slot {
  int32_t detune;  // row 0-7 of Ym2612DetuneTable
  int32_t mul;     // multiple x 2 (1 for a multiple of one half)
  int32_t tl;
  int32_t tlAtten;
  int32_t sustainLevel;
  int32_t ksShift;
  int32_t ksr;
  int32_t ssgEg;
  int32_t attackRate;  // index into Ym2612AttackRateTable or kYm2612NullRate
  int32_t decayRate;   // index into Ym2612DecayRateTable or kYm2612NullRate
  int32_t sustainRate;
  int32_t releaseRate;
  uint32_t phase;
  int32_t phaseStep;
  int32_t envPhase;
  int32_t envCounter;
  int32_t envStep;
  int32_t envCompare;
  int32_t attackStep;
  int32_t decayStep;
  int32_t sustainStep;
  int32_t releaseStep;
  int32_t envMask;
  int32_t amShift;
  int32_t amOn;
};

struct Ym2612Channel {
  int32_t fbHistory[2];
  int32_t prevOut;
  int32_t out;
  int32_t leftMask;
  int32_t rightMask;
  int32_t algorithm;
  int32_t fbShift;
  int32_t fms;
  int32_t ams;
  int32_t fnum[4];
  int32_t block[4];
  int32_t keyCode[4];
  Ym2612Slot slots[4];  // register order: operators 1, 3, 2, 4
};

struct Ym2612Chip {
  int32_t clock;
  int32_t rate;
  int32_t timerBase;
  int32_t status;
  int32_t addrLatch0;
  int32_t addrLatch1;
  uint32_t lfoCounter;
  int32_t lfoStep;
  int32_t timerA;
  int32_t timerALoad;
  int32_t timerACount;
  int32_t timerB;
  int32_t timerBLoad;
  int32_t timerBCount;
  int32_t mode;
  int32_t dacEnable;
  int32_t dacData;
  double freqRatio;
  int32_t interpCounter;
  int32_t interpStep;
  Ym2612Channel channels[6];
};

extern Ym2612Chip Ym2612;
// The register image: part 0 then part 1, -1 for a register never written
// since the last reset.
extern int32_t Ym2612Regs[2][256];

// Tables built by Ym2612Init.
constexpr int kYm2612TlLength = 12288;
extern int32_t Ym2612TlTable[2 * kYm2612TlLength];
extern int32_t Ym2612SineTable[4096];
// Ym2612SineTable in 16 bits (every entry fits), which the renderers read: it
// takes half the cache.
extern uint16_t Ym2612SineTable16[4096];
extern int32_t Ym2612EnvTable[8193];
// Whether the envelope table's decay half holds k at 4096 + k (as it is
// built), which the block renderer then computes instead of looking up.
extern bool Ym2612EnvDecayLinear;
extern int32_t Ym2612DecayToAttack[4096];
extern int32_t Ym2612SustainLevelTable[16];
extern int32_t Ym2612FreqStepTable[2048];
extern int32_t Ym2612AttackRateTable[96];
extern int32_t Ym2612DecayRateTable[96];
extern int32_t Ym2612NullRateTable[32];
extern int32_t Ym2612DetuneTable[8 * 32];
extern int32_t Ym2612LfoEnvTable[1024];
extern int32_t Ym2612LfoFreqTable[1024];
extern int32_t Ym2612LfoStepTable[8];
extern const int32_t Ym2612KeyCodeTable[16];
extern const int32_t Ym2612AmsShiftTable[4];
extern const int32_t Ym2612FmsTable[8];
extern const int32_t Ym2612DetuneDefTable[4][32];

// Per-sample LFO values of the render call in progress.
constexpr int kYm2612LfoBufferLength = 2000;
extern int32_t Ym2612LfoEnvBuffer[kYm2612LfoBufferLength];
extern int32_t Ym2612LfoFreqBuffer[kYm2612LfoBufferLength];

// Step of a rate reference at a key-scale index.
int32_t Ym2612AttackRateStep(int32_t rate, int32_t ksr);
int32_t Ym2612DecayRateStep(int32_t rate, int32_t ksr);

// Rendering. Ym2612SimdLevel: 2 where the block renderer uses AVX2 (the
// host's level, HostVectorLevel of core/target_isa.h, is AVX2), 0 for the
// baseline instruction set; tests lower it.
int Ym2612HostSimdLevel();
extern int Ym2612SimdLevel;
void Ym2612CalcChannelFrequency(Ym2612Channel& channel);
void Ym2612CalcSlotFrequency(Ym2612Slot& slot, int32_t step, int32_t kc);
// Renders what the FM channels owe at Ym2612WritePos and moves it to the
// first sample of the line after the VDP's current line.
void Ym2612CatchUp();

// Envelope.
void Ym2612KeyOn(Ym2612Slot& slot);
void Ym2612KeyOff(Ym2612Slot& slot);
void Ym2612CsmKeyOn();
// Phase-end handlers, by envelope phase (4 to 7 do nothing), and the call of
// the slot's own.
void Ym2612EnvAttackEnd(Ym2612Slot& slot);
void Ym2612EnvDecayEnd(Ym2612Slot& slot);
void Ym2612EnvSustainEnd(Ym2612Slot& slot);
void Ym2612EnvReleaseEnd(Ym2612Slot& slot);
extern void (*const Ym2612EnvNextTable[8])(Ym2612Slot&);
void Ym2612EnvPhaseEnd(Ym2612Slot& slot);

// Register groups, used by Ym2612Write.
int Ym2612WriteModeReg(int32_t reg, int32_t value);
int Ym2612WriteChannelReg(int32_t reg9, int32_t value);
int Ym2612WriteSlotReg(int32_t reg9, int32_t value);

// Register image and chip block.
constexpr int kYm2612RegImageSize = 512;
constexpr int kYm2612StateSize = 5328;
int Ym2612GetRegs(uint8_t* image);
int Ym2612RestoreRegs(const uint8_t* image);
int Ym2612SaveState(uint8_t* block);
int Ym2612LoadState(const uint8_t* block);

// Lowest value of a timer's running counter (see Ym2612MixDacAndTimers).
constexpr int32_t kYm2612TimerFloor = -(1 << 30);

// Master clocks.
constexpr int32_t kYm2612ClockNtsc = 7670453;
constexpr int32_t kYm2612ClockPal = 7600489;
