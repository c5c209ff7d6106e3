/*
 * Turns the stored button words and each port's data latch into the byte a data read returns, for
 * plain pads, the teamplayer and the 4-way select mode. Writes to a port detect rising edges on
 * bits 6 and 5 of the latch and advance the two step counts packed in Counter; reads only look at
 * that state, so the same read can be repeated. Teamplayer reads go through MultitapReaderTable,
 * whose button entries BuildMultitapTable must rebuild whenever a pad type changes. All state
 * lives in ControllerPortBlock, and the idle-line tick returns an unused port to step 0.
 */
#include "core/controller.h"

#include <initializer_list>

namespace {

using K = MultitapReadKind;

// The start layout of one port's half: four entries per nibble count in the
// order (TH 0, TR 0), (TH 0, TR 1), (TH 1, TR 0), (TH 1, TR 1).
constexpr MultitapReader kStartLayout[16] = {
    {K::Handshake, 0},  {K::IdLow, 0},     {K::Handshake, 0},  {K::IdHigh, 0},
    {K::TypeOfPadA, 0}, {K::Handshake, 0}, {K::TypeOfPadA, 0}, {K::Handshake, 0},
    {K::TypeOfPad, 2},  {K::TypeOfPad, 1}, {K::TypeOfPad, 2},  {K::TypeOfPad, 1},
    {K::NoData, 0},     {K::TypeOfPad, 3}, {K::NoData, 0},     {K::TypeOfPad, 3},
};

constexpr ControllerPort StartPort() {
  ControllerPort p{};
  // Bit 6 starts high, so a first write of 0x40 is no rising edge and leaves Counter at 0.
  p.DataLatch = 0x40;
  // "P1.Type" and "P2.Type" default to a six-button pad.
  p.PadType = 1;
  p.Up = p.Down = p.Left = p.Right = p.Start = p.Mode = p.A = p.B = p.C = p.X = p.Y = p.Z = 1;
  return p;
}

constexpr MultitapPad StartPad() {
  MultitapPad p{};
  p.Up = p.Down = p.Left = p.Right = p.Start = p.Mode = p.A = p.B = p.C = p.X = p.Y = p.Z = 1;
  return p;
}

constexpr ControllerPortBlockRecord StartBlock() {
  ControllerPortBlockRecord b{};
  b.Port1 = StartPort();
  b.Port2 = StartPort();
  // These pads keep PadType 0, three-button, unlike the ports' own pads.
  for (auto& pad : b.Pads) pad = StartPad();
  for (int half = 0; half < 2; ++half)
    for (int e = 0; e < 64; ++e)
      b.MultitapReaderTable[half * 64 + e] =
          e < 16 ? kStartLayout[e] : MultitapReader{K::NoData, 0};
  return b;
}

// The twelve buttons of a pad, each a 0 or 1 bit.
struct Buttons {
  uint32_t up, down, left, right, start, mode, a, b, c, x, y, z;
};
// Ports and teamplayer pads share the button names, so one template serves both. The mask to bit 0
// matters because the callers shift and add these values into neighbouring bits.
template <class P>
Buttons ButtonsOf(const P& p) {
  return {p.Up & 1, p.Down & 1, p.Left & 1, p.Right & 1, p.Start & 1, p.Mode & 1,
          p.A & 1,  p.B & 1,    p.C & 1,    p.X & 1,     p.Y & 1,     p.Z & 1};
}

uint32_t PadRead(const Buttons& p, bool sixButton, uint32_t latch, uint32_t counter) {
  // Only the step modulo 4 counts. From Counter 0, the third rise of bit 6 gives state 3: the high
  // read then carries Mode, X, Y and Z in place of the directions. The low read just before that
  // rise is state 2 (low nibble 0), and the one after it is state 3 (low nibble 0x0F). A
  // three-button pad stays in state 0.
  uint32_t state = sixButton ? (counter & 0xFF) % 4 : 0;
  if (latch & 0x40) {
    uint32_t low = state == 3 ? (p.mode << 3 | p.x << 2 | p.y << 1 | p.z)
                              : (p.right << 3 | p.left << 2 | p.down << 1 | p.up);
    return 0x40 | p.c << 5 | p.b << 4 | low;
  }
  uint32_t high = p.start << 5 | p.a << 4;
  if (state == 3) return high | 0x0F;
  if (state == 2) return high;
  return high | p.down << 1 | p.up;
}

// The port's pad A or one of its pads B-D (slot = first multitap slot of the port).
Buttons PadOfPort(const ControllerPort& port, int slot, int pad) {
  return pad == 0 ? ButtonsOf(port) : ButtonsOf(ControllerPortBlock.Pads[slot + pad - 1]);
}
uint32_t TypeOfPort(const ControllerPort& port, int slot, int pad) {
  return pad == 0 ? (port.PadType & 1) : (ControllerPortBlock.Pads[slot + pad - 1].PadType & 1);
}

uint32_t TeamplayerRead(const ControllerPort& port, int half) {
  uint32_t count = (port.Counter >> 16) & 0xF;
  uint32_t th = (port.DataLatch >> 6) & 1, tr = (port.DataLatch >> 5) & 1;
  // Bit 4 echoes bit 5 of the latch, the teamplayer's acknowledge: latch 0x60 gives 0x70, latch
  // 0x20 gives 0x30. The nibble is added below these bits.
  uint32_t h = th * 64 + tr * 32 + tr * 16;
  // Four entries per nibble count: port 2 at count 4 with TH 0 and TR 1 reads entry 64 + 16 + 0 +
  // 1 = 81.
  const MultitapReader& r =
      ControllerPortBlock.MultitapReaderTable[(half * 64 + count * 4 + th * 2 + tr) & 127];
  int slot = half * 3;
  int pad = r.Pad & 3;
  switch (r.Kind) {
    case K::IdHigh:
      return 0x73;
    case K::IdLow:
      return 0x3F;
    case K::Handshake:
      return h;
    case K::TypeOfPadA:
      return h + (port.PadType & 1);
    case K::TypeOfPad:
      return h + TypeOfPort(port, slot, pad == 0 ? 1 : pad);
    case K::Direction: {
      Buttons b = PadOfPort(port, slot, pad);
      return h + b.right * 8 + b.left * 4 + b.down * 2 + b.up;
    }
    case K::Sacb: {
      Buttons b = PadOfPort(port, slot, pad);
      return h + b.start * 8 + b.a * 4 + b.c * 2 + b.b;
    }
    case K::Mxyz: {
      Buttons b = PadOfPort(port, slot, pad);
      return h + b.mode * 8 + b.x * 4 + b.y * 2 + b.z;
    }
    case K::NoData:
      break;
  }
  return h + 0x0F;
}

// The low byte wraps without carrying into the nibble count. As 256 is a multiple of 4, the wrap
// does not disturb the modulo 4 sequence.
uint32_t StepSixButton(uint32_t counter) { return (counter & ~0xFFu) | ((counter + 1) & 0xFF); }
uint32_t StepNibble(uint32_t counter) {
  return (counter & ~0xFF0000u) | ((((counter >> 16) + 1) & 0xFF) << 16);
}

void BuildHalf(int half) {
  const ControllerPort& port = half == 0 ? ControllerPortBlock.Port1 : ControllerPortBlock.Port2;
  // Slot 0 would be count 3 with TR 1, which still returns pad D's type, so the button nibbles
  // begin at slot 1.
  int slot = 1;
  for (int pad = 0; pad < 4; ++pad) {
    bool six = TypeOfPort(port, half * 3, pad) != 0;
    MultitapReader readers[3] = {{K::Direction, static_cast<uint8_t>(pad)},
                                 {K::Sacb, static_cast<uint8_t>(pad)},
                                 {K::Mxyz, static_cast<uint8_t>(pad)}};
    // A three-button pad takes two nibbles and a six-button pad three, so each pad's place depends
    // on the types of those before it.
    for (int i = 0; i < (six ? 3 : 2); ++i, ++slot) {
      // The count rises with TR, so a new count is first read with TR 1, then with TR 0. Slot 1 is
      // count 3, TR 0 (entry 12); slot 2 is count 4, TR 1 (entry 17); slot 3 is count 4, TR 0
      // (entry 16). Four six-button pads end at slot 12, entry 37. The TH bit is 0 in all of
      // these.
      int count = 3 + slot / 2;
      int tr = (slot % 2 == 0) ? 1 : 0;
      ControllerPortBlock.MultitapReaderTable[half * 64 + count * 4 + tr] = readers[i];
    }
  }
}

}  // namespace

ControllerPortBlockRecord ControllerPortBlock = StartBlock();

uint32_t ReadControllerPort1() {
  ControllerPortBlock.LagFlag = 0;
  return PeekControllerPort1();
}

uint32_t ReadControllerPort2() {
  ControllerPortBlock.LagFlag = 0;
  return PeekControllerPort2();
}

uint32_t PeekControllerPort1() {
  const ControllerPort& p1 = ControllerPortBlock.Port1;
  const ControllerPort& p2 = ControllerPortBlock.Port2;
  if (!(p1.PadType & 0x10)) return PadRead(ButtonsOf(p1), p1.PadType & 1, p1.DataLatch, p1.Counter);
  if (p2.DataLatch & 0x0C) {
    // The 4-way select mode: port 2's latch picks one of port 1's pads.
    if (p2.DataLatch & 0x40) return 0x70;
    // Latch 0x2C gives pad 2, port 1's pad C. The four pads share port 1's latch and Counter.
    int pad = (p2.DataLatch >> 4) & 3;
    return PadRead(PadOfPort(p1, 0, pad), TypeOfPort(p1, 0, pad) != 0, p1.DataLatch, p1.Counter);
  }
  return TeamplayerRead(p1, 0);
}

uint32_t PeekControllerPort2() {
  const ControllerPort& p2 = ControllerPortBlock.Port2;
  if (!(p2.PadType & 0x10)) return PadRead(ButtonsOf(p2), p2.PadType & 1, p2.DataLatch, p2.Counter);
  return TeamplayerRead(p2, 1);
}

void WriteControllerPort1(uint32_t data) {
  ControllerPort& p = ControllerPortBlock.Port1;
  data &= 0xFF;
  // Edges are found against the old latch, so DataLatch must be stored last.
  if (!(p.DataLatch & 0x40) && (data & 0x40)) p.Counter = StepSixButton(p.Counter);
  p.IdleLines = 0;
  if ((p.PadType & 0x10) && !(p.DataLatch & 0x20) && (data & 0x20))
    p.Counter = StepNibble(p.Counter);
  p.DataLatch = data;
}

void WriteControllerPort2(uint32_t data) {
  ControllerPort& p = ControllerPortBlock.Port2;
  data &= 0xFF;
  if (!(p.DataLatch & 0x40) && (data & 0x40)) p.Counter = StepSixButton(p.Counter);
  // Selecting a pad in 4-way mode restarts port 1's sequence, so the six-button steps begin afresh
  // for the newly chosen pad.
  if ((ControllerPortBlock.Port1.PadType & 0x10) && (data & 0x0C))
    ControllerPortBlock.Port1.Counter = 0;
  p.IdleLines = 0;
  if ((p.PadType & 0x10) && !(p.DataLatch & 0x20) && (data & 0x20))
    p.Counter = StepNibble(p.Counter);
  p.DataLatch = data;
}

void TickSixButtonCounters() {
  for (ControllerPort* p : {&ControllerPortBlock.Port1, &ControllerPortBlock.Port2}) {
    // After a write, 26 ticks bring IdleLines to 26; the next tick clears both counts in Counter,
    // and the idle count stays at 26.
    if (p->IdleLines > 25)
      p->Counter = 0;
    else
      ++p->IdleLines;
  }
}

void BuildMultitapTable() {
  BuildHalf(0);
  BuildHalf(1);
}

void ClearControllerCounters() {
  ControllerPortBlock.Port1.Counter = 0;
  ControllerPortBlock.Port1.IdleLines = 0;
  ControllerPortBlock.Port2.Counter = 0;
  ControllerPortBlock.Port2.IdleLines = 0;
}
