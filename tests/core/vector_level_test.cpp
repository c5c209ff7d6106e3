// The one choice of vector level for the VDP and the FM chip: the AVX2 forms
// only on a processor that has every instruction set they are compiled for.
#include <gtest/gtest.h>

#include "core/target_isa.h"
#include "sound/ym2612.h"
#include "video/vdp/vdp_render.h"

namespace {

#if defined(KIVO_X86_VECTORS)
constexpr int kBaseline = kVectorSse2;
constexpr int kTop = kVectorAvx2;
#else
constexpr int kBaseline = kVectorPortable;
constexpr int kTop = kVectorPortable;
#endif

TEST(VectorLevel, EachMissingSetFallsBackToTheBaseline) {
  for (uint32_t s = 0; s < static_cast<uint32_t>(HostIsa::Count); ++s) {
    const HostIsa set = static_cast<HostIsa>(s);
    SCOPED_TRACE(HostIsaName(set));
    EXPECT_EQ(VectorLevelOf(kAvx2LevelSets & ~IsaBit(set)), kBaseline);
    // The set alone is not enough either.
    EXPECT_EQ(VectorLevelOf(IsaBit(set)), kBaseline);
  }
}

TEST(VectorLevel, EverySetTogetherGivesTheAvx2LevelWhereItIsBuilt) {
  EXPECT_EQ(VectorLevelOf(kAvx2LevelSets), kTop);
  EXPECT_EQ(VectorLevelOf(~0u), kTop);
  EXPECT_EQ(VectorLevelOf(0), kBaseline);
}

TEST(VectorLevel, TheVdpAndTheFmChipTakeTheOneChoiceOfThisProcessor) {
  EXPECT_EQ(HostVectorLevel(), VectorLevelOf(HostIsaAnswers()));
  EXPECT_EQ(VdpHostSimdLevel(), HostVectorLevel());
  EXPECT_EQ(Ym2612HostSimdLevel(), HostVectorLevel() == kVectorAvx2 ? 2 : 0);
}

#if defined(KIVO_X86_VECTORS)
// The answers read from CPUID agree with the compiler's own tests of the
// same sets (whose AVX answer includes the system's saving of its registers).
TEST(VectorLevel, TheProcessorsAnswersAgreeWithTheCompilersTests) {
  __builtin_cpu_init();
  const uint32_t has = HostIsaAnswers();
  auto on = [has](HostIsa s) { return (has & IsaBit(s)) != 0; };
  EXPECT_EQ(on(HostIsa::Sse3), __builtin_cpu_supports("sse3") != 0);
  EXPECT_EQ(on(HostIsa::Ssse3), __builtin_cpu_supports("ssse3") != 0);
  EXPECT_EQ(on(HostIsa::Sse41), __builtin_cpu_supports("sse4.1") != 0);
  EXPECT_EQ(on(HostIsa::Sse42), __builtin_cpu_supports("sse4.2") != 0);
  EXPECT_EQ(on(HostIsa::Popcnt), __builtin_cpu_supports("popcnt") != 0);
  EXPECT_EQ(on(HostIsa::Avx) && on(HostIsa::AvxState), __builtin_cpu_supports("avx") != 0);
  EXPECT_EQ(on(HostIsa::Avx2) && on(HostIsa::AvxState), __builtin_cpu_supports("avx2") != 0);
  EXPECT_EQ(on(HostIsa::Bmi1), __builtin_cpu_supports("bmi") != 0);
  EXPECT_EQ(on(HostIsa::Bmi2), __builtin_cpu_supports("bmi2") != 0);
}
#endif

}  // namespace
