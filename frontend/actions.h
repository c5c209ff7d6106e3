// Command actions of the main window: the game and machine commands (open,
// close, recent ROMs, resets, region, pause, state slots) and the settings
// switches (sound, video, layers, display, speed). Each runs on the main
// thread from the window procedure's command dispatch; most end by
// rebuilding the menu so that its marks follow the settings.
#pragma once
#include <cstdint>
#include <string>

#include "frontend/config_settings.h"  // StateSlot, the add-ons' chip switches, the RAM cartridge, SoftwareBlit
#include "frontend/file_dialog_rom.h"  // ShowOpenRomDialog
#include "frontend/command_line.h"         // OpenRom, ResolveRomPath
#include "host/host_platform.h"
#include "frontend/menu.h"                 // MenuBarWidth
#include "rerecord/files.h"            // the state files
#include "host/shell_links.h"          // kNotAnAction

// ---- Shared by every action ------------------------------------------------
// Makes slot (0-10) the current one; tells whether its file exists when
// asked to for that case.
void SelectStateSlot(int slot, bool showOccupied, bool showEmpty);
// The state file of a slot (0-10) for the running game. StateSlot ("State
// Number") is 10 after Save Backup State.
std::string SlotFileName(int slot);
// Help: the manual program ("Kivo manual path") started with one page of
// the manual as its argument; nothing when the program cannot be read.
// Returns the started process's id, 0 when none was started.
int OpenManualPage(const std::string& page);
// The text shown for a translated message: the value of key in the current
// language, defaultText when there is none. Every on-screen text of the
// actions goes through here.
std::string ActionText(const std::string& key, const std::string& defaultText);
// Looks text up (key and default the same) and shows it on screen.
void ShowTranslated(const std::string& text);
void ShowTranslated(const std::string& key, const std::string& defaultText);
// A format that is looked up: the translation when it has the same
// conversions as the English format, else the English format (a translation
// file cannot make the formatting read the wrong argument).
std::string ActionFormat(const std::string& format);
// Whether a translated format has the conversions of the English one.
bool FormatMatches(const std::string& translated, const std::string& format);
// printf-style formatting into a std::string.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// In full screen: switches to windowed mode with the current renderer and
// remembers to come back (FullScreenLeftForDialog).
void LeaveFullScreen();
// Refuses a command while the netplay client's session dialog is open (a box
// tells the user); 1 refuse, 0 allow.
int NetplayBlockNotice();
// A frame runs (a command sent from a script's memory hook or a debugger
// stop): commands that change the machine or re-initialise its chips are
// refused then.
bool MachineBusy();
// FrameCount, LagCount, LagCountTotal := 0; no frame search runs or is kept.
void CounterReset();
// The command actions: the result of the command, or kNotAnAction when the
// identifier is not one of them.
int ActionCommand(int id);
// The capture commands (screenshots, AVI); kNotAnAction for other ids.
int CaptureCommand(int id);
// Tells the user that a command nothing handles (its tool or dialog is not
// built yet) is not available, instead of doing nothing silently.
int UnhandledCommandNotice(int id);

// ---- Game and machine ------------------------------------------------------
// OpenRom (a game by name, or the "Open ROM" dialog when the name is empty:
// 1 a system started, 0 nothing opened, -1 the file was taken but no system
// started) is declared with the command line.
// What Open ROM without a name runs (ShowOpenRomDialog; tests replace it).
extern int (*OpenRomDialogHook)();
int CloseRomCommand();
int BootCd();
// Stops an open movie and moves the running CD system's tray (an image's
// tray closing asks for the disc to put in).
int OpenCloseCd();
// CD drive n of the drives found (commands 40200-40207): it becomes the
// current one ("CD Drive"); a number past the drives found changes nothing.
// The menu is rebuilt in both cases. 1 when the drive changed.
int SelectCdDrive(int n);
int SetCdRamCart(int code);
int HardReset();
int ResetCpu(int id);
int SetCountry(int region);
int SetCountryOrder(int entry);
int TogglePerfectCdSync();
int TogglePause();
int SeekToFrameCommand();

int GetHelp();

// Frame search (FrameSearchSteps, FrameSearchResultValid and its commands).
#include "frontend/frame_search.h"

// ---- Sound -----------------------------------------------------------------
// Rebuilds the sound output for the current "Rate", "Stereo" and region with
// the YM2612 and PSG registers as they were; 1 on success, 0 when the output
// cannot be started (sound stays disabled).
int ReinitSoundKeepingRegisters();
int ToggleSound();
int SetSoundRate(int index);
int ToggleStereo();
int ToggleSoftenFilter();
int ToggleHogCpu();
int ToggleZ80();
int ToggleYm2612();
int TogglePsg();
int ToggleDac();
int TogglePcm();
int TogglePwm();
int ToggleCdda();
int ToggleYm2612Quality();
int ToggleDacQuality();
int TogglePsgQuality();

// ---- Video -----------------------------------------------------------------
// One step through the renderer cycle (-1 previous, +1 next); 1 when the
// renderer changed.
int StepRenderer(int direction);
// The renderer cycle's order; 2xSaI is left out with 32-bit output.
int RendererCycleIndex(int renderer);
int SetWindowScaleCommand(int scale);
void ResizeWindowToScale();
int ToggleWindowedFullScreen();
int ToggleVSync();
int ToggleStretch();
int ToggleSoftwareBlit();
int ToggleFastBlur();
int SetSpriteLimit(int value);
int TogglePinkBackground();
int ToggleLockPalette();
int ToggleLayer(int index);
int ToggleLayerSwap(int index);
int TogglePriorityLayer(int index);
int ToggleSpriteBoxing();
int ToggleSpritesOnTop();
int ToggleDisplayOption(int id);

// ---- Sound logging, small switches, About ---------------------------------
// Start or stop the WAV / GYM dump (a message says why nothing starts).
int WavDumpCommand();
int GymDumpCommand();
// With no game: stops GYM playback, or asks for a GYM file and plays it.
int PlayGymCommand();
int ToggleNeverSkipFrame();
int ToggleSramEnabled();
int ToggleProperAspectRatio();
int AboutCommand();

// ---- Speed -----------------------------------------------------------------
int SetFrameSkip(int n);
int SetLatencyCompensation(int n);
int ToggleSlowMode();
int SetSlowSpeed(int speed);
int SpeedUp();
int SlowDown();
// The label of a slow-mode speed ("50%" ...), empty for a speed not listed.
std::string SlowSpeedLabel(int speed);
