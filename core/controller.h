// The two controller ports as the main 68000 sees them: three-button and
// six-button pads and the teamplayer (four pads on one port read as 4-bit
// nibbles), and the lag flag. Other subsystems write the button words (1
// released, 0 pressed) before each frame; the ports turn them into the bytes
// that the game reads.
#pragma once
#include <cstdint>

struct ControllerPort {
  uint32_t DataLatch;  // last byte written to the data register; bit 6 TH, bit 5 TR
  uint32_t Control;    // last value written to the control register
  uint32_t Counter;    // bits 0-7 six-button step, bits 16-23 teamplayer nibble count
  uint32_t IdleLines;  // scan lines since the last data write, stops at 26
  uint32_t PadType;    // bit 0 six buttons, bit 4 teamplayer attached
  uint32_t Up, Down, Left, Right, Start, Mode, A, B, C, X, Y, Z;
};

struct MultitapPad {
  uint32_t PadType;  // 0 three-button, 1 six-button
  uint32_t Up, Down, Left, Right, Start, Mode, A, B, C, X, Y, Z;
};

// One entry of the teamplayer reader table: what a read returns given the
// handshake bits of the port's latch.
enum class MultitapReadKind : uint8_t {
  IdHigh,
  IdLow,
  Handshake,
  TypeOfPadA,
  TypeOfPad,  // pads B-D: Pad 1-3
  Direction,
  Sacb,
  Mxyz,
  NoData,
};
struct MultitapReader {
  MultitapReadKind Kind;
  uint8_t Pad;  // 0 pad A (the port's own), 1-3 pads B-D
};

struct ControllerPortBlockRecord {
  ControllerPort Port1;
  ControllerPort Port2;
  MultitapPad Pads[6];                      // 1B, 1C, 1D, 2B, 2C, 2D
  uint8_t LagFlag;                          // set before every frame, cleared by every data read
  MultitapReader MultitapReaderTable[128];  // 64 entries per port
};

extern ControllerPortBlockRecord ControllerPortBlock;

uint32_t ReadControllerPort1();
uint32_t ReadControllerPort2();
// What a data read would return, without clearing LagFlag (for tools).
uint32_t PeekControllerPort1();
uint32_t PeekControllerPort2();
void WriteControllerPort1(uint32_t data);
void WriteControllerPort2(uint32_t data);
// Once per scan line: ages the idle-line counts of both ports.
void TickSixButtonCounters();
// Rebuilds the teamplayer data-nibble entries from the current pad types.
void BuildMultitapTable();
// Both ports' counter words and idle-line counts := 0 (every write to 0xA11100).
void ClearControllerCounters();
