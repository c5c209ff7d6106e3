// The deliberate differences between this 68000 and the real chip that the
// single-step files must expect: one table, one line per difference.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace m68k_single_step {

enum class Action {
  kSkip,           // the test is not run
  kMaskSr,         // SR bits in `mask` are not compared (final SR and stacked SR words)
  kIgnoreCycles,   // the cycle count is not compared
  kCycles,         // the expected cycle count is computed by `cycles`
  kIgnoreMemory,   // final memory is not compared
  kTraceFollows,   // the trace exception follows the instruction in the same run: the state is
                   // compared where the exception starts (its vector read), and the exception
                   // itself is checked (frame of that PC and SR, 34 cycles, T cleared, S set)
};

struct TestView;  // what a rule may look at (single_step.h)

// The instances a rule holds for: the main CPU's options, the CD sub CPU's
// options, or both.
enum class Instance { kBoth, kMain, kSub };

struct Deviation {
  const char* file;  // file base name the rule applies to ("TAS" matches "TAS.json.bin"; "*" every file)
  uint16_t opMask, opValue;  // opcodes it applies to: (opcode & opMask) == opValue
  Action action;
  uint32_t mask;  // kMaskSr: the SR bits not compared
  // Optional finer selection and the kCycles computation; null = every test.
  bool (*applies)(const TestView& t);
  int (*cycles)(const TestView& t);
  const char* rule;  // the documented behaviour this rule expects
  Instance instance = Instance::kBoth;  // the option that causes it, where only one instance has it
};

const std::vector<Deviation>& Deviations();

}  // namespace m68k_single_step
