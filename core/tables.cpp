#include "core/tables.h"

#include <algorithm>
#include <cstring>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "core/memory.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/system.h"
#include "video/vdp/vdp.h"

uint32_t ColorTable32[32768];
uint16_t ColorTable16[32768];
uint32_t MarsColorTable32[65536];
uint16_t MarsColorTable16[65536];
uint16_t CellImageMap[65536];
uint32_t Z80CycleTable[512];
uint32_t CpuFeatureFlags;
int MmxAvailable;

namespace {

struct RegionRow {
  int mask;
  int overseas;
  int pal;
  const char* message;
};
// Indexed by a preference entry: 0 USA, 1 Japan, 2 Europe.
constexpr RegionRow kRegionRows[3] = {
    {4, 1, 0, "USA system (60 FPS)"},
    {1, 0, 0, "Japan system (60 FPS)"},
    {8, 1, 1, "Europe system (50 FPS)"},
};

char Upper(uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : static_cast<char>(c);
}

bool Matches3(const uint8_t* p, const char* word) {
  for (int i = 0; i < 3; ++i)
    if (Upper(p[i]) != word[i]) return false;
  return true;
}

int RegionFlags(const uint8_t* field) {
  if (Matches3(field, "EUR")) return 8;
  if (Matches3(field, "USA")) return 4;
  if (Matches3(field, "JAP")) return 1;
  int flags = 0;
  for (int i = 0; i < 4; ++i) {
    uint8_t b = field[i];
    char u = Upper(b);
    if (u == 'U')
      flags |= 4;
    else if (u == 'J')
      flags |= 1;
    else if (u == 'E')
      flags |= 8;
    else if (b < 0x10 || b >= 0x80)
      flags |= b & 0xF;
    else if (u >= '0' && u <= '9')
      flags |= u - '0';
    else if (u >= 'A' && u <= 'F')
      flags |= u - 'A' + 10;
  }
  return flags;
}

// One colour component: level v scaled by factor, brightness added, then
// contrast applied, each step clamped to 0..63.
int Component(int v, double factor, int64_t bright) {
  double scaled = std::clamp(v * factor, -1.0e6, 1.0e6);
  int64_t c = static_cast<int64_t>(scaled) + bright;
  c = std::clamp<int64_t>(c, 0, 63);
  int64_t contrast = std::clamp<int64_t>(Contrast, -1000000, 1000000);
  c = (contrast * c) / 100;
  return static_cast<int>(std::clamp<int64_t>(c, 0, 63));
}

uint32_t Pack32(int r, int g, int b) {
  return 0xFF000000u | static_cast<uint32_t>(r) << 18 | static_cast<uint32_t>(g) << 10 |
         static_cast<uint32_t>(b) << 2;
}
uint16_t Pack16(int r, int g, int b) {
  if (ColorMode555 & 1) return static_cast<uint16_t>((r >> 1) << 10 | (g >> 1) << 5 | b >> 1);
  return static_cast<uint16_t>((r >> 1) << 11 | g << 5 | b >> 1);
}

uint32_t Grey32(uint32_t e) {
  uint32_t r = (e >> 16) & 0xFF, g = (e >> 8) & 0xFF, b = e & 0xFF;
  uint32_t y = ((r * 19660) >> 16) + ((g * 38666) >> 16) + ((b * 7208) >> 16);
  return 0xFF000000u | y << 16 | y << 8 | y;
}
uint16_t Grey16(uint16_t e) {
  int r6, g6, b5;
  if (ColorMode555 & 1) {
    r6 = 2 * ((e >> 10) & 31);
    g6 = 2 * ((e >> 5) & 31);
  } else {
    r6 = 2 * ((e >> 11) & 31);
    g6 = (e >> 5) & 63;
  }
  b5 = e & 31;
  int y = ((r6 * 19660) >> 16) + ((g6 * 38666) >> 16) + ((b5 * 14416) >> 16);
  y = std::min(y, 63);
  return Pack16(y, y, y);
}

}  // namespace

void DetectCountry() {
  int flags = RegionFlags(RomBuffer + 0x1F0);
  const char* message = nullptr;
  for (int n = 0; n < 3 && !message; ++n) {
    int row = CountryOrder[n];
    if (row < 0 || row > 2 || !(flags & kRegionRows[row].mask)) continue;
    Overseas = kRegionRows[row].overseas;
    Pal = kRegionRows[row].pal;
    message = kRegionRows[row].message;
  }
  if (!message) {
    if (flags & 2) {
      Overseas = 0;
      Pal = 1;
      message = "Japan system (50 FPS)";
    } else {
      Overseas = 1;
      Pal = 0;
      message = "USA system (60 FPS)";
    }
  }
  ShowMessage(message, 4000);
  if (Pal)
    Vdp.Status |= 1;
  else
    Vdp.Status &= ~1u;
}

const std::string& SelectCdBiosByRegion() {
  switch (DiscHeader[kDiscRegionOffset]) {
    case 0x64:
      Overseas = 1, Pal = 1;
      return EuropeCdBiosPath;
    case 0xA1:
      Overseas = 0, Pal = 0;
      return JapanCdBiosPath;
    default:
      Overseas = 1, Pal = 0;
      return UsaCdBiosPath;
  }
}

void ValidateRegionOrder() {
  bool bad = CountryOrder[0] == CountryOrder[1] || CountryOrder[0] == CountryOrder[2] ||
             CountryOrder[1] == CountryOrder[2];
  for (int v : CountryOrder)
    if (v < 0 || v > 2) bad = true;
  if (bad) {
    CountryOrder[0] = 0;
    CountryOrder[1] = 1;
    CountryOrder[2] = 2;
  }
}

void BuildColorTables() {
  int64_t bright =
      ((static_cast<int64_t>(std::clamp(Brightness, -1000000, 1000000)) - 100) * 32) / 100;
  double rf = RedMax / 224.0, gf = GreenMax / 224.0, bf = BlueMax / 224.0;
  double mrf = RedMax / 248.0, mgf = GreenMax / 248.0, mbf = BlueMax / 248.0;

  for (int k = 0; k < 16; ++k)
    for (int j = 0; j < 16; ++j)
      for (int i = 0; i < 16; ++i) {
        int r = Component(4 * i, rf, bright), g = Component(4 * j, gf, bright),
            b = Component(4 * k, bf, bright);
        int e = k * 256 + j * 16 + i;
        ColorTable32[e] = Pack32(r, g, b);
        ColorTable16[e] = Pack16(r, g, b);
      }
  for (int l = 0; l < 65536; ++l) {
    int r = Component(2 * (l & 31), mrf, bright), g = Component(2 * ((l >> 5) & 31), mgf, bright),
        b = Component(2 * ((l >> 10) & 31), mbf, bright);
    MarsColorTable32[l] = Pack32(r, g, b);
    MarsColorTable16[l] = Pack16(r, g, b);
  }
  if (Greyscale) {
    for (int e = 0; e < 4096; ++e) {
      ColorTable32[e] = Grey32(ColorTable32[e]);
      ColorTable16[e] = Grey16(ColorTable16[e]);
    }
    for (int l = 0; l < 65536; ++l) {
      MarsColorTable32[l] = Grey32(MarsColorTable32[l]);
      MarsColorTable16[l] = Grey16(MarsColorTable16[l]);
    }
  }
  if (Invert) {
    for (int e = 0; e < 4096; ++e) {
      ColorTable32[e] ^= 0x00FFFFFFu;
      ColorTable16[e] = static_cast<uint16_t>(~ColorTable16[e]);
    }
    for (int l = 0; l < 65536; ++l) {
      MarsColorTable32[l] ^= 0x00FFFFFFu;
      MarsColorTable16[l] = static_cast<uint16_t>(~MarsColorTable16[l]);
    }
  }
  // Shadow (each even level halved), highlight (half plus 7), the normal
  // repeat, then the second bank.
  for (int e = 0; e < 4096; ++e) {
    ColorTable32[0x1000 + e] = ColorTable32[e >> 1];
    ColorTable16[0x1000 + e] = ColorTable16[e >> 1];
    ColorTable32[0x2000 + e] = ColorTable32[(e >> 1) + 0x777];
    ColorTable16[0x2000 + e] = ColorTable16[(e >> 1) + 0x777];
    ColorTable32[0x3000 + e] = ColorTable32[e];
    ColorTable16[0x3000 + e] = ColorTable16[e];
  }
  for (int e = 0; e < 0x4000; ++e) {
    ColorTable32[0x4000 + e] = ColorTable32[e];
    ColorTable16[0x4000 + e] = ColorTable16[e];
  }
  if (PinkBackground) {
    uint16_t pink16 = (ColorMode555 & 1) ? 0x7C1F : 0xF81F;
    for (int e = 0; e < 0x4000; ++e) {
      ColorTable32[e] = 0x00FF00FFu;
      ColorTable16[e] = pink16;
    }
  }
}

void BuildStartupTables() {
  for (int w = 0; w < 65536; ++w) {
    int y, k, base, colShift;
    if (w < 32768) {
      y = w / 512, k = w % 512, base = 0, colShift = 128;
    } else if (w < 49152) {
      y = (w - 32768) / 256, k = (w - 32768) % 256, base = 0x8000, colShift = 128;
    } else if (w < 57344) {
      y = (w - 49152) / 128, k = (w - 49152) % 128, base = 0xC000, colShift = 128;
    } else if (w < 61440) {
      y = (w - 57344) / 128, k = (w - 57344) % 128, base = 0xE000, colShift = 64;
    } else {
      y = (w - 61440) / 128, k = (w - 61440) % 128, base = 0xF000, colShift = 64;
    }
    CellImageMap[w] = static_cast<uint16_t>(base + 2 * y + colShift * (k >> 1) + (k & 1));
  }
  for (uint32_t i = 0; i < 512; ++i) Z80CycleTable[i] = i * 7 / 15;
}

int RedrawScreen() {
  Vdp.Lines_Visible = (Pal == 1 && (Vdp.Set2 & 8)) ? 240 : 224;
  if (!GenesisStarted && !CdStarted) {
    std::memset(FrameBuffer16, 0, sizeof FrameBuffer16);
    std::memset(FrameBuffer32, 0, sizeof FrameBuffer32);
  } else {
    if (RenderPending == 1) {
      for (uint32_t l = 0; l < Vdp.Lines_Visible; ++l) {
        Vdp.Line_Num = l;
        VdpRenderLine();
      }
    }
    if (ColorDepth32)
      VdpComposeFrame32();
    else
      VdpComposeFrame16();
  }
  UpdateRamTools();
  LuaCallRegistered(CALL_AFTEREMULATIONGUI);
  return 0;
}

void DetectCpuFeatures() {
  CpuFeatureFlags = 0;
  MmxAvailable = 0;
#if defined(__x86_64__) || defined(__i386__)
  if (__get_cpuid_max(0, nullptr) < 1) return;
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return;
  CpuFeatureFlags = (eax & 0xF00) | (edx & 0xFFFFF0FFu);
  MmxAvailable = (CpuFeatureFlags >> 23) & 1;
#endif
}

void ApplyFastBlur() {
  constexpr int n = kLineBufferWidth * kLineBufferLines;
  bool rgb555 = ColorMode555 & 1;
  if (MmxAvailable) {
    uint16_t m1 = rgb555 ? 0x7C1F : 0xF81F, m2 = rgb555 ? 0x03E0 : 0x07C0;
    for (int i = 0; i < n; ++i) {
      uint16_t p = FrameBuffer16[i];
      // The last pixel has no right neighbour: it is paired with itself.
      uint16_t q = i + 1 < n ? FrameBuffer16[i + 1] : p;
      uint16_t a = static_cast<uint16_t>((((p & m1) >> 1) + ((q & m1) >> 1)) & m1);
      uint16_t b = static_cast<uint16_t>((((p & m2) >> 1) + ((q & m2) >> 1)) & m2);
      FrameBuffer16[i] = static_cast<uint16_t>(a + b);
    }
    return;
  }
  uint16_t ma = rgb555 ? 0x3C0F : 0x780F, mb = rgb555 ? 0x01E0 : 0x03E0;
  uint16_t prevA = 0, prevB = 0;
  for (int i = 0; i < n; ++i) {
    uint16_t h = FrameBuffer16[i] >> 1;
    uint16_t a = h & ma, b = h & mb;
    FrameBuffer16[i] = static_cast<uint16_t>(a + b + prevA + prevB);
    prevA = a;
    prevB = b;
  }
}

void SwapBytes16(uint8_t* buffer, uint32_t byteCount) {
  for (uint32_t i = 0; i + 1 < byteCount; i += 2) std::swap(buffer[i], buffer[i + 1]);
}

void SwapHalves32(uint8_t* buffer, uint32_t byteCount) {
  for (uint32_t i = 0; i + 3 < byteCount; i += 4) {
    std::swap(buffer[i], buffer[i + 2]);
    std::swap(buffer[i + 1], buffer[i + 3]);
  }
}
