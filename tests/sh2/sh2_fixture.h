// A small SH2 machine for the tests: 64 KB of RAM at 0x06000000 (mirrored
// through slot 0x06) with settable wait cycles and an access log, a 1 KB
// "boot ROM" at 0x00000000 for the reset vectors, and the CPU's own cache
// array as code memory at 0xC0000000.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "cpu/sh2/sh2.h"

namespace sh2_test {

constexpr uint32_t kRam = 0x06000000;
constexpr uint32_t kCode = 0x06000100;  // where Code() puts programs by default
constexpr uint32_t kStack = 0x0600F000;

struct Access {
  char kind;  // 'r' or 'w'
  int size;   // 1, 2, 4
  uint32_t address;
  uint32_t value;
  bool operator==(const Access&) const = default;
};

struct Machine {
  Sh2Context c;
  uint8_t ram[0x10000 + 16];  // guard bytes after the block
  uint8_t rom[0x400];
  int readWait = 0;   // charged by every RAM read
  int writeWait = 0;  // charged by every RAM write
  std::vector<Access> log;
  // Called from inside a RAM access (after it is logged), once per access.
  void (*onAccess)(Machine*, const Access&) = nullptr;
  uint32_t pcSeenInHandler = 0;

  static Machine* Of(Sh2Context* c) { return static_cast<Machine*>(c->BusUser); }

  void Init(bool slave = false);
  // Writes instruction words at address (in RAM).
  void Code(uint32_t address, std::initializer_list<uint16_t> words);
  void Code(std::initializer_list<uint16_t> words) { Code(kCode, words); }
  void PutLong(uint32_t address, uint32_t v);
  void PutWord(uint32_t address, uint32_t v);
  void PutByte(uint32_t address, uint32_t v);
  uint32_t GetLong(uint32_t address) const;
  uint32_t GetWord(uint32_t address) const;
  uint32_t GetByte(uint32_t address) const;
  // Puts the next instruction at address.
  void Start(uint32_t address = kCode) { Sh2SetPc(&c, address + 4); }
  uint32_t Pc() const { return Sh2GetPc(&c) - 4; }
  // One Sh2Exec from a cleared odometer with the given slice; returns the
  // cycles used (the odometer afterwards).
  uint32_t Step(uint32_t slice = 1) {
    Sh2ClearOdometer(&c);
    Sh2Exec(&c, slice);
    return Sh2GetOdometer(&c);
  }
  // Runs n single steps (a branch and its slot count as one).
  uint32_t Steps(int n) {
    uint32_t total = 0;
    for (int i = 0; i < n; ++i) total += Step();
    return total;
  }
};

std::unique_ptr<Machine> MakeMachine(bool slave = false);

// The test map's answers to the copy loops: a store into RAM is plain while
// the CPU runs from elsewhere (the cache array) and writes do not wait; a
// run of stores goes into RAM as the write handlers store it, when it would
// not change its source (the test's handlers, unlike a real map's, write
// the memory of the direct read too), each run counted in gCopyWrites.
bool PlainWriteFromElsewhere(uint32_t address, int size, Sh2Context* c);
bool CopyWriteToRam(uint32_t address, const uint8_t* source, uint32_t bytes, int size, Sh2Context* c);
extern int gCopyWrites;

}  // namespace sh2_test
