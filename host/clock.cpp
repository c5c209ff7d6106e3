/*
 * Supplies the program's time through one replaceable pointer, which starts at a clock built on
 * steady_clock, so changes of the system's date don't move it.
 */
#include "host/clock.h"

#include <chrono>
#include <thread>

namespace {

struct SystemClock : HostClock {
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  uint32_t TickCount() override {
    auto d = std::chrono::steady_clock::now() - start;
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
  }
  uint64_t PerformanceCounter() override {
    auto d = std::chrono::steady_clock::now() - start;
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
  }
  // Matches PerformanceCounter, which counts nanoseconds.
  uint64_t PerformanceFrequency() override { return 1000000000ull; }
  void Sleep(uint32_t ms) override {
    if (ms == 0) {
      std::this_thread::yield();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
};

SystemClock systemClock;
HostClock* current = &systemClock;

}  // namespace

HostClock& Clock() { return *current; }
// Only the pointer is kept, so an installed clock must outlive its use here.
void SetClock(HostClock* clock) { current = clock ? clock : &systemClock; }
