// The 32X handler set comes with that add-on; until then it maps nothing
// (every read 0, every write dropped). The CD set is segacd/cd_main_map.cpp's.
#include "core/main_bus.h"

namespace {
constexpr Main68kHandlerSet MakeEmptySet() {
  Main68kHandlerSet s{};
  for (int i = 0; i < 32; ++i) {
    s.ReadByte[i] = Main68kReadByteUnmapped;
    s.ReadWord[i] = Main68kReadWordUnmapped;
  }
  for (int i = 0; i < 16; ++i) s.WriteByte[i] = s.WriteWord[i] = Main68kWriteIgnore;
  return s;
}
}  // namespace

constinit const Main68kHandlerSet MarsHandlerSet = MakeEmptySet();
