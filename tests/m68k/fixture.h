// A small fixture for hand-assembled 68000 code on the flat test bus.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "cpu/m68k/test_instance.h"

namespace m68k_test {

using namespace m68k;

// One observed event: bus access ('r'/'w', size 1 or 2), or a hook call
// ("exec", "rb", "rw", "rl", "wb", "ww", "wl") with the hook record.
struct Event {
  std::string what;
  uint32_t address, value, pc;
};

inline std::vector<Event> g_events;
inline std::function<void(char, int, uint32_t, uint32_t)> g_onBus;  // extra per-access action
inline uint32_t g_ackResult = 0;
inline int g_ackCalls = 0;

inline void LogHook(const char* what) {
  const CpuHookRecord& r = TestCpuHooks.Record;
  g_events.push_back({what, r.AccessAddress, r.Value, r.Pc});
}

class CpuTest : public ::testing::Test {
 protected:
  explicit CpuTest(const M68kTestCpu& cpu = TestCpu()) : cpu_(cpu), c_(*cpu.Context) {}

  void SetUp() override {
    cpu_.Init();
    std::memset(M68kTestMemory, 0, kTestMemorySize);
    SetUpTestContext(c_);
    c_.Sr = 0x2700;
    c_.A[7] = 0x8000;
    c_.OtherSp = 0x6000;
    c_.Pc = 0x1000;
    g_events.clear();
    g_onBus = nullptr;
    g_ackResult = 0;
    g_ackCalls = 0;
    TestCallbacks = {};
    TestCallbacks.BusAccess = [](char kind, int size, uint32_t address, uint32_t value) {
      g_events.push_back({std::string(1, kind) + std::to_string(size), address, value, 0});
      if (g_onBus) g_onBus(kind, size, address, value);
    };
    TestCallbacks.Ack = [] {
      ++g_ackCalls;
      return g_ackResult;
    };
    for (uint32_t v = 0; v < 64; ++v) TestPoke32(v * 4, 0x00400000u + v * 0x100u);  // vector n -> 0x400000 + 0x100 n
  }
  void TearDown() override {
    TestCallbacks = {};
    g_onBus = nullptr;
  }

  void LogHooks() {
    TestCallbacks.Exec = [] { LogHook("exec"); };
    TestCallbacks.ReadByte = [] { LogHook("rb"); };
    TestCallbacks.ReadWord = [] { LogHook("rw"); };
    TestCallbacks.ReadLong = [] { LogHook("rl"); };
    TestCallbacks.WriteByte = [] { LogHook("wb"); };
    TestCallbacks.WriteWord = [] { LogHook("ww"); };
    TestCallbacks.WriteLong = [] { LogHook("wl"); };
  }
  // Places program words at an address.
  static void Code(uint32_t address, std::initializer_list<uint32_t> words) {
    for (uint32_t w : words) {
      TestPoke16(address, w);
      address += 2;
    }
  }
  static uint32_t VectorTarget(uint32_t vector) { return 0x00400000u + vector * 0x100u; }
  // Filters the event log by kind prefix.
 public:
  static std::vector<Event> Events(const std::string& prefix) {
    std::vector<Event> out;
    for (const auto& e : g_events)
      if (e.what.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
    return out;
  }

 protected:
  const M68kTestCpu& cpu_;
  M68kContext& c_;
};

// MOVE.W D0,D0: a 4-cycle instruction that only sets flags.
constexpr uint32_t kNop4 = 0x3000;

}  // namespace m68k_test
