// The host processor's features, and the fast blur that uses them.
#pragma once
#include <cstdint>

// The host CPU's feature bits (CPUID leaf 1) and its MMX support.
extern uint32_t CpuFeatureFlags;
extern int MmxAvailable;
void DetectCpuFeatures();
// Averages every pixel of FrameBuffer16 with one horizontal neighbour.
void ApplyFastBlur();
