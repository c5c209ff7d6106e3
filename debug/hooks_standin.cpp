// Hook entries before the debugging tools land: the record is kept, nothing
// listens.
#include "debug/hooks.h"

CpuHookRecord MainCpuHookRecord;
CpuHookRecord SubCpuHookRecord;
int DebugScreenMode;

void Main68kExecHook() { MainCpuHookRecord.Pc &= 0xFFFFFF; }
void Main68kReadByteHook() { MainCpuHookRecord.Pc &= 0xFFFFFF; }
void Main68kReadWordHook() { MainCpuHookRecord.Pc &= 0xFFFFFF; }
void Main68kReadLongHook() { MainCpuHookRecord.Pc &= 0xFFFFFF; }
void Main68kWriteByteHook() { MainCpuHookRecord.Pc &= 0xFFFFFF; }
void Main68kWriteWordHook() { MainCpuHookRecord.Pc &= 0xFFFFFF; }
void Main68kWriteLongHook() { MainCpuHookRecord.Pc &= 0xFFFFFF; }
void Sub68kExecHook() { SubCpuHookRecord.Pc &= 0xFFFFFF; }
void Sub68kReadByteHook() { SubCpuHookRecord.Pc &= 0xFFFFFF; }
void Sub68kReadWordHook() { SubCpuHookRecord.Pc &= 0xFFFFFF; }
void Sub68kReadLongHook() { SubCpuHookRecord.Pc &= 0xFFFFFF; }
void Sub68kWriteByteHook() { SubCpuHookRecord.Pc &= 0xFFFFFF; }
void Sub68kWriteWordHook() { SubCpuHookRecord.Pc &= 0xFFFFFF; }
void Sub68kWriteLongHook() { SubCpuHookRecord.Pc &= 0xFFFFFF; }
