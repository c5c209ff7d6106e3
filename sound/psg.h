// PSG: three square-wave tone channels and a noise channel behind one port.
#pragma once
#include <cstdint>

#include "sound/sound.h"

struct PsgChip {
  int32_t currentChannel;
  int32_t currentRegister;
  int32_t registers[8];  // tone 0, volume 0, tone 1, volume 1, tone 2, volume 2, noise, volume 3
  uint32_t counters[4];
  int32_t steps[4];
  int32_t levels[4];
  int32_t noiseFeedback;
  uint32_t noiseShift;
};

extern PsgChip Psg;
extern int32_t PsgStepTable[1024];
extern int32_t PsgNoiseStepTable[4];
extern int32_t PsgVolumeTable[16];
extern int32_t PsgSineTable[16][512];
extern int32_t PsgSavedRegs[8];

// Renders count samples of the four channels at the given positions.
void PsgRender(MixPositions positions, int32_t count);
// Renders PsgPending samples with the sine-shaped tones.
void PsgRenderImproved(MixPositions positions);
void PsgSaveRegs();
void PsgRestoreRegs();

// The record as the save state holds it: 24 little-endian 32-bit words.
constexpr int kPsgStateSize = 96;
void PsgSaveState(uint8_t* block);
// Loads the record, keeping every field within its range.
void PsgLoadState(const uint8_t* block);

constexpr int32_t kPsgClockNtsc = 3579545;
constexpr int32_t kPsgClockPal = 3546894;
