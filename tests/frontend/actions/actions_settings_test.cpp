// Sound, video and speed settings against a running homebrew game: command
// in, settings and messages out; the sound restart keeps the chips'
// registers; the layer switches change the composed picture.
#include <set>

#include "tests/frontend/actions/actions_fixture.h"

namespace {

using ActionsSettingsTest = ActionsTest;

// One step of the settings table: before prepares, Run dispatches id and returns the message,
// check looks at the settings. Both functions may be null. As the rows share one game and run in
// order, many come in pairs where the second undoes the first or starts from its result.
struct SettingRow {
  const char* what;
  int id;
  std::function<void()> before;
  std::string message;  // shown last ("" none)
  std::function<void()> check;
};

// Walks the settings commands in one long sequence. Most are switches, so a row's result depends
// on the value the previous rows left; where that is not certain, before sets it. A new row has to
// leave the settings as the next one expects them.
TEST_F(ActionsSettingsTest, CommandTable) {
  REQUIRE_GAME(*this);
  const SettingRow rows[] = {
      // Sound output and chips.
      {"sound off", ID_SOUND_ENABLE, nullptr, "Sound Disabled",
       [&] {
         EXPECT_EQ(SoundEnabled, 0);
         EXPECT_FALSE(SoundOutput.Initialised);
         // Switching the output off also clears the chip switches, apart from the PCM one checked
         // below.
         EXPECT_FALSE(Ym2612Enabled || PsgEnabled || DacEnabled);
         EXPECT_EQ(PwmEnabled | CddaEnabled, 0);
         EXPECT_EQ(PcmEnabled, 1);  // "PCM State" keeps its value
       }},
      {"sound on enables the Z80", ID_SOUND_ENABLE,
       [] {
         // Bit 0 of the Z80 state and the PCM switch are cleared, so that switching the sound on
         // has to set both; the switch-off row left PCM at 1.
         SystemFlags.Z80State &= ~1;
         PcmEnabled = 0;
       },
       "Sound Enabled",
       [&] {
         EXPECT_EQ(SoundEnabled, 1);
         EXPECT_TRUE(SoundOutput.Initialised && SoundOutput.Playing);
         EXPECT_EQ(SystemFlags.Z80State & 1, 1);
         EXPECT_TRUE(Ym2612Enabled && PsgEnabled && DacEnabled);
         // The AND is 1 only when all three switches have bit 0 set.
         EXPECT_EQ(PcmEnabled & PwmEnabled & CddaEnabled, 1);
       }},
      {"rate 11025", ID_RATE_11025, nullptr, "Sound rate set to 11025",
       [&] {
         EXPECT_EQ(SoundRate, 11025);
         EXPECT_EQ(ring.Rate, 11025);
         // 11025 / 50 is 220.5 and 11025 / 60 is 183.75. The expected values are 220 and 184, so
         // the first goes down and the second up; plain truncation would give 183.
         EXPECT_EQ(SamplesPerFrame, SystemFlags.Pal ? 220 : 184);  // the game's region sets the frame rate
       }},
      {"rate 22050", ID_RATE_22050, nullptr, "Sound rate set to 22050",
       [&] { EXPECT_EQ(ring.Rate, 22050); }},
      {"mono", ID_STEREO, nullptr, "Mono sound",
       [&] {
         EXPECT_FALSE(SoundStereo);
         // The ring is opened again with the new channel count, so the setting alone is not
         // enough.
         EXPECT_EQ(ring.Channels, 1);
       }},
      {"stereo", ID_STEREO, nullptr, "Stereo sound",
       [&] {
         EXPECT_TRUE(SoundStereo);
         EXPECT_EQ(ring.Channels, 2);
       }},
      {"soften filter on at 22050", ID_SOFTEN_FILTER, nullptr,
       "Low pass filter on and rate changed to 44100",
       [&] {
         EXPECT_EQ(SoundSoftenFilter, 1);
         // The row before left the rate at 22050. Switching the filter on raises it to 44100 and
         // says so; two rows on, at 44100 already, the message is the short one. Switching the
         // filter off does not show a rate change.
         EXPECT_EQ(SoundRate, 44100);
         EXPECT_EQ(ring.Rate, 44100);
       }},
      {"soften filter off", ID_SOFTEN_FILTER, nullptr, "Low pass filter off",
       [] { EXPECT_EQ(SoundSoftenFilter, 0); }},
      {"soften filter on at 44100", ID_SOFTEN_FILTER, nullptr, "Low pass filter on", nullptr},
      {"hog CPU", ID_HOG_CPU, [] { AllowIdle = 5; }, "Maximum CPU usage",
       [] { EXPECT_EQ(AllowIdle, 0); }},
      {"balanced CPU", ID_HOG_CPU, nullptr, "Balanced CPU usage", [] { EXPECT_EQ(AllowIdle, 5); }},
      {"Z80 off", ID_SOUND_Z80, nullptr, "Z80 Disabled", [] { EXPECT_EQ(SystemFlags.Z80State & 1, 0); }},
      {"Z80 on", ID_SOUND_Z80, nullptr, "Z80 Enabled", [] { EXPECT_EQ(SystemFlags.Z80State & 1, 1); }},
      {"YM2612 off", ID_SOUND_Z80 + 1, nullptr, "YM2612 Disabled",
       [] { EXPECT_FALSE(Ym2612Enabled); }},
      {"YM2612 on", ID_SOUND_Z80 + 1, nullptr, "YM2612 Enabled",
       [] { EXPECT_TRUE(Ym2612Enabled); }},
      {"PSG off", ID_SOUND_Z80 + 2, nullptr, "PSG Disabled", [] { EXPECT_FALSE(PsgEnabled); }},
      {"DAC off", ID_SOUND_Z80 + 3, nullptr, "DAC Disabled", [] { EXPECT_FALSE(DacEnabled); }},
      {"PCM off", ID_SOUND_Z80 + 4, nullptr, "PCM Sound Disabled",
       [] { EXPECT_EQ(PcmEnabled, 0); }},
      {"PWM off", ID_SOUND_Z80 + 5, nullptr, "PWM Sound Disabled",
       [] { EXPECT_EQ(PwmEnabled, 0); }},
      {"CDDA off", ID_SOUND_CDDA, nullptr, "CD Audio Sound Disabled",
       [] { EXPECT_EQ(CddaEnabled, 0); }},
      {"CDDA on", ID_SOUND_CDDA, nullptr, "CD Audio Enabled", [] { EXPECT_EQ(CddaEnabled, 1); }},
      {"DAC quality", ID_DAC_HIGH_QUALITY, nullptr, "High Quality DAC sound",
       [] { EXPECT_TRUE(DacImprovement); }},
      {"PSG quality", ID_IMPROVED_PSG, nullptr, "High Quality PSG sound",
       [] { EXPECT_TRUE(PsgImprovement); }},
      {"PSG quality off", ID_IMPROVED_PSG, nullptr, "Normal PSG sound",
       [] { EXPECT_FALSE(PsgImprovement); }},
      {"YM2612 quality", ID_YM2612_HIGH_QUALITY, nullptr, "High Quality YM2612 emulation",
       [] { EXPECT_TRUE(Ym2612Improvement); }},
      {"YM2612 quality off", ID_YM2612_HIGH_QUALITY, nullptr, "Normal YM2612 emulation", nullptr},
      // Video.
      {"vsync on (windowed)", ID_VSYNC,
       [] {
         // Both switches start at 0 to show which one the command picks: in a window it is the
         // windowed one, and the full-screen one stays untouched. The full-screen case has its own
         // test below.
         WindowsVSync = 0;
         FullScreenVSync = 0;
       },
       "Vertical Sync Enabled",
       [] {
         EXPECT_EQ(WindowsVSync, 1);
         EXPECT_EQ(FullScreenVSync, 0);
       }},
      {"vsync off", ID_VSYNC, nullptr, "Vertical Sync Disabled",
       [] { EXPECT_EQ(WindowsVSync, 0); }},
      {"stretch", ID_STRETCH, nullptr, "Stretched mode",
       [] {
         EXPECT_EQ(Stretch, 1);
         // The presentation mode follows the stretch setting, it is not left for a later restart.
         EXPECT_EQ(PresentModeWord, 1u);
       }},
      {"correct ratio", ID_STRETCH, nullptr, "Correct ratio mode", [] { EXPECT_EQ(Stretch, 0); }},
      {"software blit only in full screen", ID_FORCE_SOFTWARE_BLIT, nullptr, "",
       [&] {
         EXPECT_EQ(SoftwareBlit, 0);
         // A refused command returns 0, shows nothing and keeps the setting.
         EXPECT_EQ(lastResult, 0);
       }},
      {"fast blur", ID_MOTION_BLUR, [] { FastBlurEnabled = 0; }, "Fast Blur Enabled",
       [] { EXPECT_EQ(FastBlurEnabled, 1); }},
      {"fast blur off", ID_MOTION_BLUR, nullptr, "Fast Blur Disabled",
       [] { EXPECT_EQ(FastBlurEnabled, 0); }},
      {"sprite limit off", ID_SPRITE_LIMIT, nullptr, "Sprite Limit Disabled",
       [] { EXPECT_EQ(VdpRenderOptions.SpriteLimit, 0); }},
      {"sprite limit on", ID_SPRITE_LIMIT, nullptr, "Sprite Limit Enabled",
       [] { EXPECT_EQ(VdpRenderOptions.SpriteLimit, 1); }},
      {"pink background", ID_PINK_BACKGROUND, nullptr, "Pink background enabled",
       [] { EXPECT_EQ(PinkBackground, 1); }},
      {"pink background off", ID_PINK_BACKGROUND, nullptr, "Pink background disabled",
       [] { EXPECT_EQ(PinkBackground, 0); }},
      {"lock palette", ID_LOCK_PALETTE,
       [] {
         // Different values in the live and the locked palette, so that an equal value afterwards
         // proves that locking copied the live colours.
         CramVsram.Cram[5] = 0x0ABC;
         LockedCram[5] = 0;
       },
       "Palette locked",
       [] {
         EXPECT_EQ(VdpRenderOptions.LockPalette, 1);
         EXPECT_EQ(LockedCram[5], 0x0ABC);
       }},
      {"unlock palette", ID_LOCK_PALETTE, nullptr, "Palette unlocked",
       [] { EXPECT_EQ(VdpRenderOptions.LockPalette, 0); }},
      {"scroll A off", ID_ENABLE_LAYER_FIRST, nullptr, "Plane Scroll A disabled",
       [] { EXPECT_EQ(VdpRenderOptions.ScrollA, 0); }},
      {"scroll A on", ID_ENABLE_LAYER_FIRST, nullptr, "Plane Scroll A enabled",
       [] { EXPECT_EQ(VdpRenderOptions.ScrollA, 1); }},
      {"scroll B off", ID_ENABLE_LAYER_FIRST + 1, nullptr, "Plane Scroll B disabled",
       [] { EXPECT_EQ(VdpRenderOptions.ScrollB, 0); }},
      {"sprites off", ID_ENABLE_LAYER_FIRST + 2, nullptr, "Plane Sprites disabled",
       [] { EXPECT_EQ(VdpRenderOptions.Sprites, 0); }},
      {"32X off", ID_ENABLE_LAYER_LAST, nullptr, "Plane 32X disabled",
       [] { EXPECT_EQ(VdpRenderOptions.Plane32x, 0); }},
      {"swap scroll A", ID_SWAP_LAYER_FIRST, nullptr, "Layer Swapping enabled",
       [] { EXPECT_EQ(VdpRenderOptions.SwapScrollA, 1); }},
      {"swap 32X", ID_SWAP_LAYER_LAST, nullptr, "Layer Swapping enabled",
       [] { EXPECT_EQ(VdpRenderOptions.Swap32x, 1); }},
      {"swap scroll A back", ID_SWAP_LAYER_FIRST, nullptr, "Layer Swapping disabled",
       [] { EXPECT_EQ(VdpRenderOptions.SwapScrollA, 0); }},
      {"scroll A low", ID_PRIORITY_LAYER_FIRST, nullptr, "Scroll A Low disabled",
       [] { EXPECT_EQ(VdpRenderOptions.ScrollALow, 0); }},
      {"scroll B high", ID_PRIORITY_LAYER_FIRST + 3, nullptr, "Scroll B High disabled",
       [] { EXPECT_EQ(VdpRenderOptions.ScrollBHigh, 0); }},
      {"sprites low", ID_PRIORITY_LAYER_FIRST + 4, nullptr, "Sprites Low disabled",
       [] {
         EXPECT_EQ(VdpRenderOptions.SpritesLow, 0);
         EXPECT_EQ(VdpRenderOptions.SpritesHigh, 1);  // a switch of its own
       }},
      {"sprites high", ID_PRIORITY_LAYER_FIRST + 5, nullptr, "Sprites High disabled",
       [] { EXPECT_EQ(VdpRenderOptions.SpritesHigh, 0); }},
      {"32X plane high", ID_PRIORITY_LAYER_LAST, nullptr, "32X Plane High disabled",
       [] { EXPECT_EQ(VdpRenderOptions.Plane32xHigh, 0); }},
      {"sprite boxing", ID_SPRITE_BOXING, nullptr, "Sprites Boxing enabled",
       [] { EXPECT_EQ(VdpRenderOptions.SpritesBoxing, 1); }},
      {"sprites on top", ID_SPRITES_ALWAYS_ON_TOP, nullptr, "Always Show Sprites enabled",
       [] { EXPECT_EQ(VdpRenderOptions.AlwaysShowSprites, 1); }},
      // Display options: no message.
      {"frame and lag counters", ID_SHOW_FRAME_LAG_COUNTER,
       [] {
         // The two counters start out different. Flipping each for itself would give 0 and 1, but
         // the command has to bring both to the same state: off here, and both on in the next row.
         FrameCounterEnabled = 1;
         LagCounterEnabled = 0;
       },
       "",
       [] {
         EXPECT_EQ(FrameCounterEnabled, 0);
         EXPECT_EQ(LagCounterEnabled, 0);
       }},
      {"frame and lag counters on", ID_SHOW_FRAME_LAG_COUNTER, nullptr, "",
       [] {
         EXPECT_EQ(FrameCounterEnabled, 1);
         EXPECT_EQ(LagCounterEnabled, 1);
       }},
      {"frame counter", ID_SHOW_FRAME_COUNTER, nullptr, "",
       [] { EXPECT_EQ(FrameCounterEnabled, 0); }},
      {"lag counter", ID_SHOW_LAG_COUNTER, nullptr, "", [] { EXPECT_EQ(LagCounterEnabled, 0); }},
      {"time unit", ID_COUNTER_TIME_UNIT,
       [] {
         // Again unequal at the start: the shared command must set both units alike, not flip them
         // separately.
         FrameCounterFrames = 1;
         LagCounterFrames = 0;
       },
       "",
       [] {
         EXPECT_EQ(FrameCounterFrames, 0);
         EXPECT_EQ(LagCounterFrames, 0);
       }},
      {"show input", ID_SHOW_INPUT, [] { ShowInputEnabled = 1; }, "",
       [] { EXPECT_EQ(ShowInputEnabled, 0); }},
      {"show framerate", ID_SHOW_FRAMERATE, [] { FpsEnabled = 0; }, "",
       [] { EXPECT_EQ(FpsEnabled, 1); }},
      {"show framerate (hotkey)", ID_SHOW_FRAMERATE_KEY, nullptr, "",
       [] { EXPECT_EQ(FpsEnabled, 0); }},
      {"CD LED", ID_SHOW_CD_LED, [] { LedEnabled = 1; }, "", [] { EXPECT_EQ(LedEnabled, 0); }},
      // Speed.
      {"frame skip auto", ID_FRAMESKIP_AUTO, [] { FrameSkip = 3; }, "Frame skip set to Auto",
       [] { EXPECT_EQ(FrameSkip, -1); }},
      {"decrease from auto", ID_FRAMESKIP_DECREASE, nullptr, "Frame skip set to 8",
       [] { EXPECT_EQ(FrameSkip, 8); }},
      {"increase from 8", ID_FRAMESKIP_INCREASE, nullptr, "Frame skip set to Auto",
       [] { EXPECT_EQ(FrameSkip, -1); }},
      {"increase from auto", ID_FRAMESKIP_INCREASE, nullptr, "Frame skip set to 0",
       [] { EXPECT_EQ(FrameSkip, 0); }},
      {"decrease from 0", ID_FRAMESKIP_DECREASE, nullptr, "Frame skip set to Auto", nullptr},
      {"frame skip 5", ID_FRAMESKIP_0 + 5, nullptr, "Frame skip set to 5",
       [] { EXPECT_EQ(FrameSkip, 5); }},
      {"frame skip cancels a seek", ID_FRAMESKIP_AUTO, [] { SeekTargetFrame = 300; },
       "Seek Cancelled",
       [] {
         // The message about the seek is the last one shown, but the frame skip is applied as
         // well: it was 5 after the previous row and is -1 now.
         EXPECT_EQ(SeekTargetFrame, 0u);
         EXPECT_EQ(FrameSkip, -1);
       }},
      {"latency 1", ID_LATENCY_0 + 1, [] { LatencyHoldCount = 4; },
       "Set to adjust for 1 frame of video lag",
       [] {
         EXPECT_EQ(VideoLatencyCompensation, 1);
         // Choosing a new latency starts the hold count again. Choosing the same one in the next
         // row shows nothing and leaves the count at 4.
         EXPECT_EQ(LatencyHoldCount, 0);
       }},
      {"latency 1 again", ID_LATENCY_0 + 1, [] { LatencyHoldCount = 4; }, "",
       [] { EXPECT_EQ(LatencyHoldCount, 4); }},
      {"latency 2", ID_LATENCY_0 + 2, nullptr, "Set to adjust for 2 frames of video lag", nullptr},
      {"latency 0", ID_LATENCY_0, nullptr, "Set to adjust for 0 frames of video lag",
       [] { EXPECT_EQ(VideoLatencyCompensation, 0); }},
      {"slow mode on", ID_SLOW_MODE, [] { SlowMode = 0; }, "", [] { EXPECT_EQ(SlowMode, 1); }},
      {"speed 33%", ID_SLOW_50 + 1, nullptr, "", [] { EXPECT_EQ(SlowDownSpeed, 2); }},
      {"speed up from 2", ID_SPEED_UP, nullptr, "50%",
       [] {
         // A speed value n runs at 1 / (n + 1) of full speed: 1 is 50%, 2 is 33%, 9 is 10%, 15 is
         // 6% and 31 is 3%. The message shows the percentage, the setting holds n.
         EXPECT_EQ(SlowDownSpeed, 1);
         EXPECT_EQ(SlowMode, 1);
       }},
      {"speed up at 1 leaves slow mode", ID_SPEED_UP, nullptr, "100%",
       [] { EXPECT_EQ(SlowMode, 0); }},
      {"slow down while off", ID_SLOW_DOWN, nullptr, "50%",
       [] {
         // From full speed, slowing down switches slow mode on at 50% rather than stepping on from
         // the stored value. Speeding up from 1 is the reverse and switches it off, with "100%" as
         // the message.
         EXPECT_EQ(SlowMode, 1);
         EXPECT_EQ(SlowDownSpeed, 1);
       }},
      {"slow down from 5", ID_SLOW_DOWN, [] { SlowDownSpeed = 5; }, "10%",
       [] { EXPECT_EQ(SlowDownSpeed, 9); }},
      {"speed 3%", ID_SLOW_3, nullptr, "", [] { EXPECT_EQ(SlowDownSpeed, 31); }},
      {"slow down at 31", ID_SLOW_DOWN, nullptr, "3%", [] { EXPECT_EQ(SlowDownSpeed, 31); }},
      {"speed up from 31", ID_SPEED_UP, nullptr, "6%", [] { EXPECT_EQ(SlowDownSpeed, 15); }},
      {"speed up from 15", ID_SPEED_UP, nullptr, "10%", [] { EXPECT_EQ(SlowDownSpeed, 9); }},
      {"speed up from an unlisted speed", ID_SPEED_UP, [] { SlowDownSpeed = 7; }, "",
       [] { EXPECT_EQ(SlowDownSpeed, 7); }},
      {"slow mode off", ID_SLOW_MODE, nullptr, "", [] { EXPECT_EQ(SlowMode, 0); }},
  };
  for (const SettingRow& r : rows) {
    // Names the row in the output, since a failure inside a shared loop would not show which
    // command caused it.
    SCOPED_TRACE(r.what);
    if (r.before) r.before();
    // Run empties the message store before dispatching, so an empty expected text means that this
    // command showed nothing, not that an older message is missing.
    EXPECT_EQ(Run(r.id), r.message);
    if (r.check) r.check();
  }
  // The game still runs after all of it.
  uint32_t before = FrameCount;
  RunOneUpdate();
  // One update must count exactly one frame; a pause or a seek left behind by a row would show
  // here.
  EXPECT_EQ(FrameCount, before + 1);
}

// The sound output rebuilt for a new rate keeps what the game wrote into the
// YM2612 and the PSG, so the music goes on with the same instruments.
TEST_F(ActionsSettingsTest, SoundRestartKeepsTheChipsRegisters) {
  REQUIRE_GAME(*this);
  // Registers of our own on top of what the game wrote.
  Ym2612Write(0, 0x32);
  // Port 0 takes a register number and port 1 its value for the first half of the YM2612; ports 2
  // and 3 do the same for the second half. This puts 0x71 into register 0x32.
  Ym2612Write(1, 0x71);
  Ym2612Write(2, 0xB4);
  Ym2612Write(3, 0x80);
  // Tone channel 0 again: low bits 0xA, then 0x15 for the upper bits, giving the period 0x15A. The
  // write of 0x93 below sets the attenuation of the same channel to 3.
  PsgWrite(0x80 | 0x0A);
  PsgWrite(0x15);
  PsgWrite(0x90 | 0x03);
  int32_t ym[2][256];
  // Copies both halves in one go: 2 * 256 = 512 values lying one after the other.
  std::copy(&Ym2612Regs[0][0], &Ym2612Regs[0][0] + 512, &ym[0][0]);
  int32_t psg[8];
  std::copy(Psg.registers, Psg.registers + 8, psg);
  // Register 0x32 belongs to the third channel, as its low two bits are 2. The field is state the
  // chip derives from the register, so it shows that the restart applied the values again and did
  // not just copy the register table.
  const int32_t mul = Ym2612.channels[2].slots[0].mul;
  const int32_t rightMask = Ym2612.channels[4].rightMask;
  // The snapshot is taken once, before the loop. A register lost by one command therefore stays
  // wrong for the ones after it, and the trace tells which command came first.
  for (int id : {40161, 40141, 40160, 40162}) {
    SCOPED_TRACE(id);
    DispatchCommand(id);
    // Without a running output the checks below would say nothing about a restart, so the test
    // stops here.
    ASSERT_TRUE(SoundOutput.Initialised);
    for (int part = 0; part < 2; ++part)
      for (int r = 0x30; r < 0xB8; ++r)
        if (ym[part][r] != -1) {
          // Entries that hold -1 in the snapshot are left out. The range runs from 0x30 to 0xB7,
          // the registers of the operators and channels; the ones below, such as timers and
          // key-on, are not compared.
          EXPECT_EQ(Ym2612Regs[part][r], ym[part][r]) << part << " " << r;
        }
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Psg.registers[i], psg[i]) << i;
    EXPECT_EQ(Ym2612.channels[2].slots[0].mul, mul);
    EXPECT_EQ(Ym2612.channels[4].rightMask, rightMask);
    // The chip really runs at the new rate, so the kept registers are not explained by a restart
    // that never happened.
    EXPECT_EQ(Ym2612.rate, SoundRate);
  }
  // The quality switch re-initialises the chip alone, registers kept.
  DispatchCommand(ID_YM2612_HIGH_QUALITY);
  EXPECT_EQ(Ym2612Regs[0][0x32], ym[0][0x32]);
  EXPECT_EQ(Ym2612.channels[2].slots[0].mul, mul);
}

TEST_F(ActionsSettingsTest, FailedSoundStartLeavesSoundOff) {
  REQUIRE_GAME(*this);
  // The game starts with the sound on, so this switches it off; the next call is the attempt to
  // switch it on.
  Run(ID_SOUND_ENABLE);
  // From here on, opening the sound output fails until the flag is set back.
  ring.OpenResult = false;
  // A device that fails says so and changes no setting.
  EXPECT_EQ(Run(ID_SOUND_ENABLE), "Sound device not available: no sound");
  EXPECT_EQ(lastResult, 0);
  EXPECT_EQ(SoundEnabled, 0);
  EXPECT_EQ(PcmEnabled, 1);      // as the switch-off left it
  EXPECT_FALSE(Ym2612Enabled);   // as the switch-off left it
  // A rate change with the output off needs no restart.
  EXPECT_EQ(Run(ID_RATE_22050), "Sound rate set to 22050");
  // Success although the device would still fail: with the sound off the rate is stored and
  // nothing is opened.
  EXPECT_EQ(lastResult, 1);
  ring.OpenResult = true;
  EXPECT_EQ(Run(ID_SOUND_ENABLE), "Sound Enabled");
  // The rate chosen while the output was off is the one it is opened with.
  EXPECT_EQ(ring.Rate, 22050);
}

// Steps through the renderers in both directions. The list does not wrap: previous at the first
// and next at the last leave the renderer alone. The 2xSaI renderer is passed over in 32-bit
// colour, so next from EPX+ goes straight to the interpolated one there, and previous skips it
// likewise.
TEST_F(ActionsSettingsTest, RendererCycle) {
  DdrawInit();
  struct Step {
    // The renderer before the step and the command to send; to is the renderer expected
    // afterwards, equal to from at either end of the list.
    int from, id;
    bool depth32;
    int to;
  } steps[] = {
      {kRenderNormal, ID_PREVIOUS_RENDER, true, kRenderNormal},
      {kRenderNormal, ID_NEXT_RENDER, true, kRenderDouble},
      {kRenderEpx, ID_NEXT_RENDER, true, kRenderEpxPlus},
      {kRenderEpxPlus, ID_NEXT_RENDER, true, kRenderInterpolated},
      {kRenderInterpolated, ID_PREVIOUS_RENDER, true, kRenderEpxPlus},
      {kRenderEpxPlus, ID_NEXT_RENDER, false, kRender2xSaI},
      {kRender2xSaI, ID_NEXT_RENDER, false, kRenderInterpolated},
      {kRenderInterpolated, ID_PREVIOUS_RENDER, false, kRender2xSaI},
      {kRenderInterpolated25, ID_NEXT_RENDER, true, kRenderInterpolated25},
      {kRenderInterpolated25, ID_PREVIOUS_RENDER, true, kRenderInterpolated50},
      {kRenderDouble, ID_PREVIOUS_RENDER, true, kRenderNormal},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.from << " " << s.id << " " << s.depth32);
    // Depth and renderer are set for every step, so unlike the command table these rows do not
    // depend on each other.
    ColorDepth32 = s.depth32;
    RenderWindowed = s.from;
    OsdMessage = OsdMessageRecord{};
    DispatchCommand(s.id);
    EXPECT_EQ(RenderWindowed, s.to);
    // A step that changes nothing must not show a message either.
    EXPECT_EQ(OsdCurrentMessage(), s.to == s.from ? "" : RendererMessage(s.to));
  }
  // In full screen the full-screen renderer steps.
  ColorDepth32 = 1;
  FullScreen = 1;
  // The two renderers start at different values, so it is visible which one moved.
  RenderFullscreen = kRenderEpx;
  RenderWindowed = kRenderNormal;
  DispatchCommand(ID_NEXT_RENDER);
  EXPECT_EQ(RenderFullscreen, kRenderEpxPlus);
  EXPECT_EQ(RenderWindowed, kRenderNormal);
  // The flag was set by hand without changing the screen mode, so it is taken back by hand too.
  FullScreen = 0;
}

TEST_F(ActionsSettingsTest, WindowSizeAndWindowedFullScreen) {
  DdrawInit();
  struct {
    // The size grows from 320 x 240 at scale 1 with renderer 0, so scale 2 gives 640 x 480. With
    // renderer 4 the base is 640 x 480 instead, and scale 3 gives 1920 x 1440.
    int id, renderer, width, height;
  } rows[] = {{ID_WINDOW_SIZE_1X + 1, 0, 640, 480},
              {ID_WINDOW_SIZE_4X, 0, 1280, 960},
              {ID_WINDOW_SIZE_1X, 4, 640, 480},
              {ID_WINDOW_SIZE_1X + 2, 4, 1920, 1440}};
  // Neighbouring rows need different scales, and the first must differ from the 1.0 set by SetUp,
  // because choosing the current scale does nothing.
  for (const auto& r : rows) {
    RenderWindowed = r.renderer;
    DispatchCommand(r.id);
    EXPECT_EQ(ScreenScaleFactor, static_cast<float>(r.id - ID_WINDOW_SIZE_1X + 1));
    EXPECT_EQ(platform.width, r.width);
    EXPECT_EQ(platform.height, r.height);
  }
  // The current scale again leaves the window alone.
  platform.width = 5;
  // The last row left scale 3, and this asks for it again. The made-up width of 5 would be
  // overwritten if the window were resized.
  DispatchCommand(ID_WINDOW_SIZE_1X + 2);
  EXPECT_EQ(platform.width, 5);
  RenderWindowed = 0;
  FullScreenNoResChange = 0;
  DispatchCommand(ID_WINDOWED_FULLSCREEN);
  EXPECT_EQ(FullScreenNoResChange, 1);
  DispatchCommand(ID_WINDOWED_FULLSCREEN);
  EXPECT_EQ(FullScreenNoResChange, 0);
}

TEST_F(ActionsSettingsTest, VSyncAndSoftwareBlitInFullScreen) {
  DdrawInit();
  // Goes through the real mode change, unlike the renderer test, and the assertion makes sure that
  // full screen was reached before the full-screen settings are tried.
  ApplyScreenMode(true, 1, 0);
  ASSERT_EQ(FullScreen, 1);
  FullScreenVSync = 0;
  WindowsVSync = 0;
  OsdMessage = OsdMessageRecord{};
  EXPECT_EQ(DispatchCommand(ID_VSYNC), 1);
  EXPECT_EQ(FullScreenVSync, 1);
  // The windowed switch stays as it was, the mirror image of the vsync row in the command table.
  EXPECT_EQ(WindowsVSync, 0);
  EXPECT_EQ(OsdCurrentMessage(), "Vertical Sync Enabled");
  SoftwareBlit = 0;
  EXPECT_EQ(DispatchCommand(ID_FORCE_SOFTWARE_BLIT), 1);
  EXPECT_EQ(SoftwareBlit, 1);
  // The store is not emptied in between, so this text has to replace the vsync message.
  EXPECT_EQ(OsdCurrentMessage(), "Force software blit for Full-Screen");
  RenderFullscreen = 3;  // a scaling renderer: nothing
  EXPECT_EQ(DispatchCommand(ID_FORCE_SOFTWARE_BLIT), 0);
  // The refused command leaves the setting on, where an ordinary switch would have turned it off.
  EXPECT_EQ(SoftwareBlit, 1);
  SoftwareBlit = 0;
  FullScreenVSync = 0;
  // Back to a window before the fixture ends the display.
  ApplyScreenMode(true, 0, 0);
}

// Counts the different colours in a 256 x 224 part of the composed picture. Lines are 336 pixels
// apart and the picture starts at column 8, so its first pixel is entry 8 and the one below it is
// entry 344. The top byte is masked off, so two pixels that differ only there count as one colour.
int DistinctColours() {
  std::set<uint32_t> colours;
  for (int y = 0; y < 224; ++y)
    for (int x = 8; x < 8 + 256; ++x) colours.insert(FrameBuffer32[y * 336 + x] & 0xFFFFFF);
  return static_cast<int>(colours.size());
}

// The layer switches reach the VDP renderer: with both planes and the
// sprites off only the backdrop is left.
TEST_F(ActionsSettingsTest, LayerSwitchesChangeThePicture) {
  // Needs a game that draws something. The fixture resets the render options before each test, so
  // the planes and sprites start in their default state and one command each switches them off.
  REQUIRE_GAME(*this);
  // The composed frames themselves, without presentation and overlays.
  for (int i = 0; i < 240; ++i) FrameRender();
  // If the picture had a single colour anyway, finding one colour after switching the layers off
  // would prove nothing.
  ASSERT_GE(DistinctColours(), 2) << "the game shows a single colour after 240 frames";
  for (int id : {40046, 40047, 40048}) DispatchCommand(id);
  // The switches take effect when a picture is composed, so a new frame has to be rendered before
  // counting.
  FrameRender();
  EXPECT_EQ(DistinctColours(), 1);
  for (int id : {40046, 40047, 40048}) DispatchCommand(id);
  FrameRender();
  // The game has moved on by two frames, so the test asks for more than one colour and not for the
  // same number as before.
  EXPECT_GT(DistinctColours(), 1);
}

}  // namespace
