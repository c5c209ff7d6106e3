// The hashes of the pin files, fixed here so that a pin means the same on
// every build and host: FNV-1a 64 over bytes in a stated order, and the
// CRC-32 of a file (the zip and PNG one: reflected, polynomial 0xEDB88320,
// start and final XOR 0xFFFFFFFF).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace replay {

struct Fnv {
  uint64_t value = 0xCBF29CE484222325ull;

  void Byte(uint8_t b) { value = (value ^ b) * 0x100000001B3ull; }
  void Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) Byte(p[i]);
  }
  // A 16-bit value, high byte first.
  void Word(uint16_t w) {
    Byte(static_cast<uint8_t>(w >> 8));
    Byte(static_cast<uint8_t>(w));
  }
  // A 32-bit value, high byte first.
  void Long(uint32_t v) {
    Word(static_cast<uint16_t>(v >> 16));
    Word(static_cast<uint16_t>(v));
  }
  // n bytes of 16-bit words in host order, each word high byte first: the
  // bytes in the 68000's address order, whatever the host.
  void HostWords(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i + 2 <= n; i += 2) {
      uint16_t w;
      std::memcpy(&w, p + i, 2);
      Word(w);
    }
  }
  void Words(const uint16_t* words, size_t count) {
    for (size_t i = 0; i < count; ++i) Word(words[i]);
  }
};

inline uint32_t Crc32(const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return c ^ 0xFFFFFFFFu;
}

}  // namespace replay
