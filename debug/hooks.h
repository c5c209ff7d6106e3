// The one fan-out of the CPU hook points. Every tool that listens to what a
// CPU executes or accesses registers here under its kind; each event reaches
// the registered listeners in the fixed order of the table in hooks.cpp, and
// a CPU's point is active exactly while one of its listeners is registered.
// For the 68000s the fan-out first cuts the instruction address in the
// record to 24 bits; a listener may change the record (the access logger
// folds byte-write addresses) and the listeners after it see the change.
#pragma once
#include <cstdint>

#include "cpu/hooks.h"
#include "host/run_state.h"  // DebugScreenMode

enum class HookConsumer : uint8_t {
  kAccessLog,  // access logging and the sub CPU's program-counter range log
  kTrace,      // instruction tracing
  kLua,        // the scripts' memory hooks
  kDebugger,   // the debugger windows' execute, read and write checks
  kHexEditor,  // the hex editor's locked bytes
  kCount,
};

using M68kHookListener = void (*)(CpuHookEvent event, CpuHookRecord& record);
using Z80HookListener = void (*)(CpuHookEvent event, uint32_t address, uint32_t size);

// Registers (or, with null, removes) the consumer's listener on one CPU.
void SetMain68kHookListener(HookConsumer consumer, M68kHookListener listener);
void SetSub68kHookListener(HookConsumer consumer, M68kHookListener listener);
void SetZ80HookListener(HookConsumer consumer, Z80HookListener listener);

