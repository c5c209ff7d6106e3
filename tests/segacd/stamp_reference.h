// The stamp unit's slow per-dot reference: one dot at a time, the
// addresses in closed form, over a big-endian copy of the 2M image.
#pragma once
#include <cstdint>
#include <vector>

// Run draws a whole operation into ram in place, so ram must already hold 0x40000 bytes with the
// stamps, map and trace vectors; the caller then compares it with the unit's image. Dots go in
// order, and a later dot sees what an earlier one wrote, even over the map or the vectors.
struct StampReference {
  std::vector<uint8_t> ram;  // the 2M image, big-endian bytes
  uint32_t Byte(uint32_t o) const { return ram[o % 0x40000]; }
  uint32_t Word(uint32_t o) const { return Byte(o) << 8 | Byte(o + 1); }

  // Stamp dot (c, r) of stamp n.
  uint32_t StampDot(uint32_t n, uint32_t c, uint32_t r, bool big) const {
    // Stamp numbers count 128 bytes in either size, and cells run down each column first. With
    // 16-dot stamps, n 1, c 10, r 2 gives 128 + 64 + 8 + 1 = 201, high nibble.
    const uint32_t b = big ? n * 128 + (c / 8) * 128 + r * 4 + (c % 8) / 2 : n * 128 + (c / 8) * 64 + r * 4 + (c % 8) / 2;
    const uint32_t v = Byte(b);
    return c % 2 == 0 ? v >> 4 : v & 15;
  }

  void Run(uint32_t control, uint32_t mapBase, uint32_t vcell, uint32_t start, uint32_t offset, uint32_t hdots,
           uint32_t vdots, uint32_t traceBase, uint32_t priority) {
    const bool repeat = control & 1, big = control & 2, large = control & 4;
    const uint32_t size = big ? 32 : 16, screen = large ? 4096 : 256;
    uint32_t map;
    // The masks align the map to its own size: 16 x 16 entries of 2 bytes take 0x200 bytes, 8 x 8
    // take 0x80.
    if (!large) map = (mapBase & (big ? 0xFFE0 : 0xFF80)) * 4;
    else map = big ? (mapBase & 0xE000) * 4 : 0x20000;
    const uint32_t mode = priority == 3 ? 0 : priority;
    for (uint32_t k = 0; k < vdots; ++k) {
      const uint32_t t = traceBase * 4 + k * 8;
      // Positions carry 3 fraction bits and steps 11, so the factor 256 lines them up: 0x0010
      // becomes 4096, which is dot 2.
      const int64_t x0 = static_cast<int64_t>(Word(t)) * 256, y0 = static_cast<int64_t>(Word(t + 2)) * 256;
      const int64_t dx = static_cast<int16_t>(Word(t + 4)), dy = static_cast<int16_t>(Word(t + 6));
      const uint32_t v = ((offset >> 3) & 7) + k;
      for (uint32_t j = 0; j < hdots; ++j) {
        const int64_t X = x0 + dx * j, Y = y0 + dy * j;
        uint32_t x = static_cast<uint32_t>((X >> 11) & 8191), y = static_cast<uint32_t>((Y >> 11) & 8191);
        uint32_t colour = 0;
        if (repeat) x %= screen, y %= screen;
        if (x < screen && y < screen) {
          const uint32_t index = (y / size) * (screen / size) + x / size;
          const uint32_t entry = Word(map + index * 2);
          const uint32_t n = entry & 0x7FF, rot = (entry >> 13) & 3, flip = entry >> 15;
          // Stamp 0 leaves the colour at 0, which still overwrites the old dot in mode 0.
          if (n) {
            const uint32_t s = size - 1;
            uint32_t u = x & s;
            const uint32_t w = y & s;
            if (flip) u = s - u;  // the flip mirrors u, then the rotation turns
            uint32_t c = 0, r = 0;
            if (rot == 0) c = u, r = w;
            if (rot == 1) c = s - w, r = u;
            if (rot == 2) c = s - u, r = s - w;
            if (rot == 3) c = w, r = s - u;
            colour = StampDot(n, c, r, big);
          }
        }
        const uint32_t p = (offset & 7) + j;
        // Cells stack downwards, so v may run on past 7. With vcell 1, p 10 lies 64 + 1 bytes
        // along.
        const uint32_t at = (start * 4 + v * 4 + (p / 8) * (vcell + 1) * 32 + (p % 8) / 2) % 0x40000;
        const uint32_t shift = p % 2 == 0 ? 4 : 0;
        const uint32_t old = (ram[at] >> shift) & 15;
        if ((mode == 1 && old != 0) || (mode == 2 && colour == 0)) continue;
        ram[at] = static_cast<uint8_t>((ram[at] & ~(15u << shift)) | colour << shift);
      }
    }
  }
};
