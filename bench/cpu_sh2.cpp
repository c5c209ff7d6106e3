// Emulated SH2 cycles per second for the master and the slave together, on a
// game-like mix: post-increment loads, word loads with extension, stores with
// displacement, compares and conditional branches, a multiply read back from
// MACL, a subroutine call with stack traffic, a DT counter with a BF/S and a
// BRA with loads in their delay slots. Both CPUs run from a 256 KB SDRAM-like
// block through the memory handlers, in the frame loop's slices of 252 SH2
// cycles (84 main-CPU cycles), for 262 lines of 1,464 cycles a frame.
//
// The 32X needs 2 x 1,464 x 262 x 60 = 46,027,680 cycles per second in real
// time; "realtime_multiple" is the measured rate over that.
#include <benchmark/benchmark.h>

#include <cstring>

#include "core/shortcuts.h"
#include "cpu/sh2/sh2.h"

namespace {

constexpr uint32_t kSdram = 0x06000000;
constexpr uint32_t kSdramSize = 0x40000;
constexpr uint32_t kCyclesPerLine = 1464;
constexpr uint32_t kLines = 262;
constexpr uint32_t kSlice = 252;
constexpr double kRealTime = 2.0 * kCyclesPerLine * kLines * 60;

struct Board {
  uint8_t sdram[kSdramSize + 16];
};

inline uint8_t* At(Sh2Context* c, uint32_t a) { return static_cast<Board*>(c->BusUser)->sdram + (a & (kSdramSize - 1)); }
uint32_t RdB(uint32_t a, Sh2Context* c) { return *At(c, a); }
uint32_t RdW(uint32_t a, Sh2Context* c) {
  const uint8_t* p = At(c, a & ~1u);
  return (p[0] << 8) | p[1];
}
uint32_t RdL(uint32_t a, Sh2Context* c) {
  const uint8_t* p = At(c, a & ~3u);
  return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
void WrB(uint32_t a, uint32_t d, Sh2Context* c) { *At(c, a) = static_cast<uint8_t>(d); }
void WrW(uint32_t a, uint32_t d, Sh2Context* c) {
  uint8_t* p = At(c, a & ~1u);
  p[0] = static_cast<uint8_t>(d >> 8);
  p[1] = static_cast<uint8_t>(d);
}
void WrL(uint32_t a, uint32_t d, Sh2Context* c) {
  uint8_t* p = At(c, a & ~3u);
  p[0] = static_cast<uint8_t>(d >> 24);
  p[1] = static_cast<uint8_t>(d >> 16);
  p[2] = static_cast<uint8_t>(d >> 8);
  p[3] = static_cast<uint8_t>(d);
}

const uint16_t kLoop[] = {
    0x6216,  // 00 mov.l @r1+,r2
    0x332C,  // 02 add r2,r3
    0x6541,  // 04 mov.w @r4,r5
    0x655D,  // 06 extu.w r5,r5
    0x4508,  // 08 shll2 r5
    0x1631,  // 0a mov.l r3,@(4,r6)
    0x3172,  // 0c cmp/hs r7,r1
    0x8B00,  // 0e bf 12
    0x6183,  // 10 mov r8,r1
    0x232F,  // 12 muls.w r2,r3
    0x001A,  // 14 sts macl,r0
    0x2008,  // 16 tst r0,r0
    0xB00A,  // 18 bsr 30
    0x0009,  // 1a nop
    0x4910,  // 1c dt r9
    0x8F01,  // 1e bf/s 24
    0x7A01,  // 20 add #1,r10
    0xE964,  // 22 mov #100,r9
    0xAFEC,  // 24 bra 00
    0x5562,  // 26 mov.l @(8,r6),r5
};
const uint16_t kSub[] = {
    0x2FE6,  // 30 mov.l r14,@-r15
    0x2E2A,  // 32 xor r2,r14
    0x6EF6,  // 34 mov.l @r15+,r14
    0x000B,  // 36 rts
    0x7B01,  // 38 add #1,r11
};

void Setup(Sh2Context* c, Board* b, int slave) {
  std::memset(b->sdram, 0, sizeof b->sdram);
  uint32_t code = slave ? 0x1000 : 0x0100;
  Sh2Init(c, slave);
  c->BusUser = b;
  for (size_t i = 0; i < sizeof kLoop / 2; ++i) WrW(kSdram + code + 2 * i, kLoop[i], c);
  for (size_t i = 0; i < sizeof kSub / 2; ++i) WrW(kSdram + code + 0x30 + 2 * i, kSub[i], c);
  for (uint32_t i = 0; i < 0x400; i += 4) WrL(kSdram + 0x10000 + i, i * 2654435761u, c);
  Sh2MapReadByte(c, 0x06, 0x06, RdB);
  Sh2MapReadWord(c, 0x06, 0x06, RdW);
  Sh2MapReadLong(c, 0x06, 0x06, RdL);
  Sh2MapWriteByte(c, 0x06, 0x06, WrB);
  Sh2MapWriteWord(c, 0x06, 0x06, WrW);
  Sh2MapWriteLong(c, 0x06, 0x06, WrL);
  Sh2MirrorCacheThrough(c);
  Sh2SetFetchRegion(c, 0, kSdram, kSdram + kSdramSize - 1, b->sdram);
  Sh2SetFetchEnd(c, 1);
  Sh2SetPc(c, kSdram + code + 4);
  Sh2SetSr(c, 0);
  c->R[1] = c->R[8] = kSdram + 0x10000;
  c->R[7] = kSdram + 0x10400;
  c->R[4] = kSdram + 0x10800;
  c->R[6] = kSdram + (slave ? 0x12000 : 0x11000);
  c->R[9] = 100;
  c->R[15] = kSdram + (slave ? 0x3E000 : 0x3F000);
}

// One frame of the two CPUs as the 32X frame loop runs them; the cycles run.
uint64_t RunFrame(Sh2Context* master, Sh2Context* slave) {
  constexpr uint32_t kFrame = kCyclesPerLine * kLines;
  Sh2ClearOdometer(master);
  Sh2ClearOdometer(slave);
  for (uint32_t t = kSlice; t < kFrame + kSlice; t += kSlice) {
    Sh2Exec(master, t);
    Sh2Exec(slave, t);
  }
  return static_cast<uint64_t>(Sh2GetOdometer(master)) + Sh2GetOdometer(slave);
}

// The two CPUs as the 32X frame loop runs them.
void BM_Sh2PairFrame(benchmark::State& state) {
  static Sh2Context master, slave;
  static Board mb, sb;
  Setup(&master, &mb, 0);
  Setup(&slave, &sb, 1);
  uint64_t cycles = 0;
  for (auto _ : state) cycles += RunFrame(&master, &slave);
  const uint8_t stopped = kSh2Sleeping | kSh2Halted | kSh2OutsideFetch;
  if ((master.Status | slave.Status) & stopped || master.R[11] == 0 || slave.R[11] == 0)
    state.SkipWithError("a CPU left the benchmark loop");
  state.counters["sh2_cycles_per_second"] = benchmark::Counter(static_cast<double>(cycles), benchmark::Counter::kIsRate);
  state.counters["realtime_multiple"] =
      benchmark::Counter(static_cast<double>(cycles) / kRealTime, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Sh2PairFrame)->Unit(benchmark::kMillisecond);

// Loops of the kinds the shortcuts look at (argument 1: Sh2Shortcuts on, 0:
// off; the DT loop closed by BF runs through the interpreter either way): the
// master counts "mov #100,r1; dt r1; bf back; add #1,r2; bra to the start"
// over and over, the slave waits in "bra to itself; nop".
void BM_Sh2LoopShortcuts(benchmark::State& state) {
  static Sh2Context master, slave;
  static Board mb, sb;
  Setup(&master, &mb, 0);
  Setup(&slave, &sb, 1);
  const uint16_t count[] = {0xE164, 0x4110, 0x8BFD, 0x7201, 0xAFFA, 0x0009};
  const uint16_t idle[] = {0xAFFE, 0x0009};
  for (size_t i = 0; i < 6; ++i) WrW(kSdram + 0x0100 + 2 * i, count[i], &master);
  for (size_t i = 0; i < 2; ++i) WrW(kSdram + 0x1000 + 2 * i, idle[i], &slave);
  master.R[2] = 0;
  const ShortcutSwitchesKept kept;
  ShortcutSwitches::Current().SetChip(ShortcutChip::kSh2, state.range(0) != 0).Apply();
  uint64_t cycles = 0;
  for (auto _ : state) cycles += RunFrame(&master, &slave);
  if ((master.Status | slave.Status) & (kSh2Sleeping | kSh2Halted | kSh2OutsideFetch) || master.R[2] == 0)
    state.SkipWithError("a CPU left the benchmark loop");
  state.counters["realtime_multiple"] =
      benchmark::Counter(static_cast<double>(cycles) / kRealTime, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Sh2LoopShortcuts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Poll loops (argument 1: the poll-loop shortcut on, 0: off): the master
// waits on a word, "mov.w @r8,r4; extu.w r4,r4; tst r4,r4; bt back", the
// slave on a long, "mov.l @(4,r8),r3; cmp/hs r4,r3; bf back", neither ever
// written; SDRAM reads count as stable.
bool SdramIsStable(uint32_t a, int, Sh2Context*) { return (a >> 24) == (kSdram >> 24); }
void BM_Sh2PollLoops(benchmark::State& state) {
  static Sh2Context master, slave;
  static Board mb, sb;
  Setup(&master, &mb, 0);
  Setup(&slave, &sb, 1);
  const uint16_t word[] = {0x6481, 0x644D, 0x2448, 0x89FB};
  const uint16_t longs[] = {0x5381, 0x3342, 0x8BFC};
  for (size_t i = 0; i < 4; ++i) WrW(kSdram + 0x0100 + 2 * i, word[i], &master);
  for (size_t i = 0; i < 3; ++i) WrW(kSdram + 0x1000 + 2 * i, longs[i], &slave);
  for (Sh2Context* c : {&master, &slave}) {
    c->R[8] = kSdram + 0x8000;
    c->R[4] = 1;
    c->StableRead = SdramIsStable;
  }
  WrL(kSdram + 0x8000, 0, &master);
  WrL(kSdram + 0x8004, 0, &slave);
  const Sh2ShortcutsRecord saved = Sh2Shortcuts;
  Sh2Shortcuts.SkipPollLoops = state.range(0) != 0;
  uint64_t cycles = 0;
  for (auto _ : state) cycles += RunFrame(&master, &slave);
  Sh2Shortcuts = saved;
  if ((master.Status | slave.Status) & (kSh2Sleeping | kSh2Halted | kSh2OutsideFetch))
    state.SkipWithError("a CPU left the benchmark loop");
  state.counters["realtime_multiple"] =
      benchmark::Counter(static_cast<double>(cycles) / kRealTime, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Sh2PollLoops)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
