// Byte-order conversions of whole buffers.
#pragma once
#include <cstdint>
#include <utility>

// Swaps the bytes of every 16-bit word (an odd last byte stays).
inline void SwapBytes16(uint8_t* buffer, uint32_t byteCount) {
  for (uint32_t i = 0; i + 1 < byteCount; i += 2) std::swap(buffer[i], buffer[i + 1]);
}

// Swaps the 16-bit halves of every 32-bit word.
inline void SwapHalves32(uint8_t* buffer, uint32_t byteCount) {
  for (uint32_t i = 0; i + 3 < byteCount; i += 4) {
    std::swap(buffer[i], buffer[i + 2]);
    std::swap(buffer[i + 1], buffer[i + 3]);
  }
}
