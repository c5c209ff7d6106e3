// The test instances: main-CPU options (TestTraits) and sub-CPU options
// (TestSubTraits) on one flat 16 MB bus.
#include "cpu/m68k/test_instance.h"

#include "cpu/m68k/run.h"

namespace m68k {

alignas(16) uint8_t M68kTestMemory[kTestMemorySize];
M68kTestCallbacks TestCallbacks;

namespace {
// The pointer is looked up in TestCallbacks at each event, so a test can swap or clear a callback
// between events. A null callback, or an event without a case here, does nothing.
void DispatchToCallbacks(CpuHookEvent event) {
  void (*f)() = nullptr;
  switch (event) {
    case CpuHookEvent::kExec: f = TestCallbacks.Exec; break;
    case CpuHookEvent::kReadByte: f = TestCallbacks.ReadByte; break;
    case CpuHookEvent::kReadWord: f = TestCallbacks.ReadWord; break;
    case CpuHookEvent::kReadLong: f = TestCallbacks.ReadLong; break;
    case CpuHookEvent::kWriteByte: f = TestCallbacks.WriteByte; break;
    case CpuHookEvent::kWriteWord: f = TestCallbacks.WriteWord; break;
    case CpuHookEvent::kWriteLong: f = TestCallbacks.WriteLong; break;
  }
  if (f) f();
}
}  // namespace

// Both test instances share this hook point through TestHooksBinding, and the callbacks take no
// arguments, so a callback cannot tell from its call which CPU ran.
M68kHookPoint TestCpuHooks{true, {}, DispatchToCallbacks};

namespace {
// The mask drops the upper address byte and bit 0: 0xFF001235 reads the word at 0x001234. An odd
// address raises no error here.
M68K_INLINE uint32_t FlatWord(uint32_t a) {
  uint16_t w;
  std::memcpy(&w, &M68kTestMemory[a & 0xFFFFFEu], 2);
  return w;
}
}  // namespace

// On a little-endian host the word 0x1234 at 0x1000 lies as 34 12, so the byte at 0x1000 comes
// from index 0x1001 and is 0x12.
uint32_t TestBusReadByte(uint32_t a) {
  const uint32_t v = M68kTestMemory[(a & 0xFFFFFFu) ^ 1];
  // The value is already taken: memory changed by the callback shows only in later reads. The
  // address is passed unmasked.
  if (TestCallbacks.BusAccess) TestCallbacks.BusAccess('r', 1, a, v);
  return v;
}
uint32_t TestBusReadWord(uint32_t a) {
  const uint32_t v = FlatWord(a);
  if (TestCallbacks.BusAccess) TestCallbacks.BusAccess('r', 2, a, v);
  return v;
}
void TestBusWriteByte(uint32_t a, uint32_t v) {
  // Called before the store, so the callback still finds the old byte in memory, and whatever it
  // puts there is overwritten.
  if (TestCallbacks.BusAccess) TestCallbacks.BusAccess('w', 1, a, v & 0xFF);
  M68kTestMemory[(a & 0xFFFFFFu) ^ 1] = static_cast<uint8_t>(v);
}
void TestBusWriteWord(uint32_t a, uint32_t v) {
  if (TestCallbacks.BusAccess) TestCallbacks.BusAccess('w', 2, a, v & 0xFFFF);
  const uint16_t w = static_cast<uint16_t>(v);
  std::memcpy(&M68kTestMemory[a & 0xFFFFFEu], &w, 2);
}

const FetchRegion kTestFetchList[2] = {
    {0, 0xFFFFFF, reinterpret_cast<uintptr_t>(M68kTestMemory)},
    {0xFFFFFFFFu, 0, 0},
};

// Lambdas without captures convert to plain function pointers. Each T has its own gCore, so the
// two instances keep separate CPU state but share memory and callbacks.
template <class T>
M68kTestCpu MakeTestCpu() {
  M68kTestCpu cpu;
  cpu.Context = &gCore<T>.ctx;
  cpu.Decode = &gDecodeMap<T>;
  cpu.Init = [] { BuildDispatchTable<T>(); };
  cpu.Run = [](uint32_t target) { return RunImpl<T>(target); };
  cpu.Reset = [] { return ResetImpl<T>(); };
  cpu.SetIrq = [](uint32_t level, int32_t vector) { return SetIrqImpl<T>(level, vector); };
  cpu.FlushIrq = [] { FlushIrqImpl<T>(); };
  cpu.ReadOdometer = [] { return ReadOdometerImpl<T>(); };
  cpu.TakeOdometer = [] { return TakeOdometerImpl<T>(); };
  cpu.EndSlice = [] { EndSliceImpl<T>(); };
  // The discarded branch is not instantiated, so BurnCyclesImpl is never asked for with traits
  // that lack it.
  if constexpr (T::kHasBurn) cpu.BurnCycles = [](int32_t n) { BurnCyclesImpl<T>(n); };
  else cpu.BurnCycles = nullptr;
  cpu.ReadPc = [] { return ReadPcImpl<T>(); };
  cpu.FetchWord = [](uint32_t a) { return FetchWordImpl<T>(a); };
  return cpu;
}

const M68kTestCpu& TestCpu() {
  // Built once, on the first call. This does not run Init; the caller does that.
  static const M68kTestCpu cpu = MakeTestCpu<TestTraits>();
  return cpu;
}
const M68kTestCpu& TestSubCpu() {
  static const M68kTestCpu cpu = MakeTestCpu<TestSubTraits>();
  return cpu;
}

void SetUpTestContext(M68kContext& ctx) {
  // Must come first, as it would wipe the maps and SavedCount set below.
  std::memset(&ctx, 0, sizeof ctx);
  M68kMapSet maps{kTestFetchList, nullptr, nullptr, nullptr, nullptr};
  ctx.CurrentMaps = ctx.SupervisorMaps = ctx.UserMaps = maps;
  ctx.SavedCount = -1;
}

}  // namespace m68k
