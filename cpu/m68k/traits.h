// Instance options of the 68000 interpreter. One set of handler templates
// serves every instance; an instance is a traits struct that fixes the
// options below and binds the bus, the hook record, the hook entries and the
// interrupt acknowledge.
//
// Instances built into the library:
//   MainTraits     the console's main CPU (Genesis bus, main hooks, VDP acknowledge)
//   TestTraits     main-CPU options on a flat 16 MB bus (single-step harness, table tests)
//   TestSubTraits  the CD sub CPU's options on the same flat bus (single-step harness)
//   SubTraits      the CD sub CPU (sub bus, sub hooks; bound in segacd/sub_instance.cpp)
#pragma once
#include <cstdint>

#include "cpu/hooks.h"

namespace m68k {

// Interrupt models.
enum class IrqModel : uint8_t {
  kSingleLevel,  // Interrupts[0] bits 0-2 = the one pending level; the requester keeps it current
  kMaskVector,   // Interrupts[0] = bit mask of pending levels 1-7; Interrupts[1..7] = vector numbers
};

// The options every traits struct provides (documented once, here):
//   kPredecLongLowFirst  long operands addressed by -(An) and the long pushes of
//                        PEA/JSR/BSR/LINK move the low word (address + 2) first
//   kTasWriteBack        TAS on memory writes the byte back with bit 7 set
//   kTrace               the T bit traces (vector 9, 34 cycles)
//   kIrqModel            see IrqModel
//   kStoppedBit          the stopped bit in Interrupts[0]
//   kDirectWorkRam       0xE00000-0xFFFFFF goes straight to Main68kRam
//   kRecordBeforeWrite   the hook record of a write is filled before the bus write
//   kHasBurn             M68kBurnCycles exists for the instance
//   Bus*                 the bus entries (24-bit address)
//   Hooks()              the instance's hook point (cpu/hooks.h)
//   AckInterrupt()       single-level model: the next pending level after an acknowledge
//   WorkRam, Rom         (kDirectWorkRam) the 64 KB work RAM and the cartridge
//                        image, bound by the instance's owner

struct MainTraits {
  static constexpr bool kPredecLongLowFirst = true;
  static constexpr bool kTasWriteBack = false;
  static constexpr bool kTrace = false;
  static constexpr IrqModel kIrqModel = IrqModel::kSingleLevel;
  static constexpr uint8_t kStoppedBit = 0x10;
  static constexpr bool kDirectWorkRam = true;
  static constexpr bool kRecordBeforeWrite = true;
  static constexpr bool kHasBurn = true;

  static uint32_t BusReadByte(uint32_t a);
  static uint32_t BusReadWord(uint32_t a);
  static void BusWriteByte(uint32_t a, uint32_t v);
  static void BusWriteWord(uint32_t a, uint32_t v);
  static M68kHookPoint& Hooks() { return Main68kHooks; }
  static uint32_t AckInterrupt();
  static uint8_t* const WorkRam;
  static const uint8_t* const Rom;
};

// Listeners and device callbacks of the flat test bus; every pointer may be
// null. The test instances' hook point (TestCpuHooks) listens all the time
// and passes each event to its callback here.
struct M68kTestCallbacks {
  void (*Exec)();
  void (*ReadByte)();
  void (*ReadWord)();
  void (*ReadLong)();
  void (*WriteByte)();
  void (*WriteWord)();
  void (*WriteLong)();
  // Called on every bus access of the flat bus (kind: 'r' read, 'w' write;
  // size 1 or 2; value read or written). Lets tests see word order and time.
  void (*BusAccess)(char kind, int size, uint32_t address, uint32_t value);
  // Single-level model: the next pending level after an acknowledge.
  uint32_t (*Ack)();
};

// The flat bus: 16 MB in host word order (the byte at address a is byte a ^ 1).
constexpr uint32_t kTestMemorySize = 0x1000000;
extern uint8_t M68kTestMemory[kTestMemorySize];
extern M68kHookPoint TestCpuHooks;
extern M68kTestCallbacks TestCallbacks;

uint32_t TestBusReadByte(uint32_t a);
uint32_t TestBusReadWord(uint32_t a);
void TestBusWriteByte(uint32_t a, uint32_t v);
void TestBusWriteWord(uint32_t a, uint32_t v);

struct TestHooksBinding {
  static M68kHookPoint& Hooks() { return TestCpuHooks; }
  static constexpr uint8_t* WorkRam = nullptr;  // no direct work RAM on the flat bus
  static constexpr const uint8_t* Rom = nullptr;
  static uint32_t AckInterrupt() { return TestCallbacks.Ack ? TestCallbacks.Ack() : 0; }
  static uint32_t BusReadByte(uint32_t a) { return TestBusReadByte(a); }
  static uint32_t BusReadWord(uint32_t a) { return TestBusReadWord(a); }
  static void BusWriteByte(uint32_t a, uint32_t v) { TestBusWriteByte(a, v); }
  static void BusWriteWord(uint32_t a, uint32_t v) { TestBusWriteWord(a, v); }
};

// Main-CPU options on the flat bus.
struct TestTraits : TestHooksBinding {
  static constexpr bool kPredecLongLowFirst = true;
  static constexpr bool kTasWriteBack = false;
  static constexpr bool kTrace = false;
  static constexpr IrqModel kIrqModel = IrqModel::kSingleLevel;
  static constexpr uint8_t kStoppedBit = 0x10;
  static constexpr bool kDirectWorkRam = false;
  static constexpr bool kRecordBeforeWrite = true;
  static constexpr bool kHasBurn = true;
};

// Sub-CPU options on the flat bus.
struct TestSubTraits : TestHooksBinding {
  static constexpr bool kPredecLongLowFirst = false;
  static constexpr bool kTasWriteBack = true;
  static constexpr bool kTrace = true;
  static constexpr IrqModel kIrqModel = IrqModel::kMaskVector;
  static constexpr uint8_t kStoppedBit = 0x01;
  static constexpr bool kDirectWorkRam = false;
  static constexpr bool kRecordBeforeWrite = false;
  static constexpr bool kHasBurn = false;
};

// The CD sub CPU: the sub options on the sub bus. The bus entries are
// defined with the sub bus (segacd/sub_instance.cpp).
struct SubTraits {
  static constexpr bool kPredecLongLowFirst = false;
  static constexpr bool kTasWriteBack = true;
  static constexpr bool kTrace = true;
  static constexpr IrqModel kIrqModel = IrqModel::kMaskVector;
  static constexpr uint8_t kStoppedBit = 0x01;
  static constexpr bool kDirectWorkRam = false;
  static constexpr bool kRecordBeforeWrite = false;
  static constexpr bool kHasBurn = false;

  static uint32_t BusReadByte(uint32_t a);
  static uint32_t BusReadWord(uint32_t a);
  static void BusWriteByte(uint32_t a, uint32_t v);
  static void BusWriteWord(uint32_t a, uint32_t v);
  static M68kHookPoint& Hooks() { return Sub68kHooks; }
  static uint32_t AckInterrupt() { return 0; }
  static constexpr uint8_t* WorkRam = nullptr;  // every access goes through the sub bus
  static constexpr const uint8_t* Rom = nullptr;
};

}  // namespace m68k

// Every instance, for explicit instantiation: X(traits).
#define KIVO_M68K_FOR_EACH_INSTANCE(X) \
  X(::m68k::MainTraits)                \
  X(::m68k::TestTraits)                \
  X(::m68k::TestSubTraits)             \
  X(::m68k::SubTraits)
