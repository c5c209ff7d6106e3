// A region of code compiled for a higher instruction-set level (AVX2 with
// BMI1/BMI2) than the rest, chosen at run time by what the processor has:
// every function between KIVO_TARGET_AVX2_BEGIN and KIVO_TARGET_AVX2_END
// (also those of headers included there) is built for it, with GCC and with
// clang.
#pragma once

#if defined(__clang__)
#define KIVO_TARGET_AVX2_BEGIN \
  _Pragma("clang attribute push (__attribute__((target(\"avx2,bmi,bmi2\"))), apply_to = function)")
#define KIVO_TARGET_AVX2_END _Pragma("clang attribute pop")
#else
#define KIVO_TARGET_AVX2_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2,bmi,bmi2\")")
#define KIVO_TARGET_AVX2_END _Pragma("GCC pop_options")
#endif
