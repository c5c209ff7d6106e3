#include "machine.h"

#include <cstdlib>

#include "core/controller.h"
#include "core/cpu_install.h"
#include "core/memory.h"
#include "core/rom.h"
#include "core/start.h"
#include "core/system.h"

#include "core/z80_map.h"
#include "cpu/m68k/m68k.h"
#include "cpu/z80/z80.h"
#include "debug/hooks.h"
#include "sound/sound.h"
#include "support/data.h"
#include "video/vdp/vdp.h"

namespace {

uint64_t g_m68kInstructions;
uint64_t g_z80Instructions;
uint64_t g_z80SoundWrites;
int g_illegalEntries;
uint32_t g_trapHandlers[3];  // illegal, line A, line F handler addresses
Z80WriteHandler g_ymWrite;
Z80WriteHandler g_psgWrite;

uint32_t RomLong(uint32_t a) {
  auto w = [](uint32_t x) { return static_cast<uint32_t>(RomBuffer[x ^ 1] << 8 | RomBuffer[x]); };
  return w(a) << 16 | w(a + 2);
}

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

// The run's listeners: instruction counts and entries into the trap handlers.
void CountMain(CpuHookEvent event, CpuHookRecord& record) {
  if (event != CpuHookEvent::kExec) return;
  ++g_m68kInstructions;
  for (uint32_t h : g_trapHandlers)
    if (record.Pc == h) ++g_illegalEntries;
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
}

GameRun RunGame(const std::filesystem::path& rom, int frames, const std::function<void()>& afterStart) {
  InitMachineOnce();
  GameRun run;
  if (LoadAndStartRom(rom.string()) != 1) {
    run.error = RomLoadError.empty() ? "no system started" : RomLoadError;
    return run;
  }
  run.started = true;
  for (int i = 0; i < 3; ++i) g_trapHandlers[i] = RomLong(i == 0 ? 0x10 : i == 1 ? 0x28 : 0x2C) & 0xFFFFFF;
  g_m68kInstructions = g_z80Instructions = g_z80SoundWrites = 0;
  g_illegalEntries = 0;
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
  run.illegalEntries = g_illegalEntries;
  const uint8_t* vram = reinterpret_cast<const uint8_t*>(Vram);
  for (size_t i = 0; i < sizeof Vram; ++i) run.vramNonZeroBytes += vram[i] != 0;
  return run;
}

}  // namespace kivo_test
