// Builds the dispatch table of every instance from the lines' registrations.
#include "cpu/m68k/decoder.h"

namespace m68k {

template <class T>
void BuildDispatchTable() {
  DecodeMap& map = gDecodeMap<T>;
  map.names = {"not built", "illegal", "line A", "line F"};
  map.conflicts = 0;
  for (bool& b : map.lineComplete) b = false;
  for (uint32_t op = 0; op < 0x10000; ++op) {
    gTable<T>[op] = &M68kOpIllegal<T>;
    map.family[op] = kFamilyNotBuilt;
  }
  Decoder d(gTable<T>, map, &M68kOpIllegal<T>);
  // Lines A and F trap as a whole (a line's own registration may refine them).
  d.Set(0xA000, &M68kOpLineA<T>, kFamilyLineA, 0x1000);
  d.Set(0xF000, &M68kOpLineF<T>, kFamilyLineF, 0x1000);
  d.MarkLineComplete(0xA);
  d.MarkLineComplete(0xF);

  RegisterLine0<T>(d);
  RegisterLine1<T>(d);
  RegisterLine2<T>(d);
  RegisterLine3<T>(d);
  RegisterLine4<T>(d);
  RegisterLine5<T>(d);
  RegisterLine6<T>(d);
  RegisterLine7<T>(d);
  RegisterLine8<T>(d);
  RegisterLine9<T>(d);
  RegisterLineA<T>(d);
  RegisterLineB<T>(d);
  RegisterLineC<T>(d);
  RegisterLineD<T>(d);
  RegisterLineE<T>(d);
  RegisterLineF<T>(d);

  for (uint32_t op = 0; op < 0x10000; ++op)
    if (map.family[op] == kFamilyNotBuilt && map.lineComplete[op >> 12]) map.family[op] = kFamilyIllegal;
}

#define KIVO_M68K_BUILD(T) template void BuildDispatchTable<T>();
KIVO_M68K_FOR_EACH_INSTANCE(KIVO_M68K_BUILD)
#undef KIVO_M68K_BUILD

}  // namespace m68k
