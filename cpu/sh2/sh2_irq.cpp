// SH2 interrupt requests and acceptance, reset, the illegal-instruction
// handlers and the outside controls of a CPU's run state.
#include <cstddef>
#include <cstring>

#include "cpu/sh2/sh2_internal.h"

using namespace sh2_detail;

namespace sh2_detail {

void Sh2AcceptInterrupt(Sh2Context* c, uint32_t level, uint32_t vector) {
  uint32_t sr = GetSr(c);
  c->SrImask = static_cast<uint8_t>(level > 15 ? 15 : level);
  c->R[15] -= 8;
  WriteL(c, c->R[15] + 4, sr);
  WriteL(c, c->R[15], c->Pc - 4);
  c->Status &= static_cast<uint8_t>(~kSh2Sleeping);
  uint32_t pc = ReadL(c, c->Vbr + vector * 4);
  if (!JumpTo(c, pc)) return;
  c->CycleCounter -= 12;
}

void CheckInterrupt(Sh2Context* c) {
  if (c->PendingLevel <= c->SrImask) return;
  uint32_t level = c->PendingLevel;
  uint32_t vector = c->PendingVector;
  c->LevelVectors[level] = 0;
  c->PendingLevel = 0;
  c->PendingVector = 0;
  for (int l = static_cast<int>(level) - 1; l >= 0; --l) {
    if (c->LevelVectors[l]) {
      c->PendingLevel = static_cast<uint8_t>(l);
      c->PendingVector = c->LevelVectors[l];
      break;
    }
  }
  Sh2AcceptInterrupt(c, level, vector);
}

// An opcode that no descriptor covers: the CPU halts on it. Nothing is
// pushed; the PC stays on the instruction.
void Sh2OpIllegal(Sh2Context* c, uint32_t) {
  c->Status |= kSh2Halted;
  Stop(c);
}

// An opcode with no delay-slot form: the branch completes without its slot
// and the CPU sleeps at the branch target.
void Sh2SlotOpIllegal(Sh2Context* c, uint32_t) {
  c->Pc = c->BranchTarget;
  if (c->BranchRegion >= 0) InstallRegion(c, c->BranchRegion);
  c->Status |= kSh2Sleeping;
  Stop(c);
}

}  // namespace sh2_detail

void Sh2RequestInternalInterrupt(Sh2Context* c, uint32_t level, uint32_t vector) {
  level &= 31;
  c->LevelVectors[level] = static_cast<uint8_t>(vector);
  if (level > c->PendingLevel) {
    c->PendingLevel = static_cast<uint8_t>(level);
    c->PendingVector = static_cast<uint8_t>(vector);
    if (c->Status & kSh2Running) Park(c);
  }
}

void Sh2RequestInterrupt(Sh2Context* c, uint32_t level) {
  level &= 15;
  Sh2RequestInternalInterrupt(c, level, 0x40 + level / 2);
}

void Sh2Nmi(Sh2Context* c) {
  c->Dmaor |= 0x02;
  Sh2RequestInternalInterrupt(c, 16, 11);
}

void Sh2Reset(Sh2Context* c, uint32_t manual) {
  uint8_t halted = c->Status & kSh2Halted;
  std::memset(c, 0, offsetof(Sh2Context, ReadByteHandlers));
  c->Status = halted;
  c->FetchFirst = 0xFFFFFFFF;
  c->FetchLast = 0;
  c->BranchRegion = -1;
  uint32_t base = (manual & 1) ? 8 : 0;
  uint32_t pc = ReadL(c, base);
  c->R[15] = ReadL(c, base + 4);
  Sh2SetPc(c, pc + 4);
  c->SrImask = 15;
  IoReset(c);
}

void Sh2Enable(Sh2Context* c) { c->Status &= static_cast<uint8_t>(~kSh2Halted); }
void Sh2Halt(Sh2Context* c) { c->Status |= kSh2Halted; }

void Sh2SetDreq0(Sh2Context* c, uint8_t level) {
  c->Dreq0Line = level;
  c->WriteLongHandlers[0xFF](0xFFFFFF8C, c->Chcr0, c);
}

void Sh2SetDreq1(Sh2Context* c, uint8_t level) {
  c->Dreq1Line = level;
  c->WriteLongHandlers[0xFF](0xFFFFFF9C, c->Chcr1, c);
}

void Sh2FrtInputCapture(Sh2Context* c) {
  c->Ftcsr |= 0x80;
  c->Icr = c->Frc;
  if (c->Tier & 0x80)
    Sh2RequestInternalInterrupt(c, c->IoRegisters[0x60] & 0x0F, c->IoRegisters[0x66] & 0x7F);
}
