// The vector levels of the machine's fast paths (the VDP's renderer, line
// output and composition, the FM chip's block renderer) and the one choice
// among them by what the processor has.
//
// KIVO_X86_VECTORS: the x86-64 forms are built (SSE2 intrinsics for the
// baseline, and code compiled for AVX2 beside it). A build with
// KIVO_PORTABLE_VECTORS defined (the CMake option of that name) leaves them
// out and keeps to the portable forms alone, as a target other than x86-64
// does.
//
// A region of code compiled for the AVX2 level: every function between
// KIVO_TARGET_AVX2_BEGIN and KIVO_TARGET_AVX2_END (also those of headers
// included there) is built for AVX2 with BMI1 and BMI2 (and so for AVX,
// SSE3, SSSE3, SSE4.1, SSE4.2 and POPCNT, which AVX2 brings with it), with
// GCC and with clang. HostVectorLevel() picks that level only where the
// processor has every one of these sets.
#pragma once
#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(KIVO_PORTABLE_VECTORS)
#define KIVO_X86_VECTORS 1
#endif

#if defined(__clang__)
#define KIVO_TARGET_AVX2_BEGIN \
  _Pragma("clang attribute push (__attribute__((target(\"avx2,bmi,bmi2\"))), apply_to = function)")
#define KIVO_TARGET_AVX2_END _Pragma("clang attribute pop")
#else
#define KIVO_TARGET_AVX2_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2,bmi,bmi2\")")
#define KIVO_TARGET_AVX2_END _Pragma("GCC pop_options")
#endif

// The levels: the portable forms (the only ones of a build without
// KIVO_X86_VECTORS), SSE2 (the x86-64 baseline) and AVX2.
constexpr int kVectorPortable = 0;
constexpr int kVectorSse2 = 1;
constexpr int kVectorAvx2 = 2;

// The instruction sets that the AVX2 level is compiled for beyond the x86-64
// baseline (the region's target above: AVX2, BMI1, BMI2 and what AVX2 brings
// with it; XSAVE, which it brings too, is asked for as part of AvxState), and
// the operating system's saving of the AVX registers (without which AVX
// instructions fault though the processor has them), one bit each in a
// processor's answers. A set added to the region's target is added here.
enum class HostIsa : uint32_t { Sse3, Ssse3, Sse41, Sse42, Popcnt, Avx, AvxState, Avx2, Bmi1, Bmi2, Count };
constexpr uint32_t IsaBit(HostIsa s) { return 1u << static_cast<uint32_t>(s); }
constexpr uint32_t kAvx2LevelSets = (1u << static_cast<uint32_t>(HostIsa::Count)) - 1;
// A set's name, for messages and test names.
const char* HostIsaName(HostIsa s);

// The processor's answers (CPUID and XGETBV): the bits of the sets it has.
uint32_t HostIsaAnswers();
// The level that a processor with these answers runs: AVX2 where it has
// every set of kAvx2LevelSets (and the AVX2 forms are built), otherwise the
// baseline of the build (SSE2 with KIVO_X86_VECTORS, else portable).
int VectorLevelOf(uint32_t answers);
// VectorLevelOf(HostIsaAnswers()), found once.
int HostVectorLevel();
