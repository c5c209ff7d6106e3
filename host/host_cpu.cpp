/*
 * Reads the processor's feature bits through CPUID and blurs the 16-bit frame in place by
 * averaging neighbouring pixels. Until DetectCpuFeatures has run, MmxAvailable is 0 and
 * ApplyFastBlur takes its second loop, which pairs a pixel with its left neighbour instead of its
 * right one.
 */
#include "host/host_cpu.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "core/outside_writes.h"
#include "video/vdp/color_tables.h"
#include "video/vdp/vdp.h"

uint32_t CpuFeatureFlags;
int MmxAvailable;

void DetectCpuFeatures() {
  CpuFeatureFlags = 0;
  MmxAvailable = 0;
#if defined(__x86_64__) || defined(__i386__)
  if (__get_cpuid_max(0, nullptr) < 1) return;
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return;
  // Bits 8 to 11 come from EAX and replace the same bits of EDX; bit 23 stays the MMX flag.
  CpuFeatureFlags = (eax & 0xF00) | (edx & 0xFFFFF0FFu);
  MmxAvailable = (CpuFeatureFlags >> 23) & 1;
#endif
}

void ApplyFastBlur() {
  const FrameDrawing drawing = DrawOverFrame();
  uint16_t* const pixels = drawing.Pixels16();
  constexpr int n = kLineBufferWidth * kLineBufferLines;
  bool rgb555 = ColorMode555 & 1;
  if (MmxAvailable) {
    uint16_t m1 = rgb555 ? 0x7C1F : 0xF81F, m2 = rgb555 ? 0x03E0 : 0x07C0;
    for (int i = 0; i < n; ++i) {
      uint16_t p = pixels[i];
      // The last pixel has no right neighbour: it is paired with itself.
      uint16_t q = i + 1 < n ? pixels[i + 1] : p;
      uint16_t a = static_cast<uint16_t>((((p & m1) >> 1) + ((q & m1) >> 1)) & m1);
      uint16_t b = static_cast<uint16_t>((((p & m2) >> 1) + ((q & m2) >> 1)) & m2);
      pixels[i] = static_cast<uint16_t>(a + b);
    }
    return;
  }
  uint16_t ma = rgb555 ? 0x3C0F : 0x780F, mb = rgb555 ? 0x01E0 : 0x03E0;
  // The left pixel's halves are carried in variables because pixels[i - 1] is already overwritten
  // by the time it is needed.
  uint16_t prevA = 0, prevB = 0;
  for (int i = 0; i < n; ++i) {
    uint16_t h = pixels[i] >> 1;
    uint16_t a = h & ma, b = h & mb;
    pixels[i] = static_cast<uint16_t>(a + b + prevA + prevB);
    prevA = a;
    prevB = b;
  }
}
