// The inputs of the fuzz tests that decode their bytes into a machine and a
// plan: the bytes read in order (those past the end read as 0), a seed made
// of a head record and the bytes after it, and the registry's rows of the
// chip they switch.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/shortcuts.h"

namespace kivo_test {

class FuzzBytes {
 public:
  FuzzBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Next() { return at_ < size_ ? data_[at_++] : (++at_, 0); }
  bool More() const { return at_ < size_; }
  // The head record's bytes, in order.
  template <class Head>
  void Fill(Head& h) {
    uint8_t* p = reinterpret_cast<uint8_t*>(&h);
    for (size_t i = 0; i < sizeof h; ++i) p[i] = Next();
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// The slices of a plan, from the plan byte and two more: lengths of the
// table (plan 0) and two of them taking turns (3), lengths stepping through a
// range (1), lengths the input gives (2: `perByte` cycles a byte, `past` when
// the input has ended), every length from 1 up (4).
struct FuzzSliceTable {
  uint32_t lengths[8];
  uint32_t perByte, past;
};
inline std::vector<uint32_t> FuzzSlices(FuzzBytes& in, int count, uint8_t plan, uint8_t a, uint8_t b,
                                        const FuzzSliceTable& t) {
  std::vector<uint32_t> out;
  for (uint32_t i = 0; i < static_cast<uint32_t>(count); ++i) {
    switch (plan % 5) {
      case 0: out.push_back(t.lengths[a & 7] + (b & 15)); break;
      case 1: out.push_back(1 + (i * (a * 16u + 37u)) % (13 + 8u * b)); break;
      case 2: out.push_back(in.More() ? 1 + in.Next() * t.perByte : t.past); break;
      case 3: out.push_back((i & 1) ? t.lengths[a & 7] : t.lengths[b & 7] + 1); break;
      default: out.push_back(1 + i % (1 + b % 48u)); break;
    }
  }
  return out;
}

// An input decoded: its head (a record of bytes with the fields slices,
// plan, planA and planB), the program `build` makes of the head and the bytes
// after it, and 16 to 79 slices from the bytes after those.
template <class Head, class Program>
struct FuzzInput {
  Head h;
  Program program;
  std::vector<uint32_t> lengths;
};
template <class Head, class Program>
FuzzInput<Head, Program> DecodeFuzzInput(const uint8_t* data, size_t size, Program (*build)(const Head&, FuzzBytes&),
                                         const FuzzSliceTable& slices) {
  FuzzBytes in(data, size);
  FuzzInput<Head, Program> k;
  in.Fill(k.h);
  k.program = build(k.h, in);
  k.lengths = FuzzSlices(in, 16 + k.h.slices % 64, k.h.plan, k.h.planA, k.h.planB, slices);
  return k;
}

template <class Head>
std::string FuzzSeed(const Head& h, std::initializer_list<uint8_t> rest = {}) {
  std::string s(reinterpret_cast<const char*>(&h), sizeof h);
  for (uint8_t b : rest) s.push_back(static_cast<char>(b));
  return s;
}

inline std::vector<const ShortcutRow*> ShortcutRowsOf(ShortcutChip chip) {
  std::vector<const ShortcutRow*> rows;
  for (const ShortcutRow& r : ShortcutRows())
    if (r.chip == chip) rows.push_back(&r);
  return rows;
}

}  // namespace kivo_test
