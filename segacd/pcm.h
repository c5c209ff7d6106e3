// The CD add-on's eight-channel PCM chip: 8-bit sign-magnitude samples out
// of its own 64 KB wave RAM (0xFF is the loop marker), positions in 16.11
// fixed point, rendered once per scan line into the frame's mix buffers.
#pragma once
#include <cstdint>

constexpr uint32_t kPcmWaveRamSize = 0x10000;
extern uint8_t PcmWaveRam[kPcmWaveRamSize];

struct PcmChannel {
  uint32_t Env;
  uint32_t Pan;
  uint32_t LeftGain;   // (ENV x (PAN & 0x0F)) >> 5
  uint32_t RightGain;  // (ENV x (PAN >> 4)) >> 5
  uint32_t Start;      // ST << 19
  uint32_t Loop;       // plain wave-RAM byte address
  uint32_t Address;    // 27 bits: 16 integer, 11 fraction
  uint32_t Step;
  uint32_t Fd;
  uint32_t On;         // 1 << channel while it plays
};

struct PcmChipRecord {
  float RateFactor;      // 32563.2 / output rate
  uint32_t Enable;       // 255 on, 0 off
  uint32_t Channel;      // selected channel 0-7
  uint32_t Bank;         // bank number x 4096
  PcmChannel Channels[8];
};
extern PcmChipRecord PcmChip;

void PcmInit();
void PcmReset();
void PcmSetRate(int32_t rate);
void PcmWriteRegister(uint32_t reg, uint32_t value);
// Channel ch's integer play address (bits 11-26 of its position).
uint32_t PcmChannelAddress(uint32_t ch);
// Renders count samples into left[0..count-1] and right[0..count-1].
void PcmUpdate(int32_t* left, int32_t* right, int32_t count);
