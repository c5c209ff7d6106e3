// The host's time source: the millisecond tick count, a high-resolution
// counter and sleeping. Everything that paces or times itself asks this
// record, so that tests can run on a clock of their own.
#pragma once
#include <cstdint>

struct HostClock {
  virtual ~HostClock() = default;
  // Milliseconds since an arbitrary start; wraps at 32 bits.
  virtual uint32_t TickCount() = 0;
  // A high-resolution counter and its frequency (counts per second);
  // a frequency of 0 or 1 means there is none.
  virtual uint64_t PerformanceCounter() = 0;
  virtual uint64_t PerformanceFrequency() = 0;
  virtual void Sleep(uint32_t ms) = 0;
};

// The clock in use (the steady system clock unless a test installs another).
HostClock& Clock();
void SetClock(HostClock* clock);  // null restores the system clock

// A clock that only moves when told to (tests).
struct ManualClock : HostClock {
  uint32_t Now = 0;
  uint64_t Counter = 0;
  uint64_t Frequency = 0;
  uint32_t Slept = 0;      // total milliseconds asked of Sleep
  int SleepCalls = 0;
  bool SleepAdvances = true;  // Sleep moves Now forward
  uint32_t TickCount() override { return Now; }
  uint64_t PerformanceCounter() override { return Counter; }
  uint64_t PerformanceFrequency() override { return Frequency; }
  void Sleep(uint32_t ms) override {
    Slept += ms;
    ++SleepCalls;
    if (SleepAdvances) Now += ms;
  }
};
