// The hook record and hook entry points that both 68000 instances call
// before and after data accesses and before every instruction.
#pragma once
#include <cstdint>

struct CpuHookRecord {
  uint32_t AccessAddress;
  uint32_t Pc;
  uint32_t Value;
};

extern CpuHookRecord MainCpuHookRecord;
extern CpuHookRecord SubCpuHookRecord;

void Main68kExecHook();
void Main68kReadByteHook();
void Main68kReadWordHook();
void Main68kReadLongHook();
void Main68kWriteByteHook();
void Main68kWriteWordHook();
void Main68kWriteLongHook();

void Sub68kExecHook();
void Sub68kReadByteHook();
void Sub68kReadWordHook();
void Sub68kReadLongHook();
void Sub68kWriteByteHook();
void Sub68kWriteWordHook();
void Sub68kWriteLongHook();

// The selected debug screen; 0 for none.
extern int DebugScreenMode;
