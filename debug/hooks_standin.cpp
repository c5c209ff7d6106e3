// Hook entries before the debugging tools land: the record is kept, nothing
// listens. The entries are weak, so a listening definition anywhere else (the
// debugger, a test program) takes their place.
#include "debug/hooks.h"

CpuHookRecord MainCpuHookRecord;
CpuHookRecord SubCpuHookRecord;
int DebugScreenMode;

__attribute__((weak)) void Main68kExecHook() { MainCpuHookRecord.Pc &= 0xFFFFFF; }
__attribute__((weak)) void Main68kReadByteHook() { MainCpuHookRecord.Pc &= 0xFFFFFF; }
__attribute__((weak)) void Main68kReadWordHook() { MainCpuHookRecord.Pc &= 0xFFFFFF; }
__attribute__((weak)) void Main68kReadLongHook() { MainCpuHookRecord.Pc &= 0xFFFFFF; }
__attribute__((weak)) void Main68kWriteByteHook() { MainCpuHookRecord.Pc &= 0xFFFFFF; }
__attribute__((weak)) void Main68kWriteWordHook() { MainCpuHookRecord.Pc &= 0xFFFFFF; }
__attribute__((weak)) void Main68kWriteLongHook() { MainCpuHookRecord.Pc &= 0xFFFFFF; }
__attribute__((weak)) void Sub68kExecHook() { SubCpuHookRecord.Pc &= 0xFFFFFF; }
__attribute__((weak)) void Sub68kReadByteHook() { SubCpuHookRecord.Pc &= 0xFFFFFF; }
__attribute__((weak)) void Sub68kReadWordHook() { SubCpuHookRecord.Pc &= 0xFFFFFF; }
__attribute__((weak)) void Sub68kReadLongHook() { SubCpuHookRecord.Pc &= 0xFFFFFF; }
__attribute__((weak)) void Sub68kWriteByteHook() { SubCpuHookRecord.Pc &= 0xFFFFFF; }
__attribute__((weak)) void Sub68kWriteWordHook() { SubCpuHookRecord.Pc &= 0xFFFFFF; }
__attribute__((weak)) void Sub68kWriteLongHook() { SubCpuHookRecord.Pc &= 0xFFFFFF; }
