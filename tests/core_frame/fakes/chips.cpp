// Recording fakes of the VDP, the sound chips and the debug hooks.
#include <algorithm>
#include <cstring>

#include "core/system.h"
#include "cpu/hooks.h"
#include "fakes/trace.h"
#include "host/sound_output.h"
#include "sound/sound.h"
#include "video/vdp/vdp.h"

using fake::Hex;
using fake::Log;

VdpState Vdp;
uint16_t VdpLineBuffer[kLineBufferWidth * kLineBufferLines];
uint16_t FrameBuffer16[kLineBufferWidth * kLineBufferLines];
uint32_t FrameBuffer32[kLineBufferWidth * kLineBufferLines];
uint64_t VdpFrameBufferOutsideWrites = 0;
uint8_t ColorDepth32 = 1;
uint8_t Vram[kVramSize];
VdpColorScrollBlock CramVsram;
void VdpVramWrittenOutside(uint32_t, uint32_t) {}
void VdpStateWrittenOutside() {}

void VdpPowerOn() {}
void VdpReset() {
  Log("vdp reset");
  Vdp.Status = 0x200;
}
// Returns the 68000 cycles that this line's DMA costs, and takes the bytes moved off Vdp.DMA_Left.
// While more than a share is left, the whole line is charged. With 4500 bytes, a share of 1000 and
// 488 cycles a line, four calls return 488 and the fifth, with 500 bytes left, returns 243.
uint32_t VdpChargeDma() {
  // The fake DMA moves DmaShare bytes a line.
  uint32_t share = fake::DmaShare;
  uint32_t cycles;
  if (Vdp.DMA_Left > share) {
    Vdp.DMA_Left -= share;
    cycles = static_cast<uint32_t>(LineTiming.CyclesPerLine68k);
  } else {
    // The ratio is 16.16 fixed point and both steps round down, so exactly one full share at 488
    // cycles gives 31981 * 1000 >> 16 = 487, not 488. The product fits 32 bits because DMA_Left is
    // at most the share here. The share must not be zero, and DMA_Left has to be read before it is
    // cleared.
    cycles = ((static_cast<uint32_t>(LineTiming.CyclesPerLine68k) * 65536 / share) * Vdp.DMA_Left) >> 16;
    Vdp.DMA_Left = 0;
  }
  Log("vdp dma " + std::to_string(cycles));
  return cycles;
}
// Nothing in these fakes clears Int_Pending, so the bits add up over a frame: H interrupts log 4,
// and the V interrupt after them logs C.
void VdpUpdateIrq() { Log("vdp irq " + Hex(Vdp.Int_Pending)); }
uint32_t VdpAckInterrupt() { return 0; }
void VdpRenderLine() { Log("vdp render " + std::to_string(Vdp.Line_Num)); }
void VdpRenderLineUnseen(bool) { Log("vdp unseen " + std::to_string(Vdp.Line_Num)); }
void VdpComposeFrame16() { Log("vdp compose16"); }
// The frame's lines go straight into the frame buffer; the fakes record them
// as a line render and, at the end, a composition in that depth.
void VdpRenderFrameLine(bool) { VdpRenderLine(); }
void VdpFinishFrame(bool depth32) {
  if (depth32)
    VdpComposeFrame32();
  else
    VdpComposeFrame16();
}
void VdpComposeFrame32() { Log("vdp compose32"); }
uint32_t VdpReadStatus() {
  Log("vdp status");
  return fake::StatusRead;
}
uint32_t VdpReadHVCounter() {
  Log("vdp hv");
  return fake::HvCounter;
}
uint32_t VdpReadHCounter() {
  Log("vdp h");
  return fake::HCounter;
}
// The first argument is ignored: the counter knob answers alike for every position. A null steady
// is accepted.
uint32_t VdpVCounterAt(uint32_t, uint32_t* steady) {
  if (steady) *steady = 1;
  return fake::HvCounter;
}
uint32_t VdpHCounterAt(uint32_t, uint32_t* steady) {
  if (steady) *steady = 1;
  return fake::HCounter;
}
uint32_t VdpReadData() {
  Log("vdp data read");
  return 0xD00D;
}
void VdpWriteDataByte(uint32_t d) { Log("vdp data byte " + Hex(d)); }
void VdpWriteDataWord(uint32_t d) { Log("vdp data word " + Hex(d)); }
void VdpWriteControl(uint32_t d) { Log("vdp control " + Hex(d)); }

int32_t MixBufferLeft[kMixBufferSamples];
int32_t MixBufferRight[kMixBufferSamples];
int32_t MixBufferScratch[kMixBufferSamples];
LineSamples LineSampleTable[kMaxLinesPerFrame];
int32_t SamplesPerFrame = 735;
int32_t Ym2612Pending;
int32_t PsgPending;
MixPositions Ym2612WritePos;
MixPositions PsgWritePos;
bool WavDumping;
bool GymDumping;
bool Ym2612Enabled = true;
bool PsgEnabled = true;
bool SoundStereo = true;
int SoundEnabled;
SoundOutputState SoundOutput;

// When muted, left and right share the one scratch buffer, so the sound chips are still driven but
// the real mix stays untouched.
int32_t* SoundLeftBuffer() { return SystemFlags.SoundMuted ? MixBufferScratch : MixBufferLeft; }
int32_t* SoundRightBuffer() { return SystemFlags.SoundMuted ? MixBufferScratch : MixBufferRight; }
void Ym2612MixDacAndTimers(MixPositions p, int32_t count) {
  const char* which = p.Left >= MixBufferScratch && p.Left < MixBufferScratch + kMixBufferSamples
                          ? "scratch"
                          : "mix";
  const int32_t* base = p.Left >= MixBufferScratch && p.Left < MixBufferScratch + kMixBufferSamples
                            ? MixBufferScratch
                            : MixBufferLeft;
  Log(std::string("ym dac ") + which + " " + std::to_string(p.Left - base) + " " +
      std::to_string(count));
}
void Ym2612Update(MixPositions, int32_t count) { Log("ym update " + std::to_string(count)); }
void PsgCatchUp() {
  Log("psg catchup " + std::to_string(PsgPending));
  PsgPending = 0;
}
int Ym2612Init(int32_t clock) {
  Log("ym init " + std::to_string(clock));
  return 0;
}
void Ym2612Reset() { Log("ym reset"); }
uint32_t Ym2612ReadStatus(uint32_t port) {
  Log("ym status " + std::to_string(port));
  return 0x80 | port;
}
uint32_t Ym2612Write(uint32_t port, uint32_t data) {
  Log("ym write " + std::to_string(port) + " " + Hex(data));
  return 0;
}
int PsgInit(int32_t clock) {
  Log("psg init " + std::to_string(clock));
  return 0;
}
void PsgWrite(uint32_t data) { Log("psg write " + Hex(data)); }
// The minimum keeps the three samples of a high line number inside the mix buffer. The PAL flag
// changes SamplesPerFrame but not the table.
void SoundBuildLineTable(bool pal) {
  // Every line gets 3 samples and starts at 3 x line: easy to predict.
  for (int l = 0; l < kMaxLinesPerFrame; ++l)
    LineSampleTable[l] = {std::min(3 * l, kMixBufferSamples - 3), 3};
  SamplesPerFrame = pal ? 882 : 735;
}
void SoundFrameBegin() {
  // The frame's start positions are kept here because SoundFrameEnd renders the YM2612 from them
  // in one go, over all samples that SoundLineBegin has counted.
  Ym2612WritePos = {SoundLeftBuffer(), SoundRightBuffer()};
  PsgWritePos = {SoundLeftBuffer(), SoundRightBuffer()};
  PsgPending = 0;
  Ym2612Pending = 0;
}
// The line and frame-end steps as the sound subsystem does them, over the
// recording fakes of the chips.
void SoundLineBegin(int32_t line) {
  if (line < 0 || line >= kMaxLinesPerFrame) return;
  const LineSamples& ls = LineSampleTable[line];
  // First is clamped before Count, so the upper bound for Count cannot be negative and first +
  // count stays within the buffer.
  int32_t first = std::clamp(ls.First, 0, kMixBufferSamples);
  int32_t count = std::clamp(ls.Count, 0, kMixBufferSamples - first);
  Ym2612MixDacAndTimers({SoundLeftBuffer() + first, SoundRightBuffer() + first}, count);
  Ym2612Pending += count;
  PsgPending += count;
}
// The PSG is caught up before the YM2612, an order that the expected trace fixes. With the YM2612
// off its pending count is left standing, and SoundFrameBegin clears it for the next frame.
void SoundFrameEnd() {
  PsgCatchUp();
  if (Ym2612Pending != 0 && Ym2612Enabled) {
    Ym2612Update(Ym2612WritePos, Ym2612Pending);
    Ym2612Pending = 0;
  }
}
void WavDumpFrame() { Log("wav frame"); }
void GymLogFrameEnd() { Log("gym frame"); }
int WavStopDump() {
  Log("wav stop");
  WavDumping = false;
  return 1;
}
int GymStopDump() {
  Log("gym stop");
  GymDumping = false;
  return 1;
}
int SoundInit() { return 1; }
void SoundEnd() {}
int SoundPlay() { return 1; }
int SoundClearBuffer() { return 1; }
int SoundWriteFrame(int16_t*) {
  Log("sound write frame");
  return 1;
}

namespace {
// The patch writer's byte-write event, as the tools would see it.
void LogHookEvent(CpuHookEvent event) {
  const CpuHookRecord& r = Main68kHooks.Record;
  if (event == CpuHookEvent::kWriteByte)
    Log("hook write byte " + Hex(r.AccessAddress) + " pc " + Hex(r.Pc) + " value " + Hex(r.Value));
}
// The comma expression installs the hook during static initialisation, before a test runs; the
// constant itself exists just to trigger that.
const bool gListening = (Main68kHooks = {true, {}, LogHookEvent}, true);
}  // namespace
