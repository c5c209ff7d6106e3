// Reader of the 68000 single-step test files (format: the data folder's
// FORMAT.md) and the view that deviation rules see.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace m68k_single_step {

struct CpuState {
  uint32_t d[8], a[7], usp, ssp, sr, pc;
  uint32_t prefetch[2];
  std::vector<std::pair<uint32_t, uint16_t>> memory;  // big-endian words at even addresses
};

struct Transaction {
  uint8_t kind;  // 0 idle, 1 write, 2 read, 3 read-modify-write, 4/5 address error
  uint32_t cycle, fc, address, data, uds, lds;
};

struct TestCase {
  std::string name;
  CpuState initial, final;
  uint32_t cycles;
  std::vector<Transaction> transactions;
  uint16_t Opcode() const { return static_cast<uint16_t>(initial.prefetch[0]); }
  bool RaisesAddressError() const {
    for (const auto& t : transactions)
      if (t.kind == 4 || t.kind == 5) return true;
    return false;
  }
};

// Parses a whole file; false with a message on a malformed one.
bool ReadTestFile(const std::vector<uint8_t>& bytes, std::vector<TestCase>& out, std::string& error);

struct TestView {
  const TestCase& test;
  uint16_t opcode;
};

}  // namespace m68k_single_step
