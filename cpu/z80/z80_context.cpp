// The Z80 context, its calling interface and interrupts.
#include <cstring>

#include "cpu/z80/z80_internal.h"

Z80Context MainZ80;
uint8_t Z80FallbackMemory[0x10000];

using namespace z80;

// ---------------------------------------------------------------------------
// Default handlers: the fallback memory at the full 16-bit address. A word at
// 0xFFFF takes its second byte from address 0.

uint32_t Z80DefaultReadByte(uint32_t address) { return Z80FallbackMemory[address & 0xFFFF]; }
uint32_t Z80DefaultReadWord(uint32_t address) {
  return Z80FallbackMemory[address & 0xFFFF] | (Z80FallbackMemory[(address + 1) & 0xFFFF] << 8);
}
void Z80DefaultWriteByte(uint32_t address, uint32_t data) {
  Z80FallbackMemory[address & 0xFFFF] = static_cast<uint8_t>(data);
}
void Z80DefaultWriteWord(uint32_t address, uint32_t data) {
  Z80FallbackMemory[address & 0xFFFF] = static_cast<uint8_t>(data);
  Z80FallbackMemory[(address + 1) & 0xFFFF] = static_cast<uint8_t>(data >> 8);
}

// ---------------------------------------------------------------------------
// The memory paths through the page handlers or with a listener.

namespace z80 {
uint32_t RdBSlow(Z80Context& z, uint32_t a) {
  if (Z80Hooks.Active) Z80Hooks.Dispatch(CpuHookEvent::kReadByte, a, 1);
  if (a <= z.FastRamLimit) return z.FastRam[a & z.FastRamMask];
  return z.ReadBytePages[a >> 8](a) & 0xFF;
}
uint32_t RdWSlow(Z80Context& z, uint32_t a) {
  if (Z80Hooks.Active) Z80Hooks.Dispatch(CpuHookEvent::kReadWord, a, 2);
  if (a <= z.FastRamLimit) {
    uint32_t o = a & z.FastRamMask;
    return z.FastRam[o] | (z.FastRam[(o + 1) & z.FastRamMask] << 8);
  }
  return z.ReadWordPages[a >> 8](a) & 0xFFFF;
}
void WrBSlow(Z80Context& z, uint32_t a, uint32_t v) {
  if (a <= z.FastRamLimit) {
    uint32_t o = a & z.FastRamMask;
    z.FastRam[o] = static_cast<uint8_t>(v);
    if (Z80Hooks.Active) Z80Hooks.Dispatch(CpuHookEvent::kWriteByte, o, 1);
  } else {
    z.WriteBytePages[a >> 8](a, v & 0xFF);
    if (Z80Hooks.Active) Z80Hooks.Dispatch(CpuHookEvent::kWriteByte, a, 1);
  }
}
void WrWSlow(Z80Context& z, uint32_t a, uint32_t v) {
  if (a <= z.FastRamLimit) {
    uint32_t o = a & z.FastRamMask;
    z.FastRam[o] = static_cast<uint8_t>(v);
    z.FastRam[(o + 1) & z.FastRamMask] = static_cast<uint8_t>(v >> 8);
    if (Z80Hooks.Active) Z80Hooks.Dispatch(CpuHookEvent::kWriteWord, o, 2);
  } else {
    z.WriteWordPages[a >> 8](a, v & 0xFFFF);
    if (Z80Hooks.Active) Z80Hooks.Dispatch(CpuHookEvent::kWriteWord, a, 2);
  }
}
}  // namespace z80

// ---------------------------------------------------------------------------
// Set-up

void Z80Init(Z80Context* z) {
  if (z->InExec) return;  // never from inside a slice
  Z80MemoryWrittenOutside();
  std::memset(static_cast<void*>(z), 0, sizeof(*z));
  std::memset(Z80FallbackMemory, 0, sizeof(Z80FallbackMemory));
  for (int p = 0; p < 256; ++p) {
    z->ReadBytePages[p] = Z80DefaultReadByte;
    z->ReadWordPages[p] = Z80DefaultReadWord;
    z->WriteBytePages[p] = Z80DefaultWriteByte;
    z->WriteWordPages[p] = Z80DefaultWriteWord;
    z->FetchPages[p] = Z80FallbackMemory + p * 256;
  }
  z->InHandler = Z80DefaultReadByte;
  z->OutHandler = Z80DefaultWriteByte;
  // The console's sound RAM is the machine's to bind (Z80SetFastRam); until
  // then an 8 KB RAM of the core's own answers there.
  static uint8_t defaultFastRam[0x2000];
  z->FastRam = defaultFastRam;
  z->FastRamMask = sizeof defaultFastRam - 1;
  z->FastRamLimit = 0x3FFF;
}

// The register part of a reset: everything but the odometer and the slice
// accounting (which the caller decides about).
static void ResetRegisters(Z80Context& z, bool clear) {
  z.A = 0;
  z.F = clear ? 0 : kZ;
  z.FlagsXY = 0;
  z.BC = z.DE = z.HL = z.SP = 0;
  z.IX = z.IY = clear ? 0 : 0xFFFF;
  z.Pc = 0;
  z.A2 = z.F2 = z.FlagsXY2 = 0;
  z.BC2 = z.DE2 = z.HL2 = 0;
  z.IFF1 = z.IFF2 = 0;
  z.R = z.I = z.IM = z.IVect = z.ILine = 0;
  z.Status &= kZ80Running;
}

void Z80ApplyPendingReset(Z80Context& z) {
  Z80MemoryWrittenOutside();
  bool clear = z.PendingReset == 2;
  z.PendingReset = 0;
  ResetRegisters(z, clear);
}

void Z80Reset(Z80Context* z) {
  Z80MemoryWrittenOutside();
  if (z->InExec) {
    // Called from a page handler or hook of the running slice (a Z80 write
    // that reaches the reset register through the 68000 window). The reset
    // takes effect when the current instruction has finished: its count is
    // parked so that the slice-end check comes right after it.
    if (z->PendingReset != 2) z->PendingReset = 1;
    if (z->Status & kZ80Running) {
      z->ParkedCycles += z->SavedCycles;
      z->SavedCycles = 0;
    }
    return;
  }
  ResetRegisters(*z, false);
  z->Status = 0;
  z->SliceCycles = z->SavedCycles = z->ParkedCycles = 0;
}

void Z80ClearState(Z80Context* z) {
  Z80MemoryWrittenOutside();
  z->Reserved[0] = z->Reserved[1] = 0;
  if (z->InExec) {
    z->PendingReset = 2;
    if (z->Status & kZ80Running) {
      z->ParkedCycles += z->SavedCycles;
      z->SavedCycles = 0;
    }
    return;
  }
  ResetRegisters(*z, true);
  z->Status = 0;
  z->Odometer = 0;
  z->SliceCycles = z->SavedCycles = z->ParkedCycles = 0;
}

template <typename T>
static void SetPages(T* table, uint32_t first, uint32_t last, T value) {
  first &= 0xFF;
  last &= 0xFF;
  for (uint32_t p = first; p <= last; ++p) table[p] = value;
}

void Z80SetReadByte(Z80Context* z, uint32_t f, uint32_t l, Z80ReadHandler h) { SetPages(z->ReadBytePages, f, l, h); }
void Z80SetReadWord(Z80Context* z, uint32_t f, uint32_t l, Z80ReadHandler h) { SetPages(z->ReadWordPages, f, l, h); }
void Z80SetWriteByte(Z80Context* z, uint32_t f, uint32_t l, Z80WriteHandler h) { SetPages(z->WriteBytePages, f, l, h); }
void Z80SetWriteWord(Z80Context* z, uint32_t f, uint32_t l, Z80WriteHandler h) { SetPages(z->WriteWordPages, f, l, h); }

void Z80SetFetch(Z80Context* z, uint32_t first, uint32_t last, uint8_t* hostBuffer) {
  Z80MemoryWrittenOutside();
  if (!hostBuffer) return;
  first &= 0xFF;
  last &= 0xFF;
  for (uint32_t p = first; p <= last; ++p) z->FetchPages[p] = hostBuffer + (p - first) * 256;
}

void Z80SetIn(Z80Context* z, Z80ReadHandler h) { z->InHandler = h; }
void Z80SetOut(Z80Context* z, Z80WriteHandler h) { z->OutHandler = h; }

void Z80SetFastRam(Z80Context* z, uint8_t* buffer, uint32_t mask, uint32_t limit) {
  Z80MemoryWrittenOutside();
  if (z->InExec || !buffer) return;
  z->FastRam = buffer;
  z->FastRamMask = mask & 0xFFFF;
  z->FastRamLimit = limit & 0xFFFF;
}

// ---------------------------------------------------------------------------
// Time

uint32_t Z80ReadOdometer(const Z80Context* z) {
  if (z->Status & kZ80Running)
    return z->Odometer + static_cast<uint32_t>(z->SliceCycles) - static_cast<uint32_t>(z->SavedCycles);
  return z->Odometer;
}

void Z80SetOdometer(Z80Context* z, uint32_t value) {
  Z80MemoryWrittenOutside();
  if (z->Status & kZ80Running) {
    // From inside the running slice (the bus-release register written through
    // the 68000 window): the odometer reads value at this point, and the
    // cycles the slice runs from here on are counted on top of it.
    z->Odometer = value - (static_cast<uint32_t>(z->SliceCycles) - static_cast<uint32_t>(z->SavedCycles));
    return;
  }
  z->Odometer = value;
}

void Z80ClearOdometer(Z80Context* z) { Z80SetOdometer(z, 0); }

void Z80AddCycles(Z80Context* z, int32_t cycles) {
  Z80MemoryWrittenOutside();
  if (z->Status & kZ80Running) {
    // Keep the count far from overflow whatever a handler asks.
    if (cycles > 0x10000000) cycles = 0x10000000;
    if (cycles < -0x10000000) cycles = -0x10000000;
    z->SavedCycles -= cycles;
  } else {
    z->Odometer += static_cast<uint32_t>(cycles);
  }
}

// ---------------------------------------------------------------------------
// Registers

int32_t Z80GetPc(const Z80Context* z) { return (z->Status & kZ80Running) ? -1 : static_cast<int32_t>(z->Pc & 0xFFFF); }
void Z80SetPc(Z80Context* z, uint32_t pc) {
  Z80MemoryWrittenOutside();
  if (!(z->Status & kZ80Running)) z->Pc = pc & 0xFFFF;
}
namespace {
void UnpackAf(uint32_t v, uint8_t& a, uint8_t& f, uint8_t& flagsXY) {
  a = static_cast<uint8_t>(v >> 8);
  f = v & 0xD7;
  flagsXY = v & kXY;
}
}  // namespace

int32_t Z80GetAf(const Z80Context* z) {
  if (z->Status & kZ80Running) return -1;
  return static_cast<int32_t>(PackAf(z->A, z->F, z->FlagsXY));
}
void Z80SetAf(Z80Context* z, uint32_t v) {
  Z80MemoryWrittenOutside();
  if (!(z->Status & kZ80Running)) UnpackAf(v, z->A, z->F, z->FlagsXY);
}
int32_t Z80GetAf2(const Z80Context* z) {
  if (z->Status & kZ80Running) return -1;
  return static_cast<int32_t>(PackAf(z->A2, z->F2, z->FlagsXY2));
}
void Z80SetAf2(Z80Context* z, uint32_t v) {
  Z80MemoryWrittenOutside();
  if (!(z->Status & kZ80Running)) UnpackAf(v, z->A2, z->F2, z->FlagsXY2);
}

// ---------------------------------------------------------------------------
// The register block image

static void Put32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
static uint32_t Get32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void Z80SaveRegisterBlock(const Z80Context* z, uint8_t out[kZ80RegisterBlockSize]) {
  std::memset(out, 0, kZ80RegisterBlockSize);
  out[0] = z->A;
  out[1] = z->F;
  out[3] = z->FlagsXY;
  Put32(out + 4, z->BC);
  Put32(out + 8, z->DE);
  Put32(out + 12, z->HL);
  Put32(out + 16, z->IX);
  Put32(out + 20, z->IY);
  Put32(out + 24, z->Pc & 0xFFFF);  // a host pointer in the original layout; ignored on load
  Put32(out + 28, z->SP);
  out[32] = z->A2;
  out[33] = z->F2;
  out[35] = z->FlagsXY2;
  Put32(out + 36, z->BC2);
  Put32(out + 40, z->DE2);
  Put32(out + 44, z->HL2);
  out[48] = z->IFF1;
  out[49] = z->IFF2;
  out[52] = z->R;
  out[56] = z->I;
  out[57] = z->IM;
  out[58] = z->IVect;
  out[59] = z->ILine;
  Put32(out + 60, z->Status);
  Put32(out + 64, 0);  // the fetch base: a host pointer in the original layout
  Put32(out + 76, z->Odometer);
  Put32(out + 80, static_cast<uint32_t>(z->SliceCycles));
  Put32(out + 84, static_cast<uint32_t>(z->SavedCycles));
  Put32(out + 88, static_cast<uint32_t>(z->ParkedCycles));
}

static int32_t SaneCycles(uint32_t v) {
  int32_t s = static_cast<int32_t>(v);
  if (s > 0x10000000 || s < -0x10000000) return 0;
  return s;
}

void Z80LoadRegisterBlock(Z80Context* z, const uint8_t in[kZ80RegisterBlockSize]) {
  Z80MemoryWrittenOutside();
  if (z->InExec) return;
  z->A = in[0];
  z->F = in[1];
  z->FlagsXY = in[3];
  z->BC = static_cast<uint16_t>(Get32(in + 4));
  z->DE = static_cast<uint16_t>(Get32(in + 8));
  z->HL = static_cast<uint16_t>(Get32(in + 12));
  z->IX = static_cast<uint16_t>(Get32(in + 16));
  z->IY = static_cast<uint16_t>(Get32(in + 20));
  z->SP = static_cast<uint16_t>(Get32(in + 28));
  z->A2 = in[32];
  z->F2 = in[33];
  z->FlagsXY2 = in[35];
  z->BC2 = static_cast<uint16_t>(Get32(in + 36));
  z->DE2 = static_cast<uint16_t>(Get32(in + 40));
  z->HL2 = static_cast<uint16_t>(Get32(in + 44));
  z->IFF1 = in[48] & kZ80LineIrq;
  z->IFF2 = in[49] & kZ80LineIrq;
  z->R = in[52];
  z->I = in[56];
  z->IM = in[57] <= 2 ? in[57] : 2;
  z->IVect = in[58];
  z->ILine = in[59] & (kZ80LineNmi | kZ80LineIrq);
  z->Status = Get32(in + 60) & kZ80Halted;  // never loads the running bit
  z->Odometer = Get32(in + 76);
  z->SliceCycles = SaneCycles(Get32(in + 80));
  z->SavedCycles = SaneCycles(Get32(in + 84));
  z->ParkedCycles = SaneCycles(Get32(in + 88));
}

// ---------------------------------------------------------------------------
// Interrupts

void Z80Nmi(Z80Context* z) {
  z->IVect = 0x66;
  z->ILine = kZ80LineNmi;
  if (z->Status & kZ80Running) {
    // Raised from inside the slice: end it after the current instruction,
    // where the slice-end check gives the cycles back and accepts it.
    z->ParkedCycles += z->SavedCycles;
    z->SavedCycles = 0;
  }
}

void Z80Irq(Z80Context* z, uint32_t vector) {
  z->IVect = static_cast<uint8_t>(vector);
  z->ILine = kZ80LineIrq;
  if (z->Status & kZ80Running) {
    z->ParkedCycles += z->SavedCycles;
    z->SavedCycles = 0;
  }
}

void Z80ServiceInterrupts(Z80Context& z) {
  if (!z.ILine) return;
  Z80MemoryWrittenOutside();
  if (z.ILine & kZ80LineNmi) {
    Push(z, z.Pc & 0xFFFF);
    z.ILine &= static_cast<uint8_t>(~kZ80LineNmi);
    z.Status &= ~kZ80Halted;
    z.IFF2 = 0;
    z.Pc = 0x0066;
    return;
  }
  if (!(z.ILine & z.IFF2)) return;
  Push(z, z.Pc & 0xFFFF);
  z.Status &= ~kZ80Halted;
  z.ILine &= static_cast<uint8_t>(~kZ80LineIrq);
  z.IFF1 = z.IFF2 = 0;
  if (z.IM == 0) {
    z.Pc = (z.IVect - 0xC7u) & 0xFF;
    z.SavedCycles -= 13;
  } else if (z.IM == 1) {
    z.Pc = 0x0038;
    z.SavedCycles -= 13;
  } else {
    z.Pc = RdW(z, ((z.I << 8) | z.IVect) & 0xFFFF);
    z.SavedCycles -= 19;
  }
}
