// The data controller's groups of the CD part: sixteen words (the gate
// array's mode and register index, the read mask, the DMA address, the
// stopwatch, then the controller's registers) and its buffer.
#include "segacd/cd_memory.h"
#include "segacd/cd_state.h"
#include "segacd/cdc.h"

namespace cl = cd_state_layout;

namespace {

uint32_t Pack4(const uint8_t b[4]) { return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24; }
void Unpack4(uint32_t v, uint8_t b[4]) {
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

void CdcStateFields(StateIo& io) {
  CdcStateRecord& c = CdcState;
  io.Seek(cl::kCdcState);
  uint32_t mode = uint32_t{CdcGate.Mode} | uint32_t{CdcGate.RegisterIndex} << 8;
  io.Masked(mode, 0x0FC7u);  // destination, DSR, EDT; register index 0-15
  io.Field<4>(c.ReadMask);
  io.Skip(4);
  io.Field<4>(CdcGate.DmaAddress);
  io.Masked<4>(CdGateMainRegs.Stopwatch, 0x0FFFFFFFu);
  io.Field<4>(c.Comin);
  io.Field<4>(c.Ifstat);
  io.Clamped(c.Dbc, -0x10000, 0xFFFF);
  io.Field<4>(c.Dac);
  uint32_t head = Pack4(c.Head);
  io.Field(head);
  io.Field<4>(c.Pt);
  io.Field<4>(c.Wa);
  uint32_t stat = Pack4(c.Stat);
  io.Field(stat);
  io.Field<4>(c.Sbout);
  io.Field<4>(c.Ifctrl);
  uint32_t ctrl = uint32_t{c.Ctrl[0]} | uint32_t{c.Ctrl[1]} << 8 | uint32_t{c.Ctrl[2]} << 16;
  io.Masked(ctrl, 0xFFFFFFu);
  if (io.Loading() && io.Ok()) {
    CdcGate.Mode = static_cast<uint8_t>(mode);
    CdcGate.RegisterIndex = static_cast<uint8_t>(mode >> 8);
    Unpack4(head, c.Head);
    Unpack4(stat, c.Stat);
    for (int i = 0; i < 3; ++i) c.Ctrl[i] = static_cast<uint8_t>(ctrl >> (8 * i));
  }

  io.Seek(cl::kCdcBuffer);
  io.Bytes(CdcBuffer, kCdcBufferSize);
}
