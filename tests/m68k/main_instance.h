// The main instance with code in the cartridge image and work RAM on the
// direct path, for the tests of the main instance.
#pragma once
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "core/memory.h"
#include "cpu/m68k/m68k.h"

namespace m68k_test {

// The cartridge image (0x000000-0x3FFFFF) and work RAM (0xFF0000-0xFFFFFF).
inline const FetchRegion kMainFetch[3] = {
    {0x000000, 0x3FFFFF, reinterpret_cast<uintptr_t>(RomBuffer)},
    {0xFF0000, 0xFFFFFF, reinterpret_cast<uintptr_t>(Main68kRam) - 0xFF0000u},
    {0xFFFFFFFFu, 0, 0},
};

inline void RomPoke16(uint32_t a, uint32_t v) {
  RomBuffer[a ^ 1] = static_cast<uint8_t>(v >> 8);
  RomBuffer[(a + 1) ^ 1] = static_cast<uint8_t>(v);
}

// Big-endian words into the cartridge image from `a` on.
inline void RomCode(uint32_t a, std::initializer_list<uint32_t> words) {
  for (uint32_t w : words) RomPoke16(a, w), a += 2;
}

// The first 64 KB of the image and work RAM cleared, then the main instance
// loaded with `c` on kMainFetch (no saved registers) and initialised.
inline void StartMainInstance(M68kContext c) {
  std::memset(RomBuffer, 0, 0x10000);
  std::memset(Main68kRam, 0, sizeof Main68kRam);
  c.CurrentMaps.FetchList = c.SupervisorMaps.FetchList = c.UserMaps.FetchList = kMainFetch;
  c.SavedCount = -1;
  M68kSetState(&c);
  M68kInit();
}

// The registers, program counter, SR, odometer and last access of the main
// instance now (between runs).
struct RunEnd {
  uint32_t d[8], a[8], pc, sr, odometer, lastAccess;
  bool operator==(const RunEnd&) const = default;
};
inline RunEnd TakeRunEnd() {
  M68kContext s;
  M68kGetState(&s);
  RunEnd e{};
  std::memcpy(e.d, s.D, sizeof e.d);
  std::memcpy(e.a, s.A, sizeof e.a);
  e.pc = s.Pc;
  e.sr = s.Sr;
  e.odometer = s.Odometer;
  e.lastAccess = s.LastAccessAddress;
  return e;
}

}  // namespace m68k_test
