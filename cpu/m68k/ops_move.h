// MOVE and MOVEA (opcode lines 1-3): one template for every size, source and
// destination kind; registers are decoded from the opcode at run time.
#pragma once
#include "cpu/m68k/decoder.h"
#include "cpu/m68k/ea.h"

namespace m68k {

// The destination kind's cost: -(An) as a MOVE destination costs as (An).
template <int S>
constexpr int MoveDestinationTime(int kind) {
  return EaTime<S>(kind == kPreDec ? kInd : kind);
}

// MOVE <ea>,<ea> and MOVEA <ea>,An. Source first (extension words, read,
// register update), then the destination (extension words, write, update),
// then the flags (MOVE only) and one charge.
template <class T, int S, int SK, int DK>
void OpMove(uint32_t op) {
  Ea<T, S, SK> src;
  src.Resolve(op);
  const uint32_t v = src.Read();
  src.Commit();
  if constexpr (DK == kAn) {
    A<T>(op >> 9) = SignExtend<S>(v);
  } else {
    Ea<T, S, DK> dst;
    dst.Resolve(op >> 9);
    dst.Write(v);
    dst.Commit();
    SetLogic<T, S>(v);
  }
  Charge<T>(4 + EaTime<S>(SK) + MoveDestinationTime<S>(DK));
}

// The destination field of a MOVE: register in bits 11-9, mode in bits 8-6.
constexpr uint32_t MoveDestinationBits(int kind, uint32_t reg) {
  const uint32_t f = EaField(kind, reg);
  return (f & 7) << 9 | (f >> 3) << 6;
}

// Registers one line of MOVE (and MOVEA unless bytes) opcodes.
template <class T, int S>
void RegisterMoveLine(Decoder& d, uint32_t line, const char* moveName, const char* moveaName) {
  const uint16_t move = d.Family(moveName);
  const uint16_t movea = moveaName ? d.Family(moveaName) : move;
  StaticFor<kAbsL + 1>([&]<int DK>() {
    if constexpr (DK != kAn || S != 1) {
      StaticFor<kEaKinds>([&]<int SK>() {
        {
          for (int dr = 0; dr < EaRegCount(DK); ++dr) {
            const uint32_t op = line << 12 | MoveDestinationBits(DK, static_cast<uint32_t>(dr)) | EaField(SK, 0);
            d.Set(op, &OpMove<T, S, SK, DK>, DK == kAn ? movea : move, EaRegCount(SK));
          }
        }
      });
    }
  });
  d.MarkLineComplete(static_cast<int>(line));
}

}  // namespace m68k
