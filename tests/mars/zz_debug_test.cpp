/*
 * Boots a 32X cartridge image on the test boot ROMs, renders six frames and prints the sound, CPU,
 * video and PWM state around them. Past a successful start it asserts nothing, so its result is
 * the text on standard output.
 */
#include <cstdio>
#include "sound/sound.h"
#include "video/vdp/vdp_32x.h"
#include "cpu/m68k/m68k.h"
#include "mars_fixture.h"
TEST(Debug, Trace) {
  mars_test::UseTestBootRoms();
  ColorDepth32 = 1;
  ASSERT_TRUE(mars_test::Start(mars_test::Image("cart.32x"))) << RomLoadError;
  for (int f = 0; f < 6; ++f) {
    // Read before FrameRender, so this line shows the mix buffer the frame starts with, while the
    // values printed below are those it leaves behind.
    std::printf("mix %d %d %d spf=%d\n", MixBufferLeft[0], MixBufferLeft[100], MixBufferLeft[400], SamplesPerFrame);
    FrameRender();
    std::printf("f%d 68kpc=%06x aden=%d res=%d fm=%x m.pc=%08x st=%x s.pc=%08x st=%x comm=", f, M68kReadPc(),
                MarsRegisters.Aden, MarsRegisters.Res, MarsRegisters.Fm, MasterSh2.Pc, MasterSh2.Status,
                SlaveSh2.Pc, SlaveSh2.Status);
    for (int i = 0; i < 16; ++i) std::printf("%02x", MarsRegisters.Comm[i]);
    std::printf(" vdp mode=%x fbl=%x fbh=%x pend=%x", Vdp32xRegisters.Mode, Vdp32xRegisters.FbControlLow, Vdp32xRegisters.FbControlHigh, Vdp32xRegisters.PendingFs);
    std::printf(" layer flag=%x px=%x fb0=%x,%x fb1=%x,%x pal1=%x fbuf=%x", MarsLayerBuffer[7], MarsLayerBuffer[8], MarsFrameBuffers[0][0], MarsFrameBuffers[0][0x100], MarsFrameBuffers[1][0], MarsFrameBuffers[1][0x100], MarsPalette.Raw[1], FrameBuffer32[8]);
    std::printf(" pwm ctl=%x cyc=%x per=%u next=%u tgt=%u lr=%u lw=%u out=%u", PwmState.Control, PwmState.CycleReg, PwmState.Period, PwmState.NextEvent, PwmState.CycleTarget, PwmState.LeftRead, PwmState.LeftWrite, PwmState.LeftOut);
    std::printf("\n");
  }
}
