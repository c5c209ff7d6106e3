// The sub instance: the CD sub CPU's 68000 on the sub bus.
#include <cstring>

#include "cpu/m68k/run.h"
#include "segacd/cd_memory.h"
#include "segacd/sub68k.h"

namespace m68k {

// Binds the shared 68000 interpreter to the sub CPU: SubTraits passes its bus accesses to the
// Sub68k read and write functions with addresses cut to 24 bits, and the Sub68k calls run the
// core's templates on the one context held in gCore<Sub>. InitSub68k has to come before the first
// run, because it installs the region lists and builds the dispatch table. Saved states go through
// Sub68kGetState and Sub68kSetState, which copy the whole context.
uint32_t SubTraits::BusReadByte(uint32_t a) { return Sub68kReadByte(a & 0xFFFFFFu); }
uint32_t SubTraits::BusReadWord(uint32_t a) { return Sub68kReadWord(a & 0xFFFFFFu); }
void SubTraits::BusWriteByte(uint32_t a, uint32_t v) { Sub68kWriteByte(a & 0xFFFFFFu, v); }
void SubTraits::BusWriteWord(uint32_t a, uint32_t v) { Sub68kWriteWord(a & 0xFFFFFFu, v); }

}  // namespace m68k

using Sub = m68k::SubTraits;
#define SUB_CTX (m68k::gCore<Sub>.ctx)

namespace {
void* Handler(uint32_t (*f)(uint32_t)) { return reinterpret_cast<void*>(f); }
void* Handler(void (*f)(uint32_t, uint32_t)) { return reinterpret_cast<void*>(f); }

// Program RAM is reached through a host pointer; everything above it needs the handler, since word
// RAM changes layout and registers have side effects. The all-ones entry lies above the 24-bit
// range.
const M68kDataRegion kSubReadByteList[3] = {
    {0x000000, 0x07FFFF, nullptr, PrgRam},
    {0x080000, 0xFFFFFF, Handler(Sub68kReadByte), nullptr},
    {0xFFFFFFFFu, 0xFFFFFFFFu, nullptr, nullptr},
};
const M68kDataRegion kSubReadWordList[3] = {
    {0x000000, 0x07FFFF, nullptr, PrgRam},
    {0x080000, 0xFFFFFF, Handler(Sub68kReadWord), nullptr},
    {0xFFFFFFFFu, 0xFFFFFFFFu, nullptr, nullptr},
};
const M68kDataRegion kSubWriteByteList[3] = {
    {0x000000, 0x07FFFF, nullptr, PrgRam},
    {0x080000, 0xFFFFFF, Handler(Sub68kWriteByte), nullptr},
    {0xFFFFFFFFu, 0xFFFFFFFFu, nullptr, nullptr},
};
const M68kDataRegion kSubWriteWordList[3] = {
    {0x000000, 0x07FFFF, nullptr, PrgRam},
    {0x080000, 0xFFFFFF, Handler(Sub68kWriteWord), nullptr},
    {0xFFFFFFFFu, 0xFFFFFFFFu, nullptr, nullptr},
};

void SubResetCallback() {}
}  // namespace

uint32_t Sub68kInit() {
  m68k::BuildDispatchTable<Sub>();
  return 0;
}
uint32_t Sub68kRun(uint32_t target) { return m68k::RunImpl<Sub>(target); }
uint32_t Sub68kReset() { return m68k::ResetImpl<Sub>(); }
uint32_t Sub68kSetIrq(uint32_t level, int32_t vector) { return m68k::SetIrqImpl<Sub>(level, vector); }
void Sub68kFlushIrq() { m68k::FlushIrqImpl<Sub>(); }
uint32_t Sub68kStateSize() { return sizeof(M68kContext); }
uint32_t Sub68kGetState(M68kContext* destination) {
  std::memcpy(destination, &SUB_CTX, sizeof(M68kContext));
  return 0;
}
// Returns 1 and copies nothing while the core is running. The copy includes the map pointers and
// the reset callback, so a caller changing a few fields must start from Sub68kGetState, as
// Sub68kStateFields does.
uint32_t Sub68kSetState(const M68kContext* source) {
  if (m68k::gCore<Sub>.running) return 1;  // never while it runs
  std::memcpy(&SUB_CTX, source, sizeof(M68kContext));
  return 0;
}
uint32_t Sub68kFetchWord(uint32_t address) { return m68k::FetchWordImpl<Sub>(address); }
uint32_t Sub68kReadOdometer() { return m68k::ReadOdometerImpl<Sub>(); }
uint32_t Sub68kTakeOdometer() { return m68k::TakeOdometerImpl<Sub>(); }
uint32_t Sub68kEndSlice() {
  m68k::EndSliceImpl<Sub>();
  return 0;
}
// A negative count wraps in the cast: -4 becomes 0xFFFFFFFC, which takes 4 off a 32-bit odometer.
void Sub68kAddCycles(int32_t cycles) { SUB_CTX.Odometer += static_cast<uint32_t>(cycles); }
uint32_t Sub68kReadPc() { return m68k::ReadPcImpl<Sub>(); }
M68kContext& Sub68kContext() { return SUB_CTX; }

int InitSub68k() {
  M68kContext image;
  std::memset(&image, 0, sizeof image);
  M68kMapSet maps{Sub68kFetchList, kSubReadByteList, kSubReadWordList, kSubWriteByteList, kSubWriteWordList};
  // Supervisor and user mode share one map set, so a privilege change alters no mapping.
  image.CurrentMaps = maps;
  image.SupervisorMaps = maps;
  image.UserMaps = maps;
  image.ResetCallback = SubResetCallback;
  image.SavedCount = -1;
  Sub68kSetState(&image);
  Sub68kInit();
  return 1;
}
