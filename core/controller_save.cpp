// The controller ports' groups of the state block: both ports' 17 words and
// the six teamplayer pads' 13 words, then the lag flag.
#include "core/controller.h"
#include "core/state_layout.h"

namespace sl = state_layout;

namespace {

template <class Pad>
void Buttons(StateIo& io, Pad& p) {
  uint32_t* b[12] = {&p.Up, &p.Down, &p.Left, &p.Right, &p.Start, &p.Mode,
                     &p.A,  &p.B,    &p.C,    &p.X,     &p.Y,     &p.Z};
  for (uint32_t* v : b) io.Masked(*v, 1u);
}

void PortFields(StateIo& io, ControllerPort& p) {
  io.Masked(p.DataLatch, 0xFFu);
  io.Masked(p.Control, 0xFFu);
  io.Masked(p.Counter, 0x00FF00FFu);
  io.Clamped(p.IdleLines, 0u, 26u);
  io.Masked(p.PadType, 0x11u);
  Buttons(io, p);
}

}  // namespace

void ControllerStateFields(StateIo& io) {
  ControllerPortBlockRecord b = ControllerPortBlock;
  io.Seek(sl::kControllerPorts);
  PortFields(io, b.Port1);
  PortFields(io, b.Port2);
  for (MultitapPad& pad : b.Pads) {
    io.Masked(pad.PadType, 1u);
    Buttons(io, pad);
  }
  io.Seek(sl::kLagFlag);
  io.Flag(b.LagFlag);
  if (io.Loading() && io.Ok()) {
    ControllerPortBlock = b;
    BuildMultitapTable();  // the reader table follows the loaded pad types
  }
}
