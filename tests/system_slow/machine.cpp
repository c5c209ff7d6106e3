#include "machine.h"

#include <cstdlib>

#include "core/controller.h"
#include "core/cpu_install.h"
#include "core/main_bus.h"
#include "core/memory.h"
#include "core/rom.h"
#include "core/start.h"
#include "core/system.h"

#include "core/z80_map.h"
#include "cpu/m68k/decoder.h"
#include "cpu/m68k/m68k.h"
#include "cpu/z80/z80.h"
#include "debug/hooks.h"
#include "sound/sound.h"
#include "support/data.h"
#include "support/shell/same_start.h"
#include "tests/core/temp_dir.h"
#include "video/vdp/vdp.h"

namespace {

uint64_t g_m68kInstructions;
uint64_t g_z80Instructions;
uint64_t g_z80SoundWrites;
std::map<int, int> g_illegalExceptions;  // vector number -> exceptions taken
Z80WriteHandler g_ymWrite;
Z80WriteHandler g_psgWrite;

void CountingYmWrite(uint32_t address, uint32_t data) {
  ++g_z80SoundWrites;
  g_ymWrite(address, data);
}
void CountingPsgWrite(uint32_t address, uint32_t data) {
  if ((address & 0xFF) == 0x11) ++g_z80SoundWrites;
  g_psgWrite(address, data);
}

}  // namespace

namespace {

// The vector an opcode takes when it runs: illegal instruction (4), line A
// (10), line F (11), or 0 for an instruction the 68000 carries out. TRAP,
// CHK and the rest take their exceptions as instructions and count as 0.
int IllegalVector(uint32_t opcode) {
  switch (m68k::gDecodeMap<m68k::MainTraits>.family[opcode & 0xFFFF]) {
    case m68k::kFamilyNotBuilt:
    case m68k::kFamilyIllegal:
      return 4;
    case m68k::kFamilyLineA:
      return 10;
    case m68k::kFamilyLineF:
      return 11;
    default:
      return 0;
  }
}

// The run's listeners: instruction counts and the illegal-instruction
// exceptions the 68000 takes, seen on the instruction about to run.
void CountMain(CpuHookEvent event, CpuHookRecord& record) {
  if (event != CpuHookEvent::kExec) return;
  ++g_m68kInstructions;
  if (int vector = IllegalVector(Main68kPeekWord(record.Pc))) ++g_illegalExceptions[vector];
}
void CountZ80(CpuHookEvent event, uint32_t, uint32_t) {
  if (event == CpuHookEvent::kExec) ++g_z80Instructions;
}

}  // namespace

namespace kivo_test {

std::vector<std::filesystem::path> GameFiles() { return DataFiles("roms", {".bin", ".md", ".smd", ".gen"}); }

void InitMachineOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  SetMain68kHookListener(HookConsumer::kTrace, CountMain);
  SetZ80HookListener(HookConsumer::kDebugger, CountZ80);
  InitCoreAtProgramStart();
  StartIdleBios();
  // The games' save RAM and backup RAM files go to a folder of the run's own.
  UseSaveFolders(MakeProcessTempDir("kivo_games_"));
}

GameRun RunGame(const std::filesystem::path& rom, int frames, const std::function<void()>& afterStart) {
  InitMachineOnce();
  GameRun run;
  // Every start finds the same files: none.
  CloseAndForgetSaves();
  if (LoadAndStartRom(rom.string()) != 1) {
    run.error = RomLoadError.empty() ? "no system started" : RomLoadError;
    return run;
  }
  run.started = true;
  g_m68kInstructions = g_z80Instructions = g_z80SoundWrites = 0;
  g_illegalExceptions.clear();
  // Count the Z80's writes to the YM2612 (0x4000-0x5FFF) and the PSG (0x7F11).
  g_ymWrite = MainZ80.WriteBytePages[0x40];
  g_psgWrite = MainZ80.WriteBytePages[0x7F];
  for (int p = 0x40; p < 0x60; ++p) MainZ80.WriteBytePages[p] = CountingYmWrite;
  MainZ80.WriteBytePages[0x7F] = CountingPsgWrite;
  if (afterStart) afterStart();

  for (int f = 0; f < frames; ++f) {
    ControllerPortBlock.LagFlag = 1;
    FrameRender();
    M68kContext context;
    M68kGetState(&context);
    if (context.RunState & 2) ++run.fetchFaultFrames;
    // The V interrupt is made pending on the first V-blank line; the 68000's
    // acknowledge clears it, so an enabled one still pending was not taken.
    if ((Vdp.Set2 & 0x20) && !(Vdp.Int_Pending & 0x08)) ++run.vblankInterrupts;
    if (f >= frames - 30) {
      for (int i = 0; i < SamplesPerFrame && i < kMixBufferSamples; ++i)
        run.soundEnergy += std::abs(MixBufferLeft[i]) + std::abs(MixBufferRight[i]);
    }
  }
  MainZ80.WriteBytePages[0x7F] = g_psgWrite;
  for (int p = 0x40; p < 0x60; ++p) MainZ80.WriteBytePages[p] = g_ymWrite;
  run.frames = frames;
  run.endPc = M68kReadPc() & 0xFFFFFF;
  run.m68kInstructions = g_m68kInstructions;
  run.z80Instructions = g_z80Instructions;
  run.z80SoundWrites = g_z80SoundWrites;
  run.illegalExceptions = g_illegalExceptions;
  const uint8_t* vram = reinterpret_cast<const uint8_t*>(Vram);
  for (size_t i = 0; i < sizeof Vram; ++i) run.vramNonZeroBytes += vram[i] != 0;
  return run;
}

}  // namespace kivo_test
