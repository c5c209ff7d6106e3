// The Z80's groups of the state block: the registers the way older readers
// find them (each in a 4-byte slot), the 92-byte register block and the two
// words at the end of the context.
#include <cstdint>

#include "core/state_layout.h"
#include "cpu/z80/z80.h"

namespace sl = state_layout;

void Z80StateFields(StateIo& io) {
  Z80Context& z = MainZ80;
  const bool saving = io.Saving();

  uint16_t af = saving ? static_cast<uint16_t>(Z80GetAf(&z)) : 0;
  uint16_t af2 = saving ? static_cast<uint16_t>(Z80GetAf2(&z)) : 0;
  uint16_t pc = saving ? static_cast<uint16_t>(Z80GetPc(&z)) : 0;
  uint8_t iff1 = (z.IFF1 & kZ80LineIrq) ? 1 : 0;
  uint8_t kept = z.FlagsXY;
  uint16_t bc = z.BC, de = z.DE, hl = z.HL, ix = z.IX, iy = z.IY, sp = z.SP;
  uint16_t bc2 = z.BC2, de2 = z.DE2, hl2 = z.HL2;
  uint8_t i = z.I;

  io.Seek(sl::kZ80Registers);
  io.Field(af);
  io.Field(kept);
  io.Skip(1);
  io.Field<4>(bc);
  io.Field<4>(de);
  io.Field<4>(hl);
  io.Field<4>(ix);
  io.Field<4>(iy);
  io.Field<4>(pc);
  io.Field<4>(sp);
  io.Field<4>(af2);
  io.Field<4>(bc2);
  io.Field<4>(de2);
  io.Field<4>(hl2);
  io.Field(i);
  io.Skip(1);
  io.Flag(iff1);

  // The register block holds all of these again (the PC apart) and wins.
  uint8_t block[kZ80RegisterBlockSize] = {};
  if (saving) Z80SaveRegisterBlock(&z, block);
  io.Seek(sl::kZ80Context);
  io.Bytes(block, sizeof block);
  io.Seek(sl::kZ80ContextTail);
  uint32_t tail[2] = {z.Reserved[0], z.Reserved[1]};
  io.Array(tail);

  if (io.Loading() && io.Ok()) {
    Z80SetAf(&z, af);
    Z80SetAf2(&z, af2);
    z.BC = bc, z.DE = de, z.HL = hl, z.IX = ix, z.IY = iy, z.SP = sp;
    z.BC2 = bc2, z.DE2 = de2, z.HL2 = hl2;
    z.I = i;
    z.IFF1 = z.IFF2 = iff1 ? kZ80LineIrq : 0;
    Z80SetPc(&z, pc);
    Z80LoadRegisterBlock(&z, block);
    z.Reserved[0] = tail[0];
    z.Reserved[1] = tail[1];
  }
}
