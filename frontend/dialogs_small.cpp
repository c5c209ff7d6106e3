// The small dialogs: Volume Control (modeless), the AVI split-size prompt
// and About; and the registration of every dialog command.
#include "core/services.h"
#include "frontend/dialogs.h"
#include "frontend/menu.h"
#include "host/window_proc.h"
#include "host/capture.h"
#include "host/command_ids.h"
#include "host/host_platform.h"
#include "host/ini_file.h"
#include "host/present.h"
#include "host/sound_output.h"
#include "mars/mars.h"
#include "segacd/segacd.h"
#include "sound/sound.h"

// ---- Volume Control ------------------------------------------------------------

const char* const VolumeDialog::kLabels[kSliders] = {"MASTER", "YM2612", "PSG", "DAC", "PCM", "CDDA", "PWM"};
// Owns the window for as long as it is open; a non-null pointer also stops the command from
// opening a second one.
std::unique_ptr<VolumeDialog> VolumeWindow;

VolumeDialog::VolumeDialog() {
  // Taken when the window opens, since Moved changes the volumes directly and Cancel needs the old
  // ones.
  for (int i = 0; i < kSliders; ++i) Snapshot[i] = *Volume(i);
}

// The order of the cases must match kLabels. Every index beyond 5 gives the PWM volume, so callers
// that write check the range first.
int* VolumeDialog::Volume(int slider) const {
  switch (slider) {
    case 0: return &MasterVolume;
    case 1: return &Ym2612Volume;
    case 2: return &PsgVolume;
    case 3: return &DacVolume;
    case 4: return &PcmVolume;
    case 5: return &CddaVolume;
    default: return &PwmVolume;
  }
}

int VolumeDialog::Position(int slider) const {
  // The file allows volumes up to 511: those show at the top.
  int p = 256 - *Volume(slider);
  // Volume 100 shows at 156, while 300 gives -44 and shows at 0. Only the display is clamped: the
  // stored 300 stays until the slider moves.
  return p < 0 ? 0 : p > 256 ? 256 : p;
}

void VolumeDialog::Moved(int slider, int position) {
  if (slider < 0 || slider >= kSliders) return;
  position = position < 0 ? 0 : position > 256 ? 256 : position;
  *Volume(slider) = 256 - position;
}

void VolumeDialog::Ok() { Closed = true; }

void VolumeDialog::Cancel() {
  // Restores the exact numbers, including volumes above 256 that no slider position can express.
  for (int i = 0; i < kSliders; ++i) *Volume(i) = Snapshot[i];
  Closed = true;
}

// The counterpart of VolumeControlCommand: it hides the cursor, lowers the depth and frees the
// window. Ok and Cancel only set Closed, so the dialog is never destroyed inside its own method.
void VolumeWindowSettle() {
  if (!VolumeWindow || !VolumeWindow->Closed) return;
  if (FullScreen == 1)
    while (ShowCursorCount(false) >= 0) {}
  --ModalDialogDepth;
  VolumeWindow.reset();
}

int VolumeControlCommand() {
  if (VolumeWindow) return 0;
  if (FullScreen == 1)
    while (ShowCursorCount(true) < 0) {}
  VolumeWindow = std::make_unique<VolumeDialog>();
  // Counted like a modal dialog, although the command returns at once; VolumeWindowSettle takes
  // the count back.
  ++ModalDialogDepth;
  return 0;
}

// ---- AVI split size ----------------------------------------------------------------

void AviSplitDialog::Load() { Field = std::to_string(AviSplitMb); }

void AviSplitDialog::Ok() {
  // Text without a leading number reads as 0, so "abc" and "-5" both store 0, while 5000 is held
  // at 1953 below.
  int v = ReadSignedField(Field);
  if (v < 0) v = 0;
  // Files above 1953 MB pass the limit of the AVI index.
  if (v > 1953) v = 1953;
  AviSplitMb = v;
  IniFile ini;
  std::string path = ProgramFolder + "Kivo.cfg";
  // The file is read first so that saving it again changes this one key and keeps the others.
  ini.Load(path);
  ini.SetInt("General", "AVI Split MB", v);
  ini.Save(path);
  BuildMainMenu();
  Closed = true;
}

int AviSplitCommand() {
  AviSplitDialog d;
  d.Load();
  RunModalDialog(d);
  return 0;
}

// ---- About ---------------------------------------------------------------------------

const char* const kAboutHeading = "Kivo\nA re-recording emulator of the Sega Genesis / Mega Drive,\nSega CD / Mega CD and 32X";
const char* const kAboutCredits =
    "Kivo emulates the 68000, Z80, VDP, YM2612 and PSG of the console, with the CD and 32X add-ons.\r\n"
    "\r\n"
    "Built with SDL2, Dear ImGui, Lua 5.1, libarchive, libpng and zlib.\r\n"
    "\r\n"
    "Movies, save states, frame advance, RAM search and watch, the hex editor and Lua scripts make it a tool "
    "for tool-assisted play.";

int AboutDialogCommand() {
  AboutDialog d;
  // There is nothing to load; the dialog shows fixed text and stores nothing.
  RunModalDialog(d);
  return 0;
}

// ---- Commands --------------------------------------------------------------------------

namespace {

// One handler serves all the dialogs and picks by id. Every id here must also be in the list of
// RegisterDialogCommands: one listed there without a case would open nothing and return 0.
int DialogCommand(int id) {
  switch (id) {
    case ID_GENERAL_OPTIONS: return GeneralOptionsCommand();
    case ID_DIRECTORIES: return DirectoriesCommand();
    case ID_BIOS_MISC_FILES: return FilesCommand();
    case ID_COLOR_ADJUST: return ColorAdjustCommand();
    case ID_INPUT_SETTINGS: return InputSettingsCommand();
    case ID_VOLUME_CONTROL: return VolumeControlCommand();
    case ID_SPLIT_AVI: return AviSplitCommand();
    case ID_ABOUT: return AboutDialogCommand();
    default: return 0;
  }
}

}  // namespace

void RegisterDialogCommands() {
  for (int id : {ID_GENERAL_OPTIONS, ID_DIRECTORIES, ID_BIOS_MISC_FILES, ID_COLOR_ADJUST, ID_INPUT_SETTINGS,
                 ID_VOLUME_CONTROL, ID_SPLIT_AVI, ID_ABOUT})
    RegisterCommand(id, id, DialogCommand);
}
