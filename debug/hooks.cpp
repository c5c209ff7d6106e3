#include "debug/hooks.h"

#include <cstddef>

namespace {

using C = HookConsumer;
constexpr size_t kConsumers = static_cast<size_t>(C::kCount);
constexpr size_t kMaxOrder = 4;

// The order in which one kind of event reaches the consumers.
struct Order {
  C At[kMaxOrder];
  size_t Count;
};

// Main 68000: the tracer, the scripts, then the debugger see an instruction;
// a read goes to the logger, the debugger and the scripts; a write also
// reaches the locked bytes before the scripts.
constexpr Order kMainExec{{C::kTrace, C::kLua, C::kDebugger}, 3};
constexpr Order kMainRead{{C::kAccessLog, C::kDebugger, C::kLua}, 3};
constexpr Order kMainWrite{{C::kAccessLog, C::kDebugger, C::kHexEditor, C::kLua}, 4};
// Sub 68000: no debugger and no locked bytes.
constexpr Order kSubExec{{C::kTrace, C::kAccessLog, C::kLua}, 3};
constexpr Order kSubAccess{{C::kAccessLog, C::kLua}, 2};
// Z80: the debugger first, even before the scripts' execution hooks.
constexpr Order kZ80Exec{{C::kDebugger, C::kLua}, 2};
constexpr Order kZ80Read{{C::kDebugger, C::kLua}, 2};
constexpr Order kZ80Write{{C::kDebugger, C::kHexEditor, C::kLua}, 3};

bool IsWrite(CpuHookEvent e) {
  return e == CpuHookEvent::kWriteByte || e == CpuHookEvent::kWriteWord ||
         e == CpuHookEvent::kWriteLong;
}

template <class Listener>
struct Fanout {
  Listener At[kConsumers] = {};
  bool Any() const {
    for (Listener l : At)
      if (l) return true;
    return false;
  }
};

Fanout<M68kHookListener> gMain, gSub;
Fanout<Z80HookListener> gZ80;

template <class Listener, class... Args>
void Run(const Fanout<Listener>& f, const Order& order, Args&&... args) {
  for (size_t i = 0; i < order.Count; ++i)
    if (Listener l = f.At[static_cast<size_t>(order.At[i])]) l(args...);
}

void DispatchMain(CpuHookEvent e) {
  CpuHookRecord& r = Main68kHooks.Record;
  r.Pc &= 0xFFFFFF;
  Run(gMain, e == CpuHookEvent::kExec ? kMainExec : IsWrite(e) ? kMainWrite : kMainRead, e, r);
}
void DispatchSub(CpuHookEvent e) {
  CpuHookRecord& r = Sub68kHooks.Record;
  r.Pc &= 0xFFFFFF;
  Run(gSub, e == CpuHookEvent::kExec ? kSubExec : kSubAccess, e, r);
}
void DispatchZ80(CpuHookEvent e, uint32_t address, uint32_t size) {
  // The consumers hear of the writes into Z80 RAM only (below 0x4000, as
  // RAM offsets); the core also reports its page-handler writes, for its own
  // wait-loop proof, which listens to the hook point directly.
  if (IsWrite(e) && address >= 0x4000) return;
  Run(gZ80, e == CpuHookEvent::kExec ? kZ80Exec : IsWrite(e) ? kZ80Write : kZ80Read, e, address,
      size);
}

template <class Listener, class Point, class DispatchFn>
void Set(Fanout<Listener>& f, Point& point, DispatchFn dispatch, HookConsumer c, Listener l) {
  size_t i = static_cast<size_t>(c);
  if (i >= kConsumers) return;
  f.At[i] = l;
  point.Dispatch = dispatch;
  point.Active = f.Any();
}

}  // namespace

void SetMain68kHookListener(HookConsumer c, M68kHookListener l) {
  Set(gMain, Main68kHooks, DispatchMain, c, l);
}
void SetSub68kHookListener(HookConsumer c, M68kHookListener l) {
  Set(gSub, Sub68kHooks, DispatchSub, c, l);
}
void SetZ80HookListener(HookConsumer c, Z80HookListener l) { Set(gZ80, Z80Hooks, DispatchZ80, c, l); }
