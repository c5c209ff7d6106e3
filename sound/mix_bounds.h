// Bounds of a run of samples in the mix buffers (internal to the sound code).
#pragma once
#include <cstdint>

#include "sound/sound.h"

// How many of count samples from p fit in the buffers p points into; 0 when
// either position lies outside MixBufferLeft, MixBufferRight and
// MixBufferScratch.
inline int32_t MixBoundCount(MixPositions p, int32_t count) {
  if (count <= 0) return 0;
  auto room = [](const int32_t* q) -> int32_t {
    for (const int32_t* base : {MixBufferLeft, MixBufferRight, MixBufferScratch}) {
      if (q >= base && q <= base + kMixBufferSamples)
        return static_cast<int32_t>(base + kMixBufferSamples - q);
    }
    return 0;
  };
  int32_t r = room(p.Left);
  int32_t rr = room(p.Right);
  if (rr < r) r = rr;
  return count < r ? count : r;
}

// Wrapping addition into a mix buffer sample (sums are unbounded there).
inline void MixAdd(int32_t& sample, int32_t value) {
  sample = static_cast<int32_t>(static_cast<uint32_t>(sample) + static_cast<uint32_t>(value));
}
