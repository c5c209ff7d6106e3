// The hook points of the CPU instances: the one place where an interpreter
// reports what it executes and what it accesses. Each instance tests its
// point's Active flag first; only while something listens does it fill the
// record and call Dispatch. The listeners and their order belong to the
// debugging tools (debug/hooks.h), which set Active and Dispatch.
#pragma once
#include <cstdint>

// Written by a 68000 instance right before it dispatches an event.
struct CpuHookRecord {
  uint32_t AccessAddress;  // the data access, cut to 24 bits
  uint32_t Pc;             // the instruction about to run, or the one making the access
  uint32_t Value;          // the byte, word or long read or written
};

enum class CpuHookEvent : uint8_t {
  kExec,
  kReadByte,
  kReadWord,
  kReadLong,
  kWriteByte,
  kWriteWord,
  kWriteLong,
};

// A 68000 instance's hook point.
struct M68kHookPoint {
  bool Active = false;
  CpuHookRecord Record{};
  void (*Dispatch)(CpuHookEvent event) = nullptr;
};

// The Z80's hook point: its events carry their data as arguments (the
// instruction's address, or the access's address and size).
struct Z80HookPoint {
  bool Active = false;
  void (*Dispatch)(CpuHookEvent event, uint32_t address, uint32_t size) = nullptr;
};

extern M68kHookPoint Main68kHooks;
extern M68kHookPoint Sub68kHooks;
extern Z80HookPoint Z80Hooks;
