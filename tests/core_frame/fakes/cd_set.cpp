// The CD handler set without the CD add-on: nothing mapped.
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

constinit const Main68kHandlerSet CdHandlerSet = MakeEmptySet();
