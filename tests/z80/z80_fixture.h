// A Z80 on a flat 64 KB memory for the core's tests: addresses up to
// FastLimit go through the fast RAM window, the rest through page handlers
// that act on the same memory and log their calls. The hooks log too.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "cpu/z80/z80.h"

namespace z80test {

struct Event {
  char kind;  // 'x' exec hook, 'r' read hook, 'w' write hook, 'R' page read, 'W' page write
  uint32_t address;
  uint32_t size;  // data for page writes
  bool operator==(const Event&) const = default;
};

extern std::vector<Event> gEvents;
extern bool gLog;
extern uint8_t gMem[0x10000];
// Optional actions run inside a page write or the exec hook.
extern std::function<void(uint32_t address, uint32_t data)> gOnPageWrite;
extern std::function<void(uint32_t pc)> gOnExec;

// The tests' layout on gMem: the fast RAM window over the low 32 KB and the
// given page handlers over the high 32 KB, every fetch from gMem.
void FlatLayout(Z80Context& z, Z80ReadHandler readByte, Z80ReadHandler readWord, Z80WriteHandler writeByte,
                Z80WriteHandler writeWord);

class Z80Test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Switches to the console layout: an 8 KB RAM at 0000-3FFF twice (gMem's
  // first 8 KB), page handlers above.
  void ConsoleLayout();
  void Put(uint32_t address, std::initializer_list<uint8_t> bytes);
  uint32_t Word(uint32_t address) const { return gMem[address & 0xFFFF] | (gMem[(address + 1) & 0xFFFF] << 8); }
  // Clears the odometer and runs to target.
  void Run(uint32_t target) {
    Z80ClearOdometer(&z);
    Z80Exec(&z, target);
  }
  std::vector<uint32_t> ExecPcs() const;
  uint32_t Af() const { return static_cast<uint32_t>(Z80GetAf(&z)); }
  uint32_t Pc() const { return static_cast<uint32_t>(Z80GetPc(&z)); }

  Z80Context z{};
};

}  // namespace z80test
