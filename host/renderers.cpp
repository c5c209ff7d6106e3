/*
 * Doubles the composed frame in both directions, with filters from black scanlines to
 * edge-following scalers. SelectRenderer settles on a renderer number and fills a BlitterSlot with
 * the matching 16-bit and 32-bit functions; RunBlitter later picks one of the two by ColorDepth32
 * and hands it the frame buffer. The arithmetic renderers share one loop, Double, which takes its
 * lower-line rule from Kind and its pixel arithmetic from an Ops type. EPX, EPX+ and 2xSaI have
 * their own loops because they compare neighbours before choosing an output. Slots start out null
 * and a null function draws nothing, so SelectRenderer has to run first.
 */
#include "host/renderers.h"

#include <cstring>

#include "core/services.h"
#include "host/osd.h"
#include "video/vdp/vdp.h"

int HaveMmx = 1;
BlitterSlot WindowedBlitter;
BlitterSlot FullScreenBlitter;

namespace {

// ---- per-channel arithmetic ----------------------------------------------

// 32-bit pixels: four byte channels, the top one carried like the others.
inline uint32_t Half32(uint32_t c) { return (c >> 1) & 0x7F7F7F7Fu; }
// Each byte is widened to an int before the multiplication, so no channel spills into the next:
// 255 becomes 765 >> 2 = 191.
inline uint32_t ThreeQuarter32(uint32_t c) {
  uint32_t r = 0;
  for (int s = 0; s < 32; s += 8) r |= (((c >> s & 0xFF) * 3) >> 2) << s;
  return r;
}
// (a + b) >> 2 per channel.
inline uint32_t SumQuarter32(uint32_t a, uint32_t b) {
  // The sum of two bytes needs nine bits, which is why the channels are taken apart first: 255 +
  // 255 = 510, and 510 >> 2 = 127.
  uint32_t r = 0;
  for (int s = 0; s < 32; s += 8) r |= (((a >> s & 0xFF) + (b >> s & 0xFF)) >> 2) << s;
  return r;
}

// 16-bit fields by the colour mode.
struct Fields16 {
  uint16_t LowBits;   // the lowest bit of every field
  uint16_t KeepHigh;  // every field with its lowest bit cleared
  uint16_t KeepHigh2; // every field with its two lowest bits cleared
  // Blue has no shift because its field starts at bit 0 in both layouts.
  int RShift, GShift;
  uint16_t RMax, GMax, BMax;
};
constexpr Fields16 k565{0x0821, 0xF7DE, 0xE79C, 11, 5, 31, 63, 31};
constexpr Fields16 k555{0x0421, 0x7BDE, 0x739C, 10, 5, 31, 31, 31};
inline const Fields16& F(bool rgb555) { return rgb555 ? k555 : k565; }

// Exact per-field operations (generic form).
inline uint16_t GAvg16(uint16_t a, uint16_t b, const Fields16& f) {
  // Uses a + b = (a ^ b) + 2 * (a & b), so the sum never has to be formed and cannot overflow a
  // field. Clearing each field's lowest bit before the shift keeps it out of the field below. The
  // result rounds down: 31 and 30 give 0 + 30 = 30.
  return static_cast<uint16_t>((((a ^ b) & f.KeepHigh) >> 1) + (a & b));
}
inline uint16_t GHalf16(uint16_t c, const Fields16& f) { return static_cast<uint16_t>((c & f.KeepHigh) >> 1); }
template <typename Op>
inline uint16_t PerField16(uint16_t a, uint16_t b, const Fields16& f, Op op) {
  // The results are shifted back without masking, so op must return a value that fits its field.
  // The operations passed here do: 3 * 31 >> 2 = 23 and (31 + 31) >> 2 = 15.
  unsigned r = op(a >> f.RShift & f.RMax, b >> f.RShift & f.RMax);
  unsigned g = op(a >> f.GShift & f.GMax, b >> f.GShift & f.GMax);
  unsigned bl = op(a & f.BMax, b & f.BMax);
  return static_cast<uint16_t>(r << f.RShift | g << f.GShift | bl);
}
inline uint16_t GThreeQuarter16(uint16_t c, const Fields16& f) {
  return PerField16(c, 0, f, [](unsigned x, unsigned) { return (3 * x) >> 2; });
}
// MMX form: each operand's lowest bit dropped before adding.
inline uint16_t MAvg16(uint16_t a, uint16_t b, const Fields16& f) {
  // Two odd values lose a half each, so even equal inputs can come out one lower: 31 and 31 give
  // 15 + 15 = 30, where GAvg16 gives 31.
  return static_cast<uint16_t>(((a & f.KeepHigh) >> 1) + ((b & f.KeepHigh) >> 1));
}
inline uint16_t MThreeQuarter16(uint16_t c, const Fields16& f) {
  // Adds a half and a quarter, each rounded down on its own: 31 gives 15 + 7 = 22, where
  // GThreeQuarter16 gives 23.
  return static_cast<uint16_t>(((c & f.KeepHigh) >> 1) + ((c & f.KeepHigh2) >> 2));
}

// ---- neighbourhood access ---------------------------------------------------

template <typename Pixel>
inline const Pixel* Row(const RenderSource<Pixel>& s, int y) {
  if (y < 0) y = 0;
  if (y >= s.BufferLines) y = s.BufferLines - 1;
  return s.First + static_cast<long>(y) * s.Pitch;
}
template <typename Pixel>
inline Pixel* OutRow(Pixel* dst, int dstPitch, int line) {
  // The output pitch counts bytes while the source pitch counts pixels, hence the step through
  // uint8_t.
  return reinterpret_cast<Pixel*>(reinterpret_cast<uint8_t*>(dst) + static_cast<long>(dstPitch) * line);
}

// ---- the arithmetic renderers, written once over a pixel policy -----------

struct Ops32 {
  using Pixel = uint32_t;
  static Pixel Avg(Pixel a, Pixel b) { return Avg32(a, b); }
  static Pixel Half(Pixel c) { return Half32(c); }
  static Pixel ThreeQuarter(Pixel c) { return ThreeQuarter32(c); }
  static Pixel SumQuarter(Pixel a, Pixel b) { return SumQuarter32(a, b); }
};
struct OpsMmx16 {
  using Pixel = uint16_t;
  // A reference is enough, as F returns one of the two namespace constants, which outlive every
  // call.
  const Fields16& f;
  Pixel Avg(Pixel a, Pixel b) const { return MAvg16(a, b, f); }
  Pixel Half(Pixel c) const { return GHalf16(c, f); }
  Pixel ThreeQuarter(Pixel c) const { return MThreeQuarter16(c, f); }
  // Rounds twice, so it can fall below OpsGeneric16: fields 1 and 3 average to 0 + 1 = 1, whose
  // half is 0, while the generic form gives 4 >> 2 = 1.
  Pixel SumQuarter(Pixel a, Pixel b) const { return GHalf16(MAvg16(a, b, f), f); }
};
struct OpsGeneric16 {
  using Pixel = uint16_t;
  const Fields16& f;
  Pixel Avg(Pixel a, Pixel b) const { return GAvg16(a, b, f); }
  Pixel Half(Pixel c) const { return GHalf16(c, f); }
  Pixel ThreeQuarter(Pixel c) const { return GThreeQuarter16(c, f); }
  Pixel SumQuarter(Pixel a, Pixel b) const {
    return PerField16(a, b, f, [](unsigned x, unsigned y) { return (x + y) >> 2; });
  }
};

// The lower-line rule of each doubling renderer.
enum class Kind { Full, Half, ThreeQuarter, Interp, InterpScan, Interp50, Interp25 };

// Writes a 2 x 2 block for each source pixel, so dst must have room for 2 * width by 2 * height
// pixels. K is resolved at compile time, leaving no per-pixel test of the kind.
template <Kind K, typename OpsT>
void Double(const OpsT& ops, const RenderSource<typename OpsT::Pixel>& src,
            typename OpsT::Pixel* dst, int dstPitch, int width, int height) {
  using Pixel = typename OpsT::Pixel;
  for (int y = 0; y < height; ++y) {
    const Pixel* row = Row(src, y);
    const Pixel* below = Row(src, y + 1);
    Pixel* up = OutRow(dst, dstPitch, 2 * y);
    Pixel* lo = OutRow(dst, dstPitch, 2 * y + 1);
    for (int x = 0; x < width; ++x) {
      Pixel p = row[x];
      if constexpr (K == Kind::Full || K == Kind::Half || K == Kind::ThreeQuarter) {
        up[2 * x] = p;
        up[2 * x + 1] = p;
        // Kind::Full leaves this at zero, which makes every second output line black.
        Pixel l = 0;
        if constexpr (K == Kind::Half) l = ops.Half(p);
        if constexpr (K == Kind::ThreeQuarter) l = ops.ThreeQuarter(p);
        lo[2 * x] = l;
        lo[2 * x + 1] = l;
      } else {
        // At the last column, x + 1 lies in the buffer's right border, so whatever is stored there
        // blends into the picture's edge.
        Pixel r = row[x + 1], d = below[x], dr = below[x + 1];
        Pixel pr = ops.Avg(p, r);
        up[2 * x] = p;
        up[2 * x + 1] = pr;
        // An average of two averages, each rounded down, so it can be below the true mean. With
        // channels p 1, r 0, d 1 and dr 2, the pairs give 0 and 1 and the result is 0, though the
        // mean is 1.
        Pixel avg4 = ops.Avg(ops.Avg(dr, d), pr);
        if constexpr (K == Kind::Interp) {
          lo[2 * x] = ops.Avg(p, d);
          lo[2 * x + 1] = avg4;
        } else if constexpr (K == Kind::InterpScan) {
          lo[2 * x] = 0;
          lo[2 * x + 1] = 0;
        } else if constexpr (K == Kind::Interp50) {
          // Adding and dividing by four in one step gives half of the vertical average.
          lo[2 * x] = ops.SumQuarter(p, d);
          lo[2 * x + 1] = ops.Half(avg4);
        } else {
          lo[2 * x] = ops.ThreeQuarter(ops.Avg(p, d));
          lo[2 * x + 1] = ops.ThreeQuarter(avg4);
        }
      }
    }
  }
}

// EPX 2X SCALE.
template <typename Pixel>
void Epx(const RenderSource<Pixel>& src, Pixel* dst, int dstPitch, int width, int height) {
  for (int y = 0; y < height; ++y) {
    const Pixel* above = Row(src, y - 1);
    const Pixel* row = Row(src, y);
    const Pixel* below = Row(src, y + 1);
    Pixel* up = OutRow(dst, dstPitch, 2 * y);
    Pixel* lo = OutRow(dst, dstPitch, 2 * y + 1);
    for (int x = 0; x < width; ++x) {
      Pixel p = row[x], a = above[x], b = below[x], l = row[x - 1], r = row[x + 1];
      // Equal opposite neighbours mean there is no single corner to round, so the pixel is simply
      // repeated four times.
      if (l == r || a == b) {
        up[2 * x] = up[2 * x + 1] = lo[2 * x] = lo[2 * x + 1] = p;
      } else {
        // Each output takes the colour of the two neighbours touching its corner when they agree.
        // If left and above are white and the pixel, right and below are black, only the
        // upper-left output turns white.
        up[2 * x] = l == a ? a : p;
        up[2 * x + 1] = r == a ? r : p;
        lo[2 * x] = l == b ? l : p;
        lo[2 * x + 1] = r == b ? b : p;
      }
    }
  }
}

// EPX+: the upper-left output from P and its neighbours; the other three
// outputs call it with the neighbourhood mirrored.
template <typename Pixel, typename AvgFn>
inline Pixel EpxPlusCorner(Pixel p, Pixel l, Pixel r, Pixel a, Pixel b, Pixel ar, Pixel bl, Pixel ll,
                           Pixel rr, Pixel aa, Pixel bb, AvgFn avg) {
  // The pixel stays as it is unless left, above and below share one other colour and the pixel
  // continues to the upper right; then it is blended with that colour.
  auto step1 = [&]() { return (l == a && l == b && p == ar && l != p) ? avg(l, p) : p; };
  if (l == r || a == b) return step1();
  if (a == l) {
    // Here a == l and a != b, so step1's test for l == b fails and it returns p. The corner is
    // thus left square where right and below each run on for two pixels and the diagonals beside
    // them differ.
    if (ar != r && bl != b && r == rr && b == bb) return step1();
    // When the edge's two diagonal ends match and one of its arms is longer than a pixel, the
    // corner is softened to a blend; otherwise it takes the neighbour's colour whole.
    return (ar == bl && (l == ll || a == aa)) ? avg(a, p) : a;
  }
  return p;
}

template <typename Pixel, typename AvgFn>
void EpxPlus(const RenderSource<Pixel>& src, Pixel* dst, int dstPitch, int width, int height, AvgFn avg) {
  for (int y = 0; y < height; ++y) {
    const Pixel* above2 = Row(src, y - 2);
    const Pixel* above = Row(src, y - 1);
    const Pixel* row = Row(src, y);
    const Pixel* below = Row(src, y + 1);
    const Pixel* below2 = Row(src, y + 2);
    Pixel* up = OutRow(dst, dstPitch, 2 * y);
    Pixel* lo = OutRow(dst, dstPitch, 2 * y + 1);
    for (int x = 0; x < width; ++x) {
      Pixel p = row[x], l = row[x - 1], r = row[x + 1], a = above[x], b = below[x];
      Pixel al = above[x - 1], ar = above[x + 1], bl = below[x - 1], br = below[x + 1];
      Pixel ll = row[x - 2], rr = row[x + 2], aa = above2[x], bb = below2[x];
      // Mirroring swaps whole groups of arguments. The right-hand outputs exchange l with r and ll
      // with rr, the lower ones a with b and aa with bb, and the two diagonals follow: ar and bl
      // become al and br, br and al, then bl and ar. A change to the parameter order has to be
      // made in all four calls.
      up[2 * x] = EpxPlusCorner(p, l, r, a, b, ar, bl, ll, rr, aa, bb, avg);
      up[2 * x + 1] = EpxPlusCorner(p, r, l, a, b, al, br, rr, ll, aa, bb, avg);
      lo[2 * x] = EpxPlusCorner(p, l, r, b, a, br, al, ll, rr, bb, aa, avg);
      lo[2 * x + 1] = EpxPlusCorner(p, r, l, b, a, bl, ar, rr, ll, bb, aa, avg);
    }
  }
}

// 2xSaI (16-bit only).
struct SaiMasks {
  // Color and QColor clear the lowest one and two bits of every field; Low and QLow keep just
  // those bits.
  uint16_t Color, Low, QColor, QLow;
};
constexpr SaiMasks kSai565{0xF7DE, 0x0821, 0xE79C, 0x1863};
constexpr SaiMasks kSai555{0x7BDE, 0x0421, 0x739C, 0x0C63};

inline uint16_t SaiInterp(uint16_t a, uint16_t b, const SaiMasks& m) {
  if (a == b) return a;
  // The last term returns the half that both operands lost: 31 and 29 give 15 + 14 + 1 = 30.
  return static_cast<uint16_t>(((a & m.Color) >> 1) + ((b & m.Color) >> 1) + (a & b & m.Low));
}
inline uint16_t SaiQInterp(uint16_t a, uint16_t b, uint16_t c, uint16_t d, const SaiMasks& m) {
  unsigned x = ((a & m.QColor) >> 2) + ((b & m.QColor) >> 2) + ((c & m.QColor) >> 2) + ((d & m.QColor) >> 2);
  // The low two bits are summed apart so their carry is not lost: four fields of 3 give 12 >> 2 =
  // 3. The final mask removes bits that the shift moved down into the next field.
  unsigned y = (((a & m.QLow) + (b & m.QLow) + (c & m.QLow) + (d & m.QLow)) >> 2) & m.QLow;
  return static_cast<uint16_t>(x + y);
}
// For a different from b, returns -1 when c and d both equal a, 1 when both equal b, and 0
// otherwise.
inline int SaiResult1(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  int x = 0, y = 0, r = 0;
  if (a == c) ++x; else if (b == c) ++y;
  if (a == d) ++x; else if (b == d) ++y;
  if (x <= 1) ++r;
  if (y <= 1) --r;
  return r;
}
inline int SaiResult2(uint16_t a, uint16_t b, uint16_t c, uint16_t d) { return -SaiResult1(a, b, c, d); }

// Besides writing dst, this pass can store into the frame buffer that it reads, so the source does
// not come back unchanged.
void Sai2x(const RenderSource<uint16_t>& src, uint16_t* dst, int dstPitch, int width, int height, bool rgb555) {
  const SaiMasks& m = rgb555 ? kSai555 : kSai565;
  for (int y = 0; y < height; ++y) {
    // The pixel just right of the 320 visible pixels is cleared first.
    if (src.Pitch > 322) const_cast<uint16_t*>(Row(src, y))[320] = 0;
    const uint16_t* r0 = Row(src, y - 1);
    const uint16_t* r1 = Row(src, y);
    const uint16_t* r2 = Row(src, y + 1);
    const uint16_t* r3 = Row(src, y + 2);
    uint16_t* up = OutRow(dst, dstPitch, 2 * y);
    uint16_t* lo = OutRow(dst, dstPitch, 2 * y + 1);
    for (int x = 0; x < width; ++x) {
      // The names form a grid around the current pixel cA: I E F J above, G A B K on its line, H C
      // D L below, then M N O. The four outputs cover the square A B C D.
      uint16_t cI = r0[x - 1], cE = r0[x], cF = r0[x + 1], cJ = r0[x + 2];
      uint16_t cG = r1[x - 1], cA = r1[x], cB = r1[x + 1], cK = r1[x + 2];
      uint16_t cH = r2[x - 1], cC = r2[x], cD = r2[x + 1], cL = r2[x + 2];
      uint16_t cM = r3[x - 1], cN = r3[x], cO = r3[x + 1];
      uint16_t product, product1, product2;
      // A and D match along the falling diagonal, so the lower-right output keeps their colour
      // unbroken. The other two are blended unless the pixels around show the edge of A carrying
      // on.
      if (cA == cD && cB != cC) {
        product = ((cA == cE && cB == cL) || (cA == cC && cA == cF && cB != cE && cB == cJ)) ? cA : SaiInterp(cA, cB, m);
        product1 = ((cA == cG && cC == cO) || (cA == cB && cA == cH && cG != cC && cC == cM)) ? cA : SaiInterp(cA, cC, m);
        product2 = cA;
      } else if (cB == cC && cA != cD) {
        product = ((cB == cF && cA == cH) || (cB == cE && cB == cD && cA != cF && cA == cI)) ? cB : SaiInterp(cA, cB, m);
        product1 = ((cC == cH && cA == cF) || (cC == cG && cC == cD && cA != cH && cA == cI)) ? cC : SaiInterp(cA, cC, m);
        product2 = cB;
      } else if (cA == cD && cB == cC) {
        if (cA == cB) {
          product = product1 = product2 = cA;
        } else {
          // Both diagonals are solid and cross, so the surroundings decide which goes on top. Each
          // of the four pairs adds 1 if both its pixels equal B and subtracts 1 if both equal A.
          // The colour rarer around the square therefore wins, and a tie mixes all four pixels.
          product1 = SaiInterp(cA, cC, m);
          product = SaiInterp(cA, cB, m);
          int r = 0;
          r += SaiResult1(cA, cB, cG, cE);
          r += SaiResult2(cB, cA, cK, cF);
          r += SaiResult2(cB, cA, cH, cN);
          r += SaiResult1(cA, cB, cL, cO);
          product2 = r > 0 ? cA : r < 0 ? cB : SaiQInterp(cA, cB, cC, cD, m);
        }
      } else {
        // Neither diagonal matches, so the centre is a plain mix of four; the side outputs still
        // copy a source pixel where a shallow edge is recognised.
        product2 = SaiQInterp(cA, cB, cC, cD, m);
        if (cA == cC && cA == cF && cB != cE && cB == cJ) product = cA;
        else if (cB == cE && cB == cD && cA != cF && cA == cI) product = cB;
        else product = SaiInterp(cA, cB, m);
        if (cA == cB && cA == cH && cG != cC && cC == cM) product1 = cA;
        else if (cC == cG && cC == cD && cA != cH && cA == cI) product1 = cC;
        else product1 = SaiInterp(cA, cC, m);
      }
      up[2 * x] = cA;
      up[2 * x + 1] = product;
      lo[2 * x] = product1;
      lo[2 * x + 1] = product2;
    }
  }
}

// ---- the forms by index -------------------------------------------------------

template <Kind K>
void D32(const RenderSource<uint32_t>& s, uint32_t* d, int p, int w, int h) { Double<K>(Ops32{}, s, d, p, w, h); }
template <Kind K>
void DMmx16(const RenderSource<uint16_t>& s, uint16_t* d, int p, int w, int h, bool rgb555) {
  Double<K>(OpsMmx16{F(rgb555)}, s, d, p, w, h);
}
template <Kind K>
void DoublePlain16(const RenderSource<uint16_t>& s, uint16_t* d, int p, int w, int h, bool rgb555) {
  Double<K>(OpsGeneric16{F(rgb555)}, s, d, p, w, h);
}
void Epx32(const RenderSource<uint32_t>& s, uint32_t* d, int p, int w, int h) { Epx(s, d, p, w, h); }
// The colour layout is ignored because EPX only compares and copies whole pixels.
void Epx16(const RenderSource<uint16_t>& s, uint16_t* d, int p, int w, int h, bool) { Epx(s, d, p, w, h); }
void EpxPlus32(const RenderSource<uint32_t>& s, uint32_t* d, int p, int w, int h) { EpxPlus(s, d, p, w, h, Avg32); }
void EpxPlus16(const RenderSource<uint16_t>& s, uint16_t* d, int p, int w, int h, bool rgb555) {
  const Fields16& f = F(rgb555);
  // Uses the exact average whatever HaveMmx says, unlike the scanline renderers.
  EpxPlus(s, d, p, w, h, [&f](uint16_t a, uint16_t b) { return GAvg16(a, b, f); });
}

}  // namespace

// Clearing the lowest bit of each byte stops the shift from reaching the byte below: 0xFF and 0x01
// give 0x7F + 0x01 = 0x80.
uint32_t Avg32(uint32_t a, uint32_t b) { return (((a ^ b) & 0xFEFEFEFEu) >> 1) + (a & b); }
uint16_t Avg16(uint16_t a, uint16_t b, bool rgb555) { return GAvg16(a, b, F(rgb555)); }

Render32Fn Renderer32(int index) {
  switch (index) {
    case kRenderEpx: return Epx32;
    case kRenderInterpolated: return D32<Kind::Interp>;
    case kRenderFullScanline: return D32<Kind::Full>;
    case kRenderScanline50: return D32<Kind::Half>;
    case kRenderScanline25: return D32<Kind::ThreeQuarter>;
    case kRenderInterpolatedScanline: return D32<Kind::InterpScan>;
    case kRenderInterpolated50: return D32<Kind::Interp50>;
    case kRenderInterpolated25: return D32<Kind::Interp25>;
    case kRenderEpxPlus: return EpxPlus32;
    // 2xSaI ends up here too, having no 32-bit form; SelectRenderer replaces it at that depth.
    default: return nullptr;
  }
}

Render16Fn Renderer16(int index) {
  switch (index) {
    case kRenderEpx: return Epx16;
    case kRenderInterpolated: return DMmx16<Kind::Interp>;
    case kRenderFullScanline: return DMmx16<Kind::Full>;
    // HaveMmx is read when the function is looked up, so a change takes effect at the next
    // SelectRenderer call. It matters just for the 50% and 25% kinds, whose two forms round
    // differently.
    case kRenderScanline50: return HaveMmx ? DMmx16<Kind::Half> : DoublePlain16<Kind::Half>;
    case kRenderScanline25: return HaveMmx ? DMmx16<Kind::ThreeQuarter> : DoublePlain16<Kind::ThreeQuarter>;
    case kRenderInterpolatedScanline: return DMmx16<Kind::InterpScan>;
    case kRenderInterpolated50: return HaveMmx ? DMmx16<Kind::Interp50> : DoublePlain16<Kind::Interp50>;
    case kRenderInterpolated25: return HaveMmx ? DMmx16<Kind::Interp25> : DoublePlain16<Kind::Interp25>;
    case kRender2xSaI: return Sai2x;
    case kRenderEpxPlus: return EpxPlus16;
    default: return nullptr;
  }
}

std::string RendererMessage(int index) {
  static const char* const names[] = {"NORMAL", "DOUBLE", "EPX 2X SCALE", "INTERPOLATED", "FULL SCANLINE",
                                      "50% SCANLINE", "25% SCANLINE", "INTERPOLATED SCANLINE",
                                      "INTERPOLATED 50% SCANLINE", "INTERPOLATED 25% SCANLINE",
                                      "2xSaI INTERPOLATION", "EPX+"};
  if (index < 0 || index > 11) return "Render selected : ??????";
  return std::string("Render selected : ") + names[index];
}

void SelectRenderer(int number, BlitterSlot& slot, int& stored) {
  bool announce = number != -1;
  int index = number == -1 ? stored : number;
  // The replacement happens before storing, so the setting and the message show what really runs:
  // asking for 10 with 32-bit output stores 11 and announces EPX+. The choice depends on the depth
  // at this moment, so a depth change calls for another call, with -1 to keep it silent.
  if (index == kRender2xSaI) {
    if (ColorDepth32) index = kRenderEpxPlus;
    else if (!HaveMmx) index = kRenderInterpolatedScanline;
  }
  if (index < 0 || index > 11) index = kRenderDouble;
  stored = index;
  slot.Fn16 = Renderer16(index);
  slot.Fn32 = Renderer32(index);
  if (announce) ShowMessage(RendererMessage(index));
}

void RunBlitter(const BlitterSlot& slot, void* dst, int dstPitch, int width, int height) {
  if (ColorDepth32) {
    if (!slot.Fn32) return;
    // The 8 skips the left border, which also keeps reads at x - 1 and x - 2 inside the line.
    RenderSource<uint32_t> src{FrameView32() + 8, kLineBufferWidth, kLineBufferLines};
    slot.Fn32(src, static_cast<uint32_t*>(dst), dstPitch, width, height);
  } else {
    if (!slot.Fn16) return;
    RenderSource<uint16_t> src{FrameView16() + 8, kLineBufferWidth, kLineBufferLines};
    // Only bit 0 selects the layout; the forced bit is masked off.
    slot.Fn16(src, static_cast<uint16_t*>(dst), dstPitch, width, height, ColorMode555 & 1);
  }
}
