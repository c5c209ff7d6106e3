// The system core's groups of the state block: the Z80's bus bits and bank,
// the Z80 RAM and the work RAM, the cartridge SRAM and its state, the system
// words and the line timing.
#include <algorithm>
#include <cstdint>

#include "core/cpu_install.h"
#include "core/main_bus.h"
#include "core/memory.h"
#include "core/outside_writes.h"
#include "core/state_layout.h"
#include "core/system.h"
#include "core/z80_map.h"
#include "sound/sound.h"

namespace sl = state_layout;

namespace {

// The longest line any CPU is given (far above every real budget); it keeps
// the frame's cycle targets inside 32 bits.
constexpr int32_t kMaxCyclesPerLine = 4096;

int32_t Le32At(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
}

}  // namespace

const char* LineTimingProblem(int32_t cyclesPerLine68k, int32_t cyclesPerLineZ80) {
  // NTSC and PAL lines: 488 and 487 cycles of the 68000, 228 and 227 of the Z80.
  if (cyclesPerLine68k != 488 && cyclesPerLine68k != 487)
    return "the state's 68000 line length is not one of this machine (487 or 488 cycles)";
  if (cyclesPerLineZ80 != 228 && cyclesPerLineZ80 != 227)
    return "the state's Z80 line length is not one of this machine (227 or 228 cycles)";
  return nullptr;
}

const char* SystemStateProblem(const uint8_t* image, size_t size) {
  if (image == nullptr || size < sl::kLineTiming + 12) return nullptr;
  const uint8_t* t = image + sl::kLineTiming;
  if (const char* why = LineTimingProblem(Le32At(t), Le32At(t + 8))) return why;
  // The VDP's status words: status, pending interrupts, line, lines per frame.
  const int32_t lines = Le32At(image + sl::kVdpStatus + 12);
  if (lines != 262 && lines != 312)
    return "the state's lines per frame are not those of this machine (262 or 312 lines)";
  return nullptr;
}

void SystemStateFields(StateIo& io) {
  const bool saving = io.Saving();

  // The Z80's bus bits as older readers find them (the system words win).
  io.Seek(sl::kZ80Bus);
  io.Out<1>(uint8_t{(SystemFlags.Z80State & 4) ? uint8_t{0} : uint8_t{1}});
  io.Out<1>(uint8_t{(SystemFlags.Z80State & 2) ? uint8_t{0} : uint8_t{1}});
  io.Skip(2);
  uint32_t bank = Z80BankBase;
  io.Masked(bank, 0xFF8000u);

  io.Seek(sl::kZ80Ram);
  io.Bytes(Z80Ram, kZ80RamSize);
  MachineWrittenOutside(MachineMemory::kZ80);
  io.Seek(sl::kMain68kRam);
  io.SwappedWords(Main68kRam, kMain68kRamSize);

  // The SRAM bounds decide whether the block carries the SRAM at all.
  SramStateRecord sram = SramState;
  io.Seek(sl::kSramState);
  io.Masked(sram.SramStart, 0xFFFFFE);
  io.Masked(sram.SramEnd, 0xFFFFFF);
  io.Flag(sram.SramEnabled);
  io.Flag(sram.SramWritable);
  io.Flag(sram.SramTiny);
  io.Seek(sl::kSram);
  if (sram.SramStart != sram.SramEnd) {
    io.Bytes(Sram, kSramSize);
  } else {
    io.Skip(kSramSize);
  }

  // System words.
  SystemFlagsRecord flags = SystemFlags;
  uint32_t prgBank = PrgRamBank;
  MainBusLatchRecord latches = MainBusLatches;
  uint32_t busLatches = uint32_t{latches.BusRequestLatch} | uint32_t{latches.BusReadToggle} << 8;
  uint32_t banks[2] = {};
  for (int w = 0; w < 8; ++w) banks[w / 4] |= uint32_t{latches.GenesisBankRegisters[w]} << (8 * (w % 4));
  io.Seek(sl::kSystemWords);
  io.Masked(prgBank, 0x60000u);  // the program-RAM window's byte offset: 0, 128, 256 or 384 KB
  io.Masked(flags.SubCpuRunState, 3);
  io.Masked(flags.Z80State, 7);
  io.Masked(busLatches, 0xFF01u);
  io.Masked(banks[0], 0x1F1F1F00u);  // window 0 has no register
  io.Masked(banks[1], 0x1F1F1F1Fu);
  io.Flag(flags.Overseas);
  io.Flag(flags.Pal);

  LineTimingRecord timing = LineTiming;
  io.Seek(sl::kLineTiming);
  io.Clamped(timing.CyclesPerLine68k, 0, kMaxCyclesPerLine);
  io.Clamped(timing.CyclesPerLineSub68k, 0, kMaxCyclesPerLine);
  io.Clamped(timing.CyclesPerLineZ80, 0, kMaxCyclesPerLine);
  io.Clamped(timing.Target68k, 0, kMaxCyclesPerLine * 320);
  io.Clamped(timing.TargetSub68k, 0, kMaxCyclesPerLine * 320);
  io.Clamped(timing.TargetZ80, 0, kMaxCyclesPerLine * 320);
  io.Field(timing.BusRequestCycle);
  io.Skip(4);

  if (saving || !io.Ok()) return;
  Z80BankBase = bank;
  SramState = sram;
  PrgRamBank = prgBank;
  const int oldPal = SystemFlags.Pal;
  SystemFlags.SubCpuRunState = flags.SubCpuRunState;
  SystemFlags.Z80State = flags.Z80State;
  SystemFlags.Overseas = flags.Overseas;
  SystemFlags.Pal = flags.Pal;
  latches.BusRequestLatch = busLatches & 1;
  latches.BusReadToggle = (busLatches >> 8) & 0xFF;
  for (int w = 0; w < 8; ++w) latches.GenesisBankRegisters[w] = (banks[w / 4] >> (8 * (w % 4))) & 0xFF;
  MainBusLatches = latches;
  RestoreGenesisBankWindows();
  LineTiming = timing;
  if (SystemFlags.Pal != oldPal) SoundBuildLineTable(SystemFlags.Pal == 1);  // samples per line follow the region
}
