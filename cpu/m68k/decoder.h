// The dispatch-table builder. Each opcode line has one registration function
// (cpu/m68k/ops_lineN.cpp) that gives its opcodes their handlers and names the
// family each belongs to; the per-family counts are asserted by the tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "cpu/m68k/core.h"

namespace m68k {

// Families every instance knows before the lines register.
enum : uint16_t {
  kFamilyNotBuilt = 0,  // no handler registered yet (runs as an illegal instruction)
  kFamilyIllegal = 1,   // M68kOpIllegal
  kFamilyLineA = 2,     // M68kOpLineA
  kFamilyLineF = 3,     // M68kOpLineF
};

// What the decoder recorded for one instance: the family of every opcode.
struct DecodeMap {
  uint16_t family[65536];
  std::vector<std::string> names;  // index = family id
  bool lineComplete[16];
  uint32_t conflicts;  // opcodes registered twice (a decoder fault)
};

template <class T>
inline DecodeMap gDecodeMap;

class Decoder {
 public:
  Decoder(Handler* table, DecodeMap& map, Handler illegal) : table_(table), map_(map), illegal_(illegal) {}

  // The id of a family name (for instance "MOVE.b"), created on first use.
  uint16_t Family(const char* name) {
    for (size_t i = 0; i < map_.names.size(); ++i)
      if (map_.names[i] == name) return static_cast<uint16_t>(i);
    map_.names.emplace_back(name);
    return static_cast<uint16_t>(map_.names.size() - 1);
  }

  // Gives `count` consecutive opcodes from `opcode` on the handler.
  void Set(uint32_t opcode, Handler h, uint16_t family, int count = 1) {
    for (int i = 0; i < count; ++i) {
      const uint32_t op = (opcode + static_cast<uint32_t>(i)) & 0xFFFFu;
      if (map_.family[op] > kFamilyLineF) ++map_.conflicts;
      table_[op] = h;
      map_.family[op] = family;
    }
  }
  // Marks an opcode as illegal explicitly (optional: see MarkLineComplete).
  void Illegal(uint32_t opcode, int count = 1) { Set(opcode, illegal_, kFamilyIllegal, count); }

  // Declares a line finished: its unregistered opcodes become illegal
  // instructions (family "illegal") instead of "not built".
  void MarkLineComplete(int line) { map_.lineComplete[line & 15] = true; }

 private:
  Handler* table_;
  DecodeMap& map_;
  Handler illegal_;
};

// One registration function per opcode line.
template <class T> void RegisterLine0(Decoder& d);
template <class T> void RegisterLine1(Decoder& d);
template <class T> void RegisterLine2(Decoder& d);
template <class T> void RegisterLine3(Decoder& d);
template <class T> void RegisterLine4(Decoder& d);
template <class T> void RegisterLine5(Decoder& d);
template <class T> void RegisterLine6(Decoder& d);
template <class T> void RegisterLine7(Decoder& d);
template <class T> void RegisterLine8(Decoder& d);
template <class T> void RegisterLine9(Decoder& d);
template <class T> void RegisterLineA(Decoder& d);
template <class T> void RegisterLineB(Decoder& d);
template <class T> void RegisterLineC(Decoder& d);
template <class T> void RegisterLineD(Decoder& d);
template <class T> void RegisterLineE(Decoder& d);
template <class T> void RegisterLineF(Decoder& d);

// Builds gTable<T> and gDecodeMap<T> (decoder.cpp).
template <class T> void BuildDispatchTable();

}  // namespace m68k

// Instantiates a registration function for every instance; put it at the end
// of the line's file: KIVO_M68K_INSTANTIATE_REGISTRATION(RegisterLine4)
#define KIVO_M68K_INSTANTIATE_REGISTRATION(fn)                 \
  namespace m68k {                                             \
  template void fn<::m68k::MainTraits>(::m68k::Decoder&);      \
  template void fn<::m68k::TestTraits>(::m68k::Decoder&);      \
  template void fn<::m68k::TestSubTraits>(::m68k::Decoder&);   \
  template void fn<::m68k::SubTraits>(::m68k::Decoder&);       \
  }
