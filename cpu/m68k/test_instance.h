// The test instances on the flat 16 MB bus (M68kTestMemory, host word order),
// used by the single-step harness, the table tests and the benchmark.
#pragma once
#include <cstdint>

#include "cpu/m68k/decoder.h"
#include "cpu/m68k/m68k.h"
#include "cpu/m68k/traits.h"

namespace m68k {

// The operations of one instance, as plain function pointers.
struct M68kTestCpu {
  M68kContext* Context;  // the live context (exchange it only while idle)
  const DecodeMap* Decode;
  void (*Init)();  // builds the dispatch table
  uint32_t (*Run)(uint32_t target);
  uint32_t (*Reset)();
  uint32_t (*SetIrq)(uint32_t level, int32_t vector);
  void (*FlushIrq)();
  uint32_t (*ReadOdometer)();
  uint32_t (*TakeOdometer)();
  void (*EndSlice)();
  void (*BurnCycles)(int32_t cycles);  // null for the sub options
  uint32_t (*ReadPc)();
  uint32_t (*FetchWord)(uint32_t address);
};

const M68kTestCpu& TestCpu();     // main-CPU options
const M68kTestCpu& TestSubCpu();  // sub-CPU options

// The fetch list of the flat bus: one region 0x000000-0xFFFFFF.
extern const FetchRegion kTestFetchList[2];
// A zeroed context whose three map sets name kTestFetchList.
void SetUpTestContext(M68kContext& ctx);

// Flat-bus memory helpers (big-endian view).
inline void TestPoke8(uint32_t a, uint32_t v) { M68kTestMemory[(a & 0xFFFFFFu) ^ 1] = static_cast<uint8_t>(v); }
inline uint32_t TestPeek8(uint32_t a) { return M68kTestMemory[(a & 0xFFFFFFu) ^ 1]; }
inline void TestPoke16(uint32_t a, uint32_t v) { TestPoke8(a, v >> 8); TestPoke8(a + 1, v); }
inline uint32_t TestPeek16(uint32_t a) { return TestPeek8(a) << 8 | TestPeek8(a + 1); }
inline void TestPoke32(uint32_t a, uint32_t v) { TestPoke16(a, v >> 16); TestPoke16(a + 2, v); }
inline uint32_t TestPeek32(uint32_t a) { return TestPeek16(a) << 16 | TestPeek16(a + 2); }

}  // namespace m68k
