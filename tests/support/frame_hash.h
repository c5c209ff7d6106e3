// A quick 64-bit hash of a block of memory, for the tests that compare runs
// frame by frame (work RAM, VRAM, state blocks, frame buffers).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kivo_test {

inline uint64_t Hash(const void* data, size_t size, uint64_t h = 0x9E3779B97F4A7C15ull) {
  const auto* p = static_cast<const uint8_t*>(data);
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * 0x100000001B3ull;
    h ^= h >> 29;
  }
  for (; i < size; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  return h;
}

}  // namespace kivo_test
