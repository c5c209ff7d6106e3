// The 32X PWM sound: two 3-word FIFOs, the routing to the outputs, the event
// timer with its interrupt, and the line-rate mix.
#include <cstring>

#include "mars/mars.h"
#include "sound/sound.h"

// Register writes queue samples in two FIFOs, and PwmStep moves them to the output levels as each
// event falls due. It also counts events down to the interrupt that asks the SH-2s for more. The
// mixer never touches the FIFOs: it scales the levels last taken and adds them to the sound
// buffers. The low four control bits decide both the routing and whether anything is mixed. All of
// this shares one state record.
PwmStateRecord PwmState;

// Gives 0x40 for empty and 0x80 for full. A ring of four slots holds at most three words, because
// equal indices already mean empty: read 2 and write 1 differ by 3 modulo 4, which is full.
constexpr uint8_t kStatus(uint32_t read, uint32_t write) {
  return write == read ? 0x40 : ((write - read) & 3) == 3 ? 0x80 : 0;
}
const uint8_t PwmFifoStatusTable[16] = {
    kStatus(0, 0), kStatus(0, 1), kStatus(0, 2), kStatus(0, 3), kStatus(1, 0), kStatus(1, 1),
    kStatus(1, 2), kStatus(1, 3), kStatus(2, 0), kStatus(2, 1), kStatus(2, 2), kStatus(2, 3),
    kStatus(3, 0), kStatus(3, 1), kStatus(3, 2), kStatus(3, 3)};

namespace {
PwmStateRecord& P = PwmState;

uint8_t LeftStatus() { return PwmFifoStatusTable[(P.LeftRead & 3) * 4 + (P.LeftWrite & 3)]; }
uint8_t RightStatus() { return PwmFifoStatusTable[(P.RightRead & 3) * 4 + (P.RightWrite & 3)]; }

void PushLeft(uint32_t w) {
  // A word pushed into a full FIFO is dropped, and those already queued stay.
  if (LeftStatus() & 0x80) return;
  P.LeftFifo[P.LeftWrite & 3] = static_cast<uint16_t>(w);
  P.LeftWrite = (P.LeftWrite + 1) & 3;
}
void PushRight(uint32_t w) {
  if (RightStatus() & 0x80) return;
  P.RightFifo[P.RightWrite & 3] = static_cast<uint16_t>(w);
  P.RightWrite = (P.RightWrite + 1) & 3;
}
void PushMono(uint32_t w) {
  if (LeftStatus() & 0x80) return;
  const uint32_t at = P.LeftWrite & 3;
  P.LeftFifo[at] = P.RightFifo[at] = static_cast<uint16_t>(w);
  P.LeftWrite = P.RightWrite = (at + 1) & 3;
}

// Moves one word out of a FIFO into out; nothing when it is empty.
void Take(uint16_t* fifo, uint32_t& read, uint32_t write, uint32_t& out) {
  // With nothing queued the output keeps its last level.
  if ((read & 3) == (write & 3)) return;
  out = fifo[read & 3];
  read = (read + 1) & 3;
}
}  // namespace

// The cycle target and the scaled levels are carried across the clear, and the next event is set
// to that target.
void PwmReset() {
  const uint32_t target = P.CycleTarget;
  const int32_t sl = P.ScaledLeft, sr = P.ScaledRight;
  std::memset(&P, 0, sizeof P);
  P.CycleTarget = target;
  P.ScaledLeft = sl;
  P.ScaledRight = sr;
  P.Period = 0xFFF;
  P.NextEvent = target;
  P.TimerCount = P.TimerReload = 16;
}

// The period is the value less one in 12 bits: 0x400 gives 0x3FF, 0 gives 0xFFF, and 1 gives 0,
// which stops PwmStep. The event time restarts from the cycle target.
void PwmSetCycle(uint32_t value) {
  P.CycleReg = static_cast<uint16_t>(value);
  P.Period = (value - 1) & 0xFFF;
  P.NextEvent = P.CycleTarget;
}

void PwmSetTimerInterval(uint32_t value) {
  uint32_t n = value & 0xF;
  if (n == 0) n = 16;
  P.TimerCount = P.TimerReload = n;
}

void PwmClearNextEvent() { P.NextEvent = 0; }

// Bits 0-1 route the left FIFO and bits 2-3 the right one: 1 means the left output, 2 the right, 0
// and 3 none. Where both name the same output (5 and 10), the left FIFO gets it and the right FIFO
// takes the other. A FIFO without a route is not drained.
void PwmUpdateOutput() {
  switch (P.Control & 0xF) {
    case 1: case 13: Take(P.LeftFifo, P.LeftRead, P.LeftWrite, P.LeftOut); break;
    case 2: case 14: Take(P.LeftFifo, P.LeftRead, P.LeftWrite, P.RightOut); break;
    case 4: case 7: Take(P.RightFifo, P.RightRead, P.RightWrite, P.LeftOut); break;
    case 8: case 11: Take(P.RightFifo, P.RightRead, P.RightWrite, P.RightOut); break;
    case 5: case 9:
      Take(P.LeftFifo, P.LeftRead, P.LeftWrite, P.LeftOut);
      Take(P.RightFifo, P.RightRead, P.RightWrite, P.RightOut);
      break;
    case 6: case 10:
      Take(P.LeftFifo, P.LeftRead, P.LeftWrite, P.RightOut);
      Take(P.RightFifo, P.RightRead, P.RightWrite, P.LeftOut);
      break;
    default: break;
  }
}

// Handles at most one event per call. The next time is counted from the last event and not from
// target, so late calls do not shift the rhythm. A reload of 16 requests the interrupt on every
// sixteenth event, for each SH-2 whose mask has bit 0 set.
void PwmStep(uint32_t target) {
  if (PwmEnabled == 0 && (P.Control & 0xF) == 0) return;
  if (P.Period == 0 || P.NextEvent > target) return;
  PwmUpdateOutput();
  P.NextEvent += P.Period;
  if (P.TimerCount <= 1) {
    P.TimerCount = P.TimerReload;
    if (MarsRegisters.MasterMask & 1) Sh2RequestInterrupt(&MasterSh2, 6);
    if (MarsRegisters.SlaveMask & 1) Sh2RequestInterrupt(&SlaveSh2, 6);
  } else {
    --P.TimerCount;
  }
}

// Levels from zero up grow by half and negative ones triple before the volume, where 256 is unity:
// 1000 becomes 1500 and -1000 becomes -3000. The product can exceed 32 bits, hence the 64-bit
// arithmetic.
void PwmScaleOutput() {
  const int64_t volume = static_cast<uint16_t>(PwmVolume);
  for (int32_t* x : {&P.ScaledLeft, &P.ScaledRight}) {
    int64_t v = *x;
    v = v >= 0 ? v + (v >> 1) : 3 * v;
    v = (v * volume) >> 8;
    *x = static_cast<int32_t>(v);
  }
}

void MixPwmOutput(MixPositions buffers, int32_t count) {
  if ((PwmEnabled & 0xFF) == 0) return;
  // With no output routed the PWM is off and silent: its reset outputs (0)
  // would otherwise add the lowest level to every sample of a game that never
  // plays PWM and pin the whole mix at its floor.
  if ((P.Control & 0xF) == 0) return;
  // Centres the level: 512 gives 0, 0 gives -16384. Both are set afresh here because the scaling
  // works in place.
  P.ScaledLeft = static_cast<int32_t>((P.LeftOut * 32) & 0xFFFF) - 16384;
  P.ScaledRight = static_cast<int32_t>((P.RightOut * 32) & 0xFFFF) - 16384;
  PwmScaleOutput();
  for (int32_t i = 0; i < count; ++i) {
    buffers.Left[i] += P.ScaledLeft;
    buffers.Right[i] += P.ScaledRight;
  }
}

uint32_t PwmReadByte(uint32_t offset) {
  switch (offset & 0xF) {
    case 0x0: return P.Control >> 8;
    case 0x1: return P.Control & 0xFF;
    case 0x2: return P.CycleReg >> 8;
    case 0x3: return P.CycleReg & 0xFF;
    case 0x4: case 0x8: return LeftStatus();
    case 0x6: return RightStatus();
    default: return 0;
  }
}

uint32_t PwmReadWord(uint32_t offset) {
  switch (offset & 0xE) {
    case 0x0: return P.Control;
    case 0x2: return P.CycleReg;
    case 0x4: case 0x8: return static_cast<uint32_t>(LeftStatus()) << 8;
    case 0x6: return static_cast<uint32_t>(RightStatus()) << 8;
    default: return 0;
  }
}

// A sample's high byte is only latched; writing its low byte pushes the pair, so the high byte
// must come first. Writing 0x01 to offset 4 and 0x80 to offset 5 queues 0x0180.
void PwmWriteByte(uint32_t offset, uint32_t data, bool fromSh2) {
  data &= 0xFF;
  switch (offset & 0xF) {
    case 0x0:
      if (fromSh2) {
        P.Control = static_cast<uint16_t>((P.Control & 0xFF) | data << 8);
        PwmSetTimerInterval(data);
      }
      break;
    case 0x1: P.Control = static_cast<uint16_t>((P.Control & 0xFF00) | data); break;
    case 0x2: PwmSetCycle((P.CycleReg & 0xFF) | data << 8); break;
    case 0x3: PwmSetCycle((P.CycleReg & 0xFF00) | data); break;
    case 0x4: case 0x8: P.LeftLatch = static_cast<uint8_t>(data); break;
    case 0x5: PushLeft(static_cast<uint32_t>(P.LeftLatch) << 8 | data); break;
    case 0x6: P.RightLatch = static_cast<uint8_t>(data); break;
    case 0x7: PushRight(static_cast<uint32_t>(P.RightLatch) << 8 | data); break;
    case 0x9: PushMono(static_cast<uint32_t>(P.LeftLatch) << 8 | data); break;
    default: break;
  }
}

void PwmWriteWord(uint32_t offset, uint32_t data, bool fromSh2) {
  data &= 0xFFFF;
  switch (offset & 0xE) {
    case 0x0:
      if (fromSh2) {
        P.Control = static_cast<uint16_t>(data);
        PwmSetTimerInterval(data >> 8);
      } else {
        // Only the SH-2 side can change the high byte and with it the timer interval; here just
        // the routing bits are taken.
        P.Control = static_cast<uint16_t>((P.Control & 0xFF00) | (data & 0x0F));
      }
      break;
    case 0x2: PwmSetCycle(data); break;
    case 0x4: PushLeft(data); break;
    case 0x6: PushRight(data); break;
    case 0x8: PushMono(data); break;
    default: break;
  }
}
