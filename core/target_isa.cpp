/*
 * Asks the processor which instruction sets it has, packs the answers into one bit mask and
 * reduces that mask to a vector level. Without KIVO_X86_VECTORS the mask stays 0 and the level is
 * portable.
 */
#include "core/target_isa.h"

#if defined(KIVO_X86_VECTORS)
#include <cpuid.h>
#endif

const char* HostIsaName(HostIsa s) {
  switch (s) {
    case HostIsa::Sse3: return "SSE3";
    case HostIsa::Ssse3: return "SSSE3";
    case HostIsa::Sse41: return "SSE4.1";
    case HostIsa::Sse42: return "SSE4.2";
    case HostIsa::Popcnt: return "POPCNT";
    case HostIsa::Avx: return "AVX";
    case HostIsa::AvxState: return "AVX registers saved by the system";
    case HostIsa::Avx2: return "AVX2";
    case HostIsa::Bmi1: return "BMI1";
    case HostIsa::Bmi2: return "BMI2";
    case HostIsa::Count: break;
  }
  return "?";
}

uint32_t HostIsaAnswers() {
  uint32_t has = 0;
#if defined(KIVO_X86_VECTORS)
  auto put = [&has](HostIsa s, bool on) {
    if (on) has |= IsaBit(s);
  };
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  const unsigned maxLeaf = __get_cpuid_max(0, nullptr);
  // Zero makes VectorLevelOf choose SSE2.
  if (maxLeaf < 1 || !__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return 0;
  put(HostIsa::Sse3, (ecx >> 0) & 1);
  put(HostIsa::Ssse3, (ecx >> 9) & 1);
  put(HostIsa::Sse41, (ecx >> 19) & 1);
  put(HostIsa::Sse42, (ecx >> 20) & 1);
  put(HostIsa::Popcnt, (ecx >> 23) & 1);
  put(HostIsa::Avx, (ecx >> 28) & 1);
  // XSAVE and OSXSAVE, and XCR0 with the SSE and AVX register states on.
  if (((ecx >> 26) & 3) == 3) {
    // XGETBV is an invalid instruction unless the system has set OSXSAVE, so that test comes
    // first.
    unsigned lo = 0, hi = 0;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    put(HostIsa::AvxState, (lo & 6) == 6);
  }
  // This call overwrites ecx, so leaf 1 must be fully read by now.
  if (maxLeaf >= 7 && __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) {
    put(HostIsa::Bmi1, (ebx >> 3) & 1);
    put(HostIsa::Avx2, (ebx >> 5) & 1);
    put(HostIsa::Bmi2, (ebx >> 8) & 1);
  }
#endif
  return has;
}

int VectorLevelOf(uint32_t answers) {
#if defined(KIVO_X86_VECTORS)
  // One missing set is enough for SSE2: the full mask is 0x3FF, and 0x1FF (no BMI2) fails.
  return (answers & kAvx2LevelSets) == kAvx2LevelSets ? kVectorAvx2 : kVectorSse2;
#else
  (void)answers;
  return kVectorPortable;
#endif
}

int HostVectorLevel() {
  // Detection runs on the first call only, even with concurrent callers.
  static const int level = VectorLevelOf(HostIsaAnswers());
  return level;
}
