// The sound logging commands (WAV and GYM dumps, GYM playback) and the
// small switches of the menus that have no other owner: never skipping a
// frame under automatic frame skip, the cartridge SRAM, the aspect ratio of
// the low-resolution mode; and the About box.
#include "core/memory.h"
#include "core/services.h"
#include "core/system.h"
#include "frontend/actions.h"
#include "host/file_dialog.h"
#include "frontend/menu.h"
#include "host/window_proc.h"
#include "host/host_platform.h"
#include "host/pacing.h"
#include "host/present.h"
#include "host/sound_output.h"
#include "sound/sound.h"

int WavDumpCommand() {
  if (WavDumping) WavStopDump();
  else if (!SystemFlags.LoadedGame) ShowTranslated("Load a game first to dump its sound");
  else WavStartDump();
  BuildMainMenu();
  return 0;
}

int GymDumpCommand() {
  if (GymDumping) GymStopDump();
  else if (!SystemFlags.LoadedGame) ShowTranslated("Load a game first to dump its sound");
  else GymStartDump();
  BuildMainMenu();
  return 0;
}

int PlayGymCommand() {
  LeaveFullScreen();
  if (SystemFlags.LoadedGame) {
    // A game owns the sound chips: playback would write over its registers.
    ShowTranslated("Close the game first to play a GYM file");
    return 0;
  }
  if (GymPlaying) {
    GymStopPlay();
  } else if (!SoundEnabled) {
    ShowTranslated("Turn sound on first to play a GYM file");
  } else {
    FileDialogRequest r;
    r.Title = "Play GYM";
    r.Filter = {{"GYM files", "*.gym"}, {"All Files", "*.*"}};
    r.InitialFolder = DumpGymPath;
    r.DefaultExtension = "gym";
    std::string name;
    if (OpenFileDialog(name, r) && !GymStartPlay(name.c_str()))
      ShowTranslated("Can't play this GYM file");
  }
  BuildMainMenu();
  return 0;
}

int ToggleNeverSkipFrame() {
  NeverSkipFrame = !NeverSkipFrame;
  BuildMainMenu();
  return 0;
}

int ToggleSramEnabled() {
  SramState.SramEnabled = SramState.SramEnabled ? 0 : 1;
  BuildMainMenu();
  return 0;
}

int ToggleProperAspectRatio() {
  ProperAspectRatio = !ProperAspectRatio;
  if (Platform) Platform->InvalidateWindow();
  BuildMainMenu();
  return 0;
}

int AboutCommand() {
  HostMessageBox("Kivo\n\nA re-recording emulator of the Genesis / Mega Drive family.", "About Kivo", kMbOk);
  return 0;
}
