// What every command action shares (translated messages, leaving full
// screen, the netplay refusal, the counter reset) and the table that maps
// command identifiers to the actions.
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "core/services.h"
#include "core/rom.h"
#include "core/settings.h"
#include "host/shell_settings.h"
#include "core/system.h"
#include "frontend/actions.h"
#include "frontend/movie_dialogs.h"
#include "frontend/menu_commands.h"
#include "host/file_dialog.h"
#include "rerecord/files.h"
#include "host/run_state.h"
#include "host/command_ids.h"
#include "frontend/language.h"
#include "host/window_proc.h"
#include "host/hotkeys.h"
#include "host/osd.h"
#include "host/pacing.h"
#include "core/controller.h"
#include "debug/hooks.h"
#include "host/capture.h"
#include "host/pads.h"
#include "host/redraw.h"
#include "lua/lua.h"
#include "rerecord/rerecord.h"
#include "tools/tools.h"
#include "video/vdp/color_tables.h"
#include "host/present.h"
#include "host/sound_output.h"
#include "host/update.h"
#include "video/vdp/vdp.h"

std::string ActionText(const std::string& key, const std::string& defaultText) {
  return LookupText(key, defaultText);
}

void ShowTranslated(const std::string& text) { ShowMessage(ActionText(text, text)); }
void ShowTranslated(const std::string& key, const std::string& defaultText) {
  ShowMessage(ActionText(key, defaultText));
}

namespace {
// The conversions of a format in order, as length modifiers and letter
// ("d", "s", "ld"; "%%" is none).
std::string Conversions(const std::string& f) {
  // Two formats whose lists are equal read the same arguments. "%-5d of %ld%%" gives "d,ld,": the
  // flag and width are skipped, the l is kept and the escaped percent adds nothing.
  std::string out;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%') continue;
    size_t j = i + 1;
    std::string length;  // flags and widths are harmless; length modifiers and the letter count
    while (j < f.size() && std::string("-+ #0123456789.lh").find(f[j]) != std::string::npos) {
      if (f[j] == 'l' || f[j] == 'h') length += f[j];
      ++j;
    }
    // The text ended inside a conversion. A lone "?" equals no complete format's list, since those
    // are empty or end in a comma.
    if (j >= f.size()) return "?";
    // Only two adjacent percent signs are an escape, hence the test that nothing stood between
    // them.
    if (f[j] != '%' || j != i + 1) out += length + f[j] + ",";
    // Continues after the conversion letter, so the second sign of "%%" is not taken for the start
    // of another conversion.
    i = j;
  }
  return out;
}
}  // namespace

bool FormatMatches(const std::string& translated, const std::string& format) {
  // The order counts too: "%s %d" gives "s,d," and does not match "%d %s", which would read the
  // arguments the wrong way round.
  return Conversions(translated) == Conversions(format);
}

std::string ActionFormat(const std::string& format) {
  // The English format is both key and default, so a missing translation comes back as the format
  // itself and matches.
  std::string t = ActionText(format, format);
  return FormatMatches(t, format) ? t : format;
}

std::string FormatText(const char* format, ...) {
  // Longer results are cut to 1023 characters, which leaves room for the terminator. The return
  // copies the text out of this local buffer.
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

void LeaveFullScreen() {
  // Already windowed: the return flag below must stay untouched, since it records that full screen
  // was left here.
  if (FullScreen != 1) return;
  ApplyScreenMode(true, 0, RenderWindowed);
  FullScreenLeftForDialog = 1;
}

int NetplayBlockNotice() {
  if (!NetplaySession) return 0;
  // The sound buffer may be cleared only once the output has been initialised.
  if (SoundOutput.Initialised) SoundClearBuffer();
  HostMessageBox(
      "You can't do this during netplay.  You must first close the rom and kaillera client.",
      "info", kMbOk);
  return 1;
}

void CounterReset() {
  FrameCount = LagCount = LagCountTotal = 0;
  FrameSearchForget();
}

namespace {

// Commands this program does not carry out (an identifier no handler takes,
// such as one from an older key map): they say so instead of doing nothing
// silently.
int Unavailable(const char* what) {
  // The whole sentence, name included, is the lookup key, so a translation needs its own entry for
  // each command name.
  ShowTranslated(std::string(what) + " not available yet");
  return 0;
}

// A game of any system runs (a cartridge, a 32X game or a CD).
bool SystemRuns() { return SystemFlags.GenesisStarted || SystemFlags.Started32x || SystemFlags.CdStarted; }

// The states of the current slot and of a chosen file. Nothing is saved or
// loaded while a frame runs (a debugger stop or a script's hook inside it).
int SaveSlotState() {
  // A refusal returns 0 without a message. Callers that want another slot must set StateSlot
  // before calling, as the file name is asked for only here.
  if (SystemFlags.InFrame || !SystemRuns()) return 0;
  return StateSaveFile(StateFileName());
}
int LoadSlotState() {
  if (SystemFlags.InFrame || !SystemRuns()) return 0;
  return StateLoadFile(StateFileName());
}
int StateFileDialog(bool save) {
  if (SystemFlags.InFrame || !SystemRuns()) return 0;
  FileDialogRequest r;
  r.Title = save ? "Save State As" : "Load State";
  r.Filter = {{"State Files", "*.ks?"}, {"All Files", "*.*"}};
  r.InitialFolder = SavePath;
  r.DefaultExtension = "ks0";
  // The suggested name carries the current slot: slot 3 proposes the ROM's name with ".ks3". The
  // dialog replaces it with the chosen path, and cancelling ends the command with 0.
  std::string name = RomName + ".ks" + std::to_string(StateSlot);
  if (!(save ? SaveFileDialog(name, r) : OpenFileDialog(name, r))) return 0;
  return save ? StateSaveFile(name) : StateLoadFile(name);
}

int GameCommand(int id) {
  // Blocks of consecutive identifiers are handled first, by their distance from the first one;
  // single commands follow in the switch. Adding an identifier inside a block shifts the numbers
  // passed on.
  if (id >= ID_DEBUG_SCREEN_1 && id <= ID_DEBUG_SCREEN_9) {
    return ToggleDebugScreen(id - ID_DEBUG_SCREEN_1 + 1);
  }
  if (id >= ID_RECENT_ROM_FIRST && id <= ID_RECENT_ROM_LAST) {
    const std::string& entry = RecentRoms[id - ID_RECENT_ROM_FIRST];
    // An empty entry must stop here, because OpenRom with an empty name would bring up the open
    // dialog.
    return entry.empty() ? 0 : OpenRom(entry);
  }
  if (id >= ID_CD_DRIVE_FIRST && id <= ID_CD_DRIVE_LAST) return SelectCdDrive(id - ID_CD_DRIVE_FIRST);
  // The first identifier gives -1, for no cartridge, and the sizes count up from 0. The country
  // block below starts at -1 for automatic in the same way.
  if (id >= ID_CD_SRAM_NONE && id <= ID_CD_SRAM_64KB) return SetCdRamCart(id - ID_CD_SRAM_NONE - 1);
  if (id >= ID_COUNTRY_AUTO && id <= ID_COUNTRY_JAPAN_PAL)
    return SetCountry(id - ID_COUNTRY_AUTO - 1);
  if (id >= ID_COUNTRY_ORDER_FIRST && id <= ID_COUNTRY_ORDER_LAST)
    return SetCountryOrder(id - ID_COUNTRY_ORDER_FIRST);
  if (id >= ID_SET_STATE_1 && id <= ID_SET_STATE_0) {
    // The block starts at slot 1 and ends with slot 0: distance 0 gives slot 1, and distance 9
    // gives 10 % 10 = 0.
    SelectStateSlot((id - ID_SET_STATE_1 + 1) % 10, true, true);
    return 0;
  }
  if (id >= ID_LOAD_SLOT_1 && id <= ID_LOAD_SLOT_0) {
    // Asks for a notice only when the slot is empty; an occupied one goes straight to the load.
    SelectStateSlot((id - ID_LOAD_SLOT_1 + 1) % 10, false, true);
    return LoadSlotState();
  }
  if (id >= ID_SAVE_SLOT_1 && id <= ID_SAVE_SLOT_0) {
    // Sets the slot directly, without the notices SelectStateSlot can show, and marks the menu for
    // an update. The new slot stays selected even when the save is refused.
    StateSlot = (id - ID_SAVE_SLOT_1 + 1) % 10;
    MenuDirty = 1;
    return SaveSlotState();
  }
  if (id >= ID_HELP_PAGE_FIRST && id <= ID_HELP_PAGE_LAST) {
    // One page for each help identifier, in identifier order; a longer block needs more entries
    // here.
    static const char* const kPages[9] = {
        "helpfilemenu.html",  "helpgraphicsmenu.html", "helpcpumenu.html",
        "helpsoundmenu.html", "helpoptionmenu.html",   "helpnetplay.html",
        "helpmegacd.html",    "helpfaq.html",          "helpkeys.html"};
    OpenManualPage(kPages[id - ID_HELP_PAGE_FIRST]);
    // The process id from OpenManualPage is not a command result, so it is not returned.
    return 0;
  }
  switch (id) {
    case ID_GET_HELP:
      return GetHelp();
    case ID_OPEN_ROM:
      return OpenRom("");
    case ID_CLOSE_ROM:
      return CloseRomCommand();
    case ID_BOOT_CD:
      return BootCd();
    case ID_OPEN_CLOSE_CD:
      return OpenCloseCd();
    case ID_HARD_RESET:
      return HardReset();
    case ID_RESET_MAIN_68K:
    case ID_RESET_Z80:
    case ID_RESET_SUB_68K:
    case ID_RESET_MASTER_SH2:
    case ID_RESET_SLAVE_SH2:
      return ResetCpu(id);
    case ID_PERFECT_CD_SYNC:
      return TogglePerfectCdSync();
    case ID_PAUSE:
      return TogglePause();
    case ID_SEEK_TO_FRAME:
      return SeekToFrameCommand();
    case ID_RESET_LAG_COUNTER:
      // Only the running count is cleared; LagCountTotal keeps its value, unlike in CounterReset.
      LagCount = 0;
      return 0;
    case ID_PREVIOUS_STATE:
      // Adding 9 steps back without going negative: slot 3 gives 12 % 10 = 2, and slot 0 gives 9.
      // From backup slot 10 the result is 9 as well.
      SelectStateSlot((StateSlot + 9) % 10, true, true);
      return 0;
    case ID_NEXT_STATE:
      SelectStateSlot((StateSlot + 1) % 10, true, true);
      return 0;
    case ID_SAVE_BACKUP_STATE:
      // Slot 10 lies outside the 0-9 cycle of the slot commands. It remains current afterwards, so
      // a later quick save or quick load uses the backup too.
      StateSlot = 10;
      MenuDirty = 1;
      return SaveSlotState();
    case ID_QUICK_LOAD:
      if (NetplayBlockNotice()) return 0;
      return LoadSlotState();
    case ID_LOAD_STATE_AS:
      if (NetplayBlockNotice()) return 0;
      return StateFileDialog(false);
    case ID_QUICK_SAVE:
      if (NetplayBlockNotice()) return 0;
      return SaveSlotState();
    case ID_SAVE_STATE_AS:
      if (NetplayBlockNotice()) return 0;
      return StateFileDialog(true);
    case ID_RECORD_NEW_MOVIE:
    case ID_PLAY_MOVIE:
    case ID_WATCH_FROM_BEGINNING:
    case ID_RESUME_RECORD:
    case ID_STOP_MOVIE:
    case ID_TOGGLE_READ_ONLY:
    case ID_TRACKS_ALL:
    case ID_TRACK_PLAYER_1:
    case ID_TRACK_PLAYER_2:
    case ID_TRACK_PLAYER_3:
    case ID_PREVIOUS_TRACK:
    case ID_NEXT_TRACK:
    case ID_INPUT_SPLICE:
      // One guard serves all the movie commands above: while the machine is busy they end with 0,
      // which counts as handled.
      if (MachineBusy()) return 0;
      return MovieCommand(id);
    case ID_FRAME_SEARCH:
      return FrameSearchNext();
    case ID_FRAME_SEARCH_PREV:
      return FrameSearchPrev();
    case ID_FRAME_SEARCH_RESULT:
      return FrameSearchResult();
    default:
      // Not a failure: it tells ActionCommand to try the next group.
      return kNotAnAction;
  }
}

int SettingsCommand(int id) {
  if (id >= ID_LATENCY_0 && id <= ID_LATENCY_5) return SetLatencyCompensation(id - ID_LATENCY_0);
  if (id >= ID_SWAP_LAYER_FIRST && id <= ID_SWAP_LAYER_LAST)
    return ToggleLayerSwap(id - ID_SWAP_LAYER_FIRST);
  if (id >= ID_ENABLE_LAYER_FIRST && id <= ID_ENABLE_LAYER_LAST)
    return ToggleLayer(id - ID_ENABLE_LAYER_FIRST);
  if (id >= ID_PRIORITY_LAYER_FIRST && id <= ID_PRIORITY_LAYER_LAST)
    return TogglePriorityLayer(id - ID_PRIORITY_LAYER_FIRST);
  if (id >= ID_FRAMESKIP_0 && id <= ID_FRAMESKIP_8) return SetFrameSkip(id - ID_FRAMESKIP_0);
  if (id >= ID_WINDOW_SIZE_1X && id <= ID_WINDOW_SIZE_4X)
    return SetWindowScaleCommand(id - ID_WINDOW_SIZE_1X + 1);
  if (id >= ID_SLOW_50 && id <= ID_SLOW_3) {
    // The speeds are not evenly spaced, so they come from a table: the first identifier gives 1
    // and the eighth 31. The block and the table must stay the same length.
    static const int kSpeeds[8] = {1, 2, 3, 4, 5, 9, 15, 31};
    return SetSlowSpeed(kSpeeds[id - ID_SLOW_50]);
  }
  // Passes the identifier itself, not a distance, so ToggleDisplayOption has to tell the options
  // apart.
  if (id >= ID_SHOW_FRAME_LAG_COUNTER && id <= ID_SHOW_CD_LED) return ToggleDisplayOption(id);
  switch (id) {
    case ID_SOUND_ENABLE:
      return ToggleSound();
    case ID_RATE_11025:
      return SetSoundRate(0);
    case ID_RATE_22050:
      return SetSoundRate(1);
    case ID_RATE_44100:
      return SetSoundRate(2);
    case ID_STEREO:
      return ToggleStereo();
    case ID_SOFTEN_FILTER:
      return ToggleSoftenFilter();
    case ID_HOG_CPU:
      return ToggleHogCpu();
    case ID_SOUND_Z80:
      return ToggleZ80();
    // This chip and the four after it are known only by their distance from ID_SOUND_Z80, so those
    // five numbers must stay reserved for them in this order.
    case ID_SOUND_Z80 + 1:
      return ToggleYm2612();
    case ID_SOUND_Z80 + 2:
      return TogglePsg();
    case ID_SOUND_Z80 + 3:
      return ToggleDac();
    case ID_SOUND_Z80 + 4:
      return TogglePcm();
    case ID_SOUND_Z80 + 5:
      return TogglePwm();
    case ID_SOUND_CDDA:
      return ToggleCdda();
    case ID_DAC_HIGH_QUALITY:
      return ToggleDacQuality();
    case ID_IMPROVED_PSG:
      return TogglePsgQuality();
    case ID_YM2612_HIGH_QUALITY:
      return ToggleYm2612Quality();
    case ID_PREVIOUS_RENDER:
      return StepRenderer(-1);
    case ID_NEXT_RENDER:
      return StepRenderer(1);
    case ID_WINDOWED_FULLSCREEN:
      return ToggleWindowedFullScreen();
    case ID_VSYNC:
      return ToggleVSync();
    case ID_STRETCH:
      return ToggleStretch();
    case ID_FORCE_SOFTWARE_BLIT:
      return ToggleSoftwareBlit();
    case ID_MOTION_BLUR:
      return ToggleFastBlur();
    case ID_SPRITE_LIMIT:
      // Only bit 0 decides whether the limit counts as on; the opposite state is requested as a
      // plain 0 or 1.
      return SetSpriteLimit((VdpRenderOptions.SpriteLimit & 1) ? 0 : 1);
    case ID_PINK_BACKGROUND:
      return TogglePinkBackground();
    case ID_LOCK_PALETTE:
      return ToggleLockPalette();
    case ID_SPRITE_BOXING:
      return ToggleSpriteBoxing();
    case ID_SPRITES_ALWAYS_ON_TOP:
      return ToggleSpritesOnTop();
    case ID_SHOW_FRAMERATE_KEY:
      FpsEnabled = !FpsEnabled;
      return 0;
    case ID_FRAMESKIP_AUTO:
      return SetFrameSkip(-1);
    case ID_FRAMESKIP_INCREASE:
      // The cycle runs from -1, the automatic setting, to 8. Increasing from 8 goes to -1, and
      // decreasing from -1 goes to 8.
      return SetFrameSkip(FrameSkip >= 8 ? -1 : FrameSkip + 1);
    case ID_FRAMESKIP_DECREASE:
      return SetFrameSkip(FrameSkip <= -1 ? 8 : FrameSkip - 1);
    case ID_SLOW_MODE:
      return ToggleSlowMode();
    case ID_WAV_DUMP:
      return WavDumpCommand();
    case ID_GYM_DUMP:
      return GymDumpCommand();
    case ID_PLAY_GYM:
      return PlayGymCommand();
    case ID_NEVER_SKIP_FRAME:
      return ToggleNeverSkipFrame();
    case ID_SRAM_ENABLED:
      return ToggleSramEnabled();
    case ID_PROPER_ASPECT_RATIO:
      return ToggleProperAspectRatio();
    case ID_ABOUT:
      return AboutCommand();
    case ID_SPEED_UP:
      return SpeedUp();
    case ID_SLOW_DOWN:
      return SlowDown();
    default:
      return kNotAnAction;
  }
}

}  // namespace

int ActionCommand(int id) {
  // The groups are asked in turn, and the first that knows the identifier ends the search. A
  // result equal to kNotAnAction would send a command already carried out on to the next group, so
  // no action may return it.
  int r = GameCommand(id);
  if (r == kNotAnAction) r = CaptureCommand(id);
  return r != kNotAnAction ? r : SettingsCommand(id);
}

int UnhandledCommandNotice(int id) {
  // Zero and negative identifiers name no command and are ignored without a message.
  if (id <= 0) return 0;
  // The hotkey list names nearly every command; the rest are named here.
  // The menu names the rest (as the user reads it, translated).
  std::string name;
  // Record numbers count from 1, so the table is read at record - 1, and only when the record is
  // positive.
  int record = HotkeyRecordOfCommand(id);
  const MenuItem* item = MainMenu.Root.Find(id);
  // The hotkey description comes first, then the menu label. If both are missing or the label is
  // empty, the number is shown, as in "Command 123".
  if (record > 0 && HotkeyTable[record - 1].Description) name = HotkeyTable[record - 1].Description;
  else if (item && !item->Label().empty()) name = item->Label();
  else name = FormatText("Command %d", id);
  return Unavailable(name.c_str());
}
