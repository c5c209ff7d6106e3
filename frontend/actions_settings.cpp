// Settings switches: the sound chips and the sound output, the renderer and
// the window size, vertical sync and blitting, the VDP renderer's layer
// switches, the on-screen counters, frame skip, latency compensation and the
// slow mode. Most flip a setting, say on screen what it is now and rebuild
// the menu.

#include "core/services.h"
#include "core/settings.h"
#include "core/system.h"
#include "host/redraw.h"
#include "video/vdp/color_tables.h"
#include "frontend/actions.h"
#include "host/command_ids.h"
#include "host/window_proc.h"
#include "host/osd.h"
#include "host/pacing.h"
#include "core/controller.h"
#include "debug/hooks.h"
#include "host/capture.h"
#include "host/pads.h"
#include "lua/lua.h"
#include "rerecord/rerecord.h"
#include "tools/tools.h"
#include "host/present.h"
#include "host/renderers.h"
#include "host/sound_output.h"
#include "host/update.h"
#include "sound/sound.h"
#include "video/vdp/vdp.h"

namespace {

// The endings fit formats that hold "%sabled": "en" gives "enabled", "dis" gives "disabled".
const char* Abled(bool on) { return on ? "en" : "dis"; }

// Flips a 0/1 setting; the new value.
template <typename T>
bool Flip(T& setting) {
  // Any non-zero value counts as on, so a 2 becomes 0 and not 3. T is bool for some settings and
  // int for others.
  setting = setting ? T(0) : T(1);
  return setting != T(0);
}

// A chip or quality switch: flip, the message for the new value, the menu.
template <typename T>
int Switch(T& setting, const char* on, const char* off) {
  ShowTranslated(Flip(setting) ? on : off);
  BuildMainMenu();
  return 1;
}

// The YM2612 again at the region's clock with its registers as they were.
void ReinitYm2612KeepingRegisters() {
  uint8_t image[kYm2612RegImageSize];
  // The registers are read out before the init and written back after it, so the chip goes on with
  // the values it had.
  Ym2612GetRegs(image);
  Ym2612Init(SystemFlags.Pal ? kYm2612ClockPal : kYm2612ClockNtsc);
  Ym2612RestoreRegs(image);
}

// The PCM switch is not set here; a caller that wants it on sets PcmEnabled itself, as ToggleSound
// does.
void SetSoundChips(int on) {
  Ym2612Enabled = PsgEnabled = DacEnabled = on != 0;
  PwmEnabled = CddaEnabled = on;
}

// The renderer cycle.
constexpr int kCycle[12] = {kRenderNormal,
                            kRenderDouble,
                            kRenderEpx,
                            kRenderEpxPlus,
                            kRender2xSaI,
                            kRenderInterpolated,
                            kRenderFullScanline,
                            kRenderScanline50,
                            kRenderScanline25,
                            kRenderInterpolatedScanline,
                            kRenderInterpolated50,
                            kRenderInterpolated25};

// A display option flipped: a switch now on draws its overlay at the next
// presentation; one now off draws the frame again without it.
void RedrawForOption(bool nowOn) {
  if (!nowOn) RedrawScreen();
  PresentFrame();
}

}  // namespace

// ---- Sound -----------------------------------------------------------------

int ReinitSoundKeepingRegisters() {
  // Both chips' registers are saved before anything is shut down: the YM2612's in this local
  // image, the PSG's through its own save and restore pair. They go back after the inits and
  // before the output starts again.
  uint8_t image[kYm2612RegImageSize];
  PsgSaveRegs();
  Ym2612GetRegs(image);
  SoundEnd();
  // Cleared until the output runs again, so a failed SoundInit leaves the sound marked as off.
  SoundEnabled = 0;
  Ym2612Init(SystemFlags.Pal ? kYm2612ClockPal : kYm2612ClockNtsc);
  PsgInit(SystemFlags.Pal ? kPsgClockPal : kPsgClockNtsc);
  // The CD PCM chip's rate follows "Rate" once the CD add-on is here.
  Ym2612RestoreRegs(image);
  PsgRestoreRegs();
  // The chips are already set up and restored at this point; only the output is lacking.
  // SetSoundRate, ToggleStereo and SetCountry return 0 themselves when they get this 0.
  if (!SoundInit()) return 0;
  SoundEnabled = 1;
  SoundPlay();
  return 1;
}

// Returns 1 when the sound was switched either way, 0 when the output could not be started.
int ToggleSound() {
  // On means switched on and running: a setting of 1 whose output never
  // started (start-up before the configuration applies it, a failed start)
  // counts as off, so that the command starts it.
  if (SoundEnabled && SoundOutput.Initialised) {
    SoundEnd();
    SoundEnabled = 0;
    Ym2612Enabled = PsgEnabled = DacEnabled = false;
    PwmEnabled = CddaEnabled = 0;  // "PCM State" keeps its value
    ShowTranslated("Sound Disabled");
  } else {
    // This branch is also reached when just one of SoundEnabled and Initialised is set, so the
    // output is closed before it is opened.
    SoundEnd();
    if (!SoundInit()) {
      // No device: say so, and keep every setting as it is (the "State" and
      // the chip switches go back to the file unchanged at exit).
      SoundEnd();
      ShowTranslated("Sound device not available: no sound");
      BuildMainMenu();
      return 0;
    }
    SoundEnabled = 1;
    SoundPlay();
    // ToggleZ80 flips the bit, so it may be called only while the bit is clear; otherwise it would
    // stop a running Z80. Its own message comes before "Sound Enabled".
    if (!(SystemFlags.Z80State & 1)) ToggleZ80();
    SetSoundChips(1);
    // Switching off leaves this value alone, but switching on sets it to 1 even if the user had
    // turned PCM off.
    PcmEnabled = 1;
    ShowTranslated("Sound Enabled");
  }
  BuildMainMenu();
  return 1;
}

// Index 0 to 2 picks the rate, so 2 means 44100. The result is 0 while a frame is being run, for
// an index out of range and when the output does not restart.
int SetSoundRate(int index) {
  if (MachineBusy()) return 0;
  static const int kRates[3] = {11025, 22050, 44100};
  if (index < 0 || index > 2) return 0;
  SoundRate = kRates[index];
  ShowTranslated(FormatText("Sound rate set to %d", kRates[index]));
  // Only a sound that is on is restarted; with the sound off the new rate is just stored, and the
  // next start finds it.
  if (SoundEnabled && !ReinitSoundKeepingRegisters()) return 0;
  BuildMainMenu();
  return 1;
}

int ToggleStereo() {
  if (MachineBusy()) return 0;
  SoundStereo = !SoundStereo;
  ShowTranslated(SoundStereo ? "Stereo sound" : "Mono sound");
  if (SoundEnabled && !ReinitSoundKeepingRegisters()) return 0;
  BuildMainMenu();
  return 1;
}

// Switching the filter on brings the rate to 44100: from 22050, SoundRate is raised and a running
// output restarted. Switching it off does not bring the earlier rate back.
int ToggleSoftenFilter() {
  if (MachineBusy()) return 0;
  if (SoundSoftenFilter) {
    SoundSoftenFilter = 0;
    ShowTranslated("Low pass filter off");
  } else {
    SoundSoftenFilter = 1;
    if (SoundRate != 44100) {
      SoundRate = 44100;
      ShowTranslated("Sound rate set to 44100");
      if (SoundEnabled && ReinitSoundKeepingRegisters()) BuildMainMenu();
      ShowTranslated("Low pass filter on and rate changed to 44100");
    } else {
      ShowTranslated("Low pass filter on");
    }
  }
  BuildMainMenu();
  return 1;
}

// Zero is the maximum usage setting. Any other value counts as balanced, but switching back always
// writes 5, so a different non-zero value is not kept.
int ToggleHogCpu() {
  if (AllowIdle != 0) {
    AllowIdle = 0;
    ShowTranslated("Maximum CPU usage");
  } else {
    AllowIdle = 5;
    ShowTranslated("Balanced CPU usage");
  }
  BuildMainMenu();
  return 1;
}

int ToggleZ80() {
  // Only bit 0 is the on/off switch; the exclusive or leaves the other bits of Z80State as they
  // are.
  SystemFlags.Z80State ^= 1;
  ShowTranslated((SystemFlags.Z80State & 1) ? "Z80 Enabled" : "Z80 Disabled");
  BuildMainMenu();
  return 1;
}

// These switches change a flag and nothing else: no chip is set up again and the output keeps
// running, so they need no MachineBusy check.
int ToggleYm2612() { return Switch(Ym2612Enabled, "YM2612 Enabled", "YM2612 Disabled"); }
int TogglePsg() { return Switch(PsgEnabled, "PSG Enabled", "PSG Disabled"); }
int ToggleDac() { return Switch(DacEnabled, "DAC Enabled", "DAC Disabled"); }
int TogglePcm() { return Switch(PcmEnabled, "PCM Sound Enabled", "PCM Sound Disabled"); }
int TogglePwm() { return Switch(PwmEnabled, "PWM Sound Enabled", "PWM Sound Disabled"); }
int ToggleCdda() { return Switch(CddaEnabled, "CD Audio Enabled", "CD Audio Sound Disabled"); }
int ToggleDacQuality() {
  return Switch(DacImprovement, "High Quality DAC sound", "Normal DAC sound");
}
int TogglePsgQuality() {
  return Switch(PsgImprovement, "High Quality PSG sound", "Normal PSG sound");
}

// Unlike the DAC and PSG quality switches, this one sets the chip up again, and so it is refused
// while a frame is being run.
int ToggleYm2612Quality() {
  if (MachineBusy()) return 0;
  ShowTranslated(Flip(Ym2612Improvement) ? "High Quality YM2612 emulation"
                                         : "Normal YM2612 emulation");
  // The flag is flipped before this call, so the chip is set up with the new quality already in
  // place.
  ReinitYm2612KeepingRegisters();
  BuildMainMenu();
  return 1;
}

// ---- Video -----------------------------------------------------------------

int RendererCycleIndex(int renderer) {
  // The position in kCycle, or -1 for a renderer that is not part of the cycle. The 12 here and in
  // StepRenderer must follow the table's size.
  for (int i = 0; i < 12; ++i)
    if (kCycle[i] == renderer) return i;
  return -1;
}

// Only the sign of direction counts: negative steps back, zero or positive steps forward. The
// cycle does not wrap: from index 11 forwards, j is 12 and the result is 0.
int StepRenderer(int direction) {
  int current = CurrentRenderer();
  int i = RendererCycleIndex(current);
  if (i < 0) return 0;
  int j = i + (direction < 0 ? -1 : 1);
  // 2xSaI is passed over at 32-bit colour by one more step the same way: from index 3 forwards j
  // goes 4, then 5; from 5 backwards it goes 4, then 3. The range is checked first because j may
  // be -1 or 12 here.
  if (j >= 0 && j < 12 && kCycle[j] == kRender2xSaI && ColorDepth32) j += direction < 0 ? -1 : 1;
  if (j < 0 || j >= 12) return 0;
  ApplyScreenMode(false, FullScreen == 1 ? 1 : 0, kCycle[j]);
  return 1;
}

void ResizeWindowToScale() {
  if (!Platform || FullScreen == 1) return;
  int width = 0, height = 0;
  ScaledClientSize(ScreenScaleFactor, width, height);
  // The menu bar must fit on one line, so a small scale can give a client area wider than the
  // scaled picture. The height is left as computed.
  if (width < MenuBarWidth) width = MenuBarWidth;
  Platform->SetClientSize(width, height);
  Platform->SetWindowPosition(WindowX, WindowY);
}

// Returns 0 whether or not the scale changed. In full screen the factor is stored, but
// ResizeWindowToScale leaves the window alone.
int SetWindowScaleCommand(int scale) {
  float s = static_cast<float>(scale);
  if (s == ScreenScaleFactor) return 0;
  ScreenScaleFactor = s;
  ResizeWindowToScale();
  BuildMainMenu();
  return 0;
}

int ToggleWindowedFullScreen() {
  FullScreenNoResChange = FullScreenNoResChange ? 0 : 1;
  BuildMainMenu();
  // In a window only the setting changes; in full screen the mode is applied again at once so that
  // the change shows.
  if (FullScreen == 1) ApplyScreenMode(true, 1, RenderFullscreen);
  return 0;
}

// Full screen and window have separate settings, and only the one for the present mode is flipped.
int ToggleVSync() {
  int result = 1;
  bool wasOn;
  if (FullScreen == 1) {
    // In full screen the display is shut down before the setting changes and opened again at the
    // end; the result is then that of DdrawInit. In a window it is 1.
    DdrawEnd();
    wasOn = FullScreenVSync != 0;
    FullScreenVSync = wasOn ? 0 : 1;
  } else {
    wasOn = WindowsVSync != 0;
    WindowsVSync = wasOn ? 0 : 1;
  }
  ShowTranslated(wasOn ? "Vertical Sync Disabled" : "Vertical Sync Enabled");
  BuildMainMenu();
  if (FullScreen == 1) result = DdrawInit();
  return result;
}

int ToggleStretch() {
  bool wasOn = Stretch != 0;
  Stretch = wasOn ? 0 : 1;
  PresentModeWord = 1;
  ShowTranslated(wasOn ? "Correct ratio mode" : "Stretched mode");
  BuildMainMenu();
  return 1;
}

int ToggleSoftwareBlit() {
  // Works only in full screen with renderer 0 or 1; otherwise nothing changes and no message
  // appears.
  if (FullScreen != 1 || RenderFullscreen > 1) return 0;
  bool wasOn = SoftwareBlit != 0;
  SoftwareBlit = wasOn ? 0 : 1;
  PresentModeWord = 1;
  ShowTranslated(wasOn ? "Enable hardware blit for Full-Screen"
                       : "Force software blit for Full-Screen");
  return 1;
}

int ToggleFastBlur() {
  bool wasOn = FastBlurEnabled == 1;
  // The subtraction relies on the value being 0 or 1.
  FastBlurEnabled = 1 - FastBlurEnabled;
  PresentModeWord = 1;
  ShowTranslated(wasOn ? "Fast Blur Disabled" : "Fast Blur Enabled");
  BuildMainMenu();
  return 1;
}

// Sets the limit to the given state instead of flipping it; any non-zero value is stored as 1.
int SetSpriteLimit(int value) {
  VdpRenderOptions.SpriteLimit = value ? 1 : 0;
  ShowTranslated(value ? "Sprite Limit Enabled" : "Sprite Limit Disabled");
  BuildMainMenu();
  return 1;
}

int TogglePinkBackground() {
  bool on = Flip(PinkBackground);
  BuildMainMenu();
  // The tables are rebuilt before the redraw, so the frame presented next is drawn with the new
  // ones.
  BuildColorTables();
  RedrawScreen();
  PresentFrame();
  ShowTranslated(FormatText("Pink background %sabled", Abled(on)));
  return 1;
}

int ToggleLockPalette() {
  bool on = Flip(VdpRenderOptions.LockPalette);
  // The 64 colours are copied on unlocking as well as on locking, so LockedCram holds the palette
  // as it was at the last switch.
  for (int i = 0; i < 64; ++i) LockedCram[i] = CramVsram.Cram[i];
  BuildMainMenu();
  ShowTranslated(FormatText("Palette %sed", on ? "lock" : "unlock"));
  return 1;
}

// The index picks both the name and the switch, so the two arrays must keep the same order.
int ToggleLayer(int index) {
  static const char* const kNames[4] = {"Scroll A", "Scroll B", "Sprites", "32X"};
  int* switches[4] = {&VdpRenderOptions.ScrollA, &VdpRenderOptions.ScrollB,
                      &VdpRenderOptions.Sprites, &VdpRenderOptions.Plane32x};
  if (index < 0 || index > 3) return 0;
  // Only bit 0 is tested, but the whole value is replaced: a 2 counts as off and becomes 1.
  bool wasOn = (*switches[index] & 1) != 0;
  *switches[index] = wasOn ? 0 : 1;
  ShowTranslated(FormatText("Plane %s %sabled", kNames[index], Abled(!wasOn)));
  BuildMainMenu();
  return 1;
}

// The index has the same order as in ToggleLayer, though the message does not name the layer.
int ToggleLayerSwap(int index) {
  int* switches[4] = {&VdpRenderOptions.SwapScrollA, &VdpRenderOptions.SwapScrollB,
                      &VdpRenderOptions.SwapSprites, &VdpRenderOptions.Swap32x};
  if (index < 0 || index > 3) return 0;
  bool wasOn = (*switches[index] & 1) != 0;
  *switches[index] = wasOn ? 0 : 1;
  ShowTranslated(FormatText("Layer Swapping %sabled", Abled(!wasOn)));
  BuildMainMenu();
  return 1;
}

// Both scroll planes' low halves come before their high ones, so index 1 is Scroll B Low and 2 is
// Scroll A High; sprites and 32X go low, high.
int TogglePriorityLayer(int index) {
  static const char* const kNames[8] = {"Scroll A Low",  "Scroll B Low",  "Scroll A High",
                                        "Scroll B High", "Sprites Low",   "Sprites High",
                                        "32X Plane Low", "32X Plane High"};
  VdpRenderOptionsRecord& o = VdpRenderOptions;
  int* switches[8] = {&o.ScrollALow, &o.ScrollBLow,  &o.ScrollAHigh, &o.ScrollBHigh,
                      &o.SpritesLow, &o.SpritesHigh, &o.Plane32xLow, &o.Plane32xHigh};
  if (index < 0 || index > 7) return 0;
  bool wasOn = (*switches[index] & 1) != 0;
  *switches[index] = wasOn ? 0 : 1;
  ShowTranslated(FormatText("%s %sabled", kNames[index], Abled(!wasOn)));
  BuildMainMenu();
  return 1;
}

int ToggleSpriteBoxing() {
  bool wasOn = (VdpRenderOptions.SpritesBoxing & 1) != 0;
  VdpRenderOptions.SpritesBoxing = wasOn ? 0 : 1;
  ShowTranslated(FormatText("Sprites Boxing %sabled", Abled(!wasOn)));
  BuildMainMenu();
  return 1;
}

int ToggleSpritesOnTop() {
  // Any non-zero value counts as on here, while the layer switches look at bit 0 alone.
  bool wasOn = VdpRenderOptions.AlwaysShowSprites != 0;
  VdpRenderOptions.AlwaysShowSprites = wasOn ? 0 : 1;
  ShowTranslated(FormatText("Always Show Sprites %sabled", Abled(!wasOn)));
  BuildMainMenu();
  return 1;
}

int ToggleDisplayOption(int id) {
  switch (id) {
    case ID_SHOW_FRAME_LAG_COUNTER:
      // The lag counter takes the frame counter's new value instead of being flipped, so the two
      // end up alike: with frames on and lag off, both go off.
      LagCounterEnabled = Flip(FrameCounterEnabled) ? 1 : 0;
      RedrawForOption(FrameCounterEnabled != 0);
      break;
    case ID_SHOW_FRAME_COUNTER:
      RedrawForOption(Flip(FrameCounterEnabled));
      break;
    case ID_SHOW_LAG_COUNTER:
      RedrawForOption(Flip(LagCounterEnabled));
      break;
    case ID_COUNTER_TIME_UNIT:
      // Both counters share one unit, set from the frame counter's flag.
      LagCounterFrames = Flip(FrameCounterFrames) ? 1 : 0;
      // False asks for the frame to be drawn again whichever way the unit went, so that the text
      // in the old unit does not stay under the new.
      RedrawForOption(false);
      break;
    case ID_SHOW_INPUT:
      RedrawForOption(Flip(ShowInputEnabled));
      break;
    case ID_SHOW_FRAMERATE:
      RedrawForOption(Flip(FpsEnabled));
      break;
    case ID_SHOW_CD_LED:
      Flip(LedEnabled);
      RedrawForOption(false);
      break;
    default:
      return 0;
  }
  return 0;
}

// ---- Speed -----------------------------------------------------------------

int SetFrameSkip(int n) {
  FrameSkip = n;
  if (n == -1)
    ShowTranslated("Frame skip set to Auto");
  else
    ShowMessage(FormatText(ActionFormat("Frame skip set to %d").c_str(), n));
  // A target of 0 means that no seek is running. Changing the frame skip ends a seek, and its
  // message comes after the one for the frame skip.
  if (SeekTargetFrame != 0) {
    ShowTranslated("Seek Cancelled");
    SeekTargetFrame = 0;
  }
  BuildMainMenu();
  return 1;
}

int SetLatencyCompensation(int n) {
  // Choosing the present value again says nothing and leaves the running hold count alone.
  if (n == VideoLatencyCompensation) return 1;
  VideoLatencyCompensation = n;
  ShowTranslated(FormatText("Set to adjust for %d frame%s of video lag", n, n == 1 ? "" : "s"));
  LatencyHoldCount = 0;
  BuildMainMenu();
  return 1;
}

// The label is 100 / (speed + 1) with the fraction dropped: 2 gives 33%, 5 gives 16%, 15 gives 6%.
// Only the stops used by SpeedUp and SlowDown have one; for other values the empty string makes
// them show no message.
std::string SlowSpeedLabel(int speed) {
  switch (speed) {
    case 1:
      return "50%";
    case 2:
      return "33%";
    case 3:
      return "25%";
    case 4:
      return "20%";
    case 5:
      return "16%";
    case 9:
      return "10%";
    case 15:
      return "6%";
    case 31:
      return "3%";
    default:
      return "";
  }
}

int ToggleSlowMode() {
  SlowMode = SlowMode == 1 ? 0 : 1;
  BuildMainMenu();
  return 1;
}

// Only stores the speed; slow mode itself stays on or off as it was.
int SetSlowSpeed(int speed) {
  SlowDownSpeed = speed;
  BuildMainMenu();
  return 1;
}

int SpeedUp() {
  // From 50% the next step up is full speed. SlowDownSpeed is not changed, so a later SlowDown
  // starts from it.
  if (SlowDownSpeed == 1 || !SlowMode) {
    SlowMode = 0;
    ShowMessage("100%");
  } else {
    SlowMode = 1;
    // The stops are 31, 15, 9, 5, 4, 3, 2, 1, from slow to fast; from 9 the speed becomes 5, shown
    // as 16%. A value between the stops, such as 7, stays as it is.
    int s = SlowDownSpeed;
    if (s <= 5)
      s -= 1;
    else if (s == 9)
      s = 5;
    else if (s == 15)
      s = 9;
    else if (s == 31)
      s = 15;
    // A speed below 1 would stop the pacing's division; 1 is the slowest step.
    SlowDownSpeed = s < 1 ? 1 : s;
    std::string label = SlowSpeedLabel(SlowDownSpeed);
    if (!label.empty()) ShowMessage(label);
  }
  BuildMainMenu();
  return 1;
}

int SlowDown() {
  // With slow mode off, the first call only switches it on at the stored speed: a stored 3 gives
  // 25%. Further calls move one stop down, and 31 is the last, where only the label is shown
  // again.
  if (SlowMode) {
    int s = SlowDownSpeed;
    if (s < 5)
      s += 1;
    else if (s == 5)
      s = 9;
    else if (s == 9)
      s = 15;
    else if (s == 15)
      s = 31;
    SlowDownSpeed = s < 1 ? 1 : s;
  }
  SlowMode = 1;
  std::string label = SlowSpeedLabel(SlowDownSpeed);
  if (!label.empty()) ShowMessage(label);
  BuildMainMenu();
  return 1;
}
