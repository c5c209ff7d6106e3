// The option dialogs: General Options, Directories, Files and Color
// adjustment, and what every dialog of the main window shares.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/services.h"
#include "core/settings.h"
#include "host/shell_settings.h"
#include "core/system.h"
#include "frontend/actions.h"
#include "frontend/config_settings.h"
#include "frontend/dialogs.h"
#include "host/file_dialog.h"
#include "frontend/language.h"
#include "frontend/menu.h"
#include "host/window_proc.h"
#include "host/host_platform.h"
#include "host/osd.h"
#include "host/present.h"
#include "host/redraw.h"
#include "sound/sound.h"
#include "video/vdp/color_tables.h"
#include "video/vdp/vdp.h"

// Stays null until a platform or a test installs a runner; RunModalDialog copes with null.
DialogRunner DialogHost;

void RunModalDialog(DialogModel& dialog, bool showCursor) {
  // Decided once, so the cursor is hidden again at the end exactly when it was shown here, even if
  // FullScreen changes while the dialog is open.
  bool full = FullScreen == 1 && showCursor;
  if (full)
    while (ShowCursorCount(true) < 0) {}
  // Raised before the runner starts and lowered only after the dialog has closed, so nested
  // dialogs each count one.
  ++ModalDialogDepth;
  if (DialogHost) DialogHost(dialog);
  // Without a platform to draw it, the dialog closes as if cancelled.
  if (!dialog.Closed) dialog.CloseRequest();
  --ModalDialogDepth;
  if (full)
    while (ShowCursorCount(false) >= 0) {}
}

// A single mark is dropped, also at the very end of the text; of a pair one is kept. "Save &&
// &Quit" becomes "Save & Quit".
std::string DialogLabel(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  return out;
}

std::string DialogText(const std::string& key, const std::string& defaultText) {
  std::string t = LookupText(key, defaultText);
  // The tab and what follows are cut before the marks are removed: "&Open\tCtrl+O" gives "Open".
  size_t tab = t.find('\t');
  if (tab != std::string::npos) t.resize(tab);
  return DialogLabel(t);
}

double ReadScaleFactorField(const std::string& text) {
  // The limit counts leading blanks too. The cut does no harm to what Load writes: 1.5 is shown as
  // "1.50000000", exactly 10 characters, and 10 or more only loses its last decimal.
  std::string t = text.substr(0, 10);
  size_t b = 0;
  while (b < t.size() && (t[b] == ' ' || t[b] == '\t')) ++b;
  const char* first = t.data() + b;
  const char* last = t.data() + t.size();
  // std::from_chars accepts a minus sign but no plus sign, so the plus is stepped over here.
  if (first < last && *first == '+') ++first;
  double v = 0;
  auto r = std::from_chars(first, last, v);
  // Text after the number is ignored, so "2x" reads as 2. Values out of range, infinities and NaN
  // all become 0, which callers treat as no usable factor.
  if (r.ec != std::errc() || !std::isfinite(v)) return 0;
  return v;
}

int ReadSignedField(const std::string& text) {
  size_t b = 0;
  while (b < text.size() && (text[b] == ' ' || text[b] == '\t')) ++b;
  bool negative = false;
  // At most one sign is taken; "--5" leaves no digit after it and reads as 0.
  if (b < text.size() && (text[b] == '-' || text[b] == '+')) negative = text[b++] == '-';
  long long v = 0;
  for (; b < text.size() && text[b] >= '0' && text[b] <= '9'; ++b) {
    v = v * 10 + (text[b] - '0');
    // Holding the value at 2^32 keeps the next multiplication far inside long long however many
    // digits follow, and is still beyond the int range, so the checks below saturate it.
    if (v > 1LL << 32) v = 1LL << 32;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

unsigned ReadUnsignedField(const std::string& text) {
  size_t b = 0;
  while (b < text.size() && (text[b] == ' ' || text[b] == '\t')) ++b;
  unsigned long long v = 0;
  for (; b < text.size() && text[b] >= '0' && text[b] <= '9'; ++b) {
    v = v * 10 + static_cast<unsigned>(text[b] - '0');
    // Clamped after every digit, so a long run of digits ends at the unsigned maximum instead of
    // wrapping. A minus sign is no digit, so "-5" reads as 0.
    if (v > std::numeric_limits<unsigned>::max()) v = std::numeric_limits<unsigned>::max();
  }
  return static_cast<unsigned>(v);
}

void DialogHelp(const std::string& page) {
  if (OpenManualPage(page) != 0) return;
  HostMessageBox("You need to configure the Manual Path to have help", "info", kMbOk);
}

// ---- General Options ---------------------------------------------------------

void GeneralOptionsDialog::Load() {
  LoadLanguageList();
  // The control has the same name as the setting and hides it inside the method; without the ::
  // this line would assign the control to itself.
  AutoFixChecksum = ::AutoFixChecksum != 0;
  AutoPause = ::AutoPause != 0;
  FastBlur = FastBlurEnabled != 0;
  ShowLed = LedEnabled != 0;
  Fps = FpsEnabled != 0;
  // A style word holds the colour in bits 1-2, transparency in bit 3 and double size in bit 4. For
  // example 0x14 is double size, not transparent, colour (0x14 >> 1) & 3 = 2.
  FpsDouble = (FpsStyle & 0x10) != 0;
  FpsTransparent = (FpsStyle & 0x08) != 0;
  FpsColor = (FpsStyle >> 1) & 3;
  Message = MessageEnabled != 0;
  MessageDouble = (MessageStyle & 0x10) != 0;
  MessageTransparent = (MessageStyle & 0x08) != 0;
  MessageColor = (MessageStyle >> 1) & 3;
  IntroColor = FreeModeColor & 7;
  DisableIntro = IntroStyle == 0;
  DisableBlueScreen = ::DisableBlueScreen != 0;
  char buf[64];
  // Eight decimals are enough for an untouched field to read back as the same float between 0.25
  // and 16, so Ok sees no change of scale.
  std::snprintf(buf, sizeof buf, "%.8f", static_cast<double>(ScreenScaleFactor));
  ScaleFactor = buf;
  FrameCounter = FrameCounterEnabled != 0;
  FrameCounterFrames = ::FrameCounterFrames != 0;
  LagCounter = LagCounterEnabled != 0;
  LagCounterFrames = ::LagCounterFrames != 0;
  ShowInput = ShowInputEnabled != 0;
  AutoBackup = AutoBackupEnabled != 0;
  MovieReadOnly = MovieDefaultReadOnly != 0;
  MovieAutoClose = ::MovieAutoClose != 0;
  MovieStateNames = MovieBasedStateNames != 0;
  // A stored position that matches none of the four corners shows as bottom-right, and OK then
  // stores that corner.
  CounterCorner = 3;
  for (int i = 0; i < 4; ++i)
    if (FrameCounterPosition == kCounterCorners[i]) CounterCorner = i;
  FrameAdvanceDelay = std::to_string(FrameAdvanceDelayFactor);
  FullScreenWidth = std::to_string(FullScreenXResolution);
  FullScreenHeight = std::to_string(FullScreenYResolution);
}

void GeneralOptionsDialog::Ok() {
  // Kept to tell at the end whether the window has to be resized.
  float oldScale = ScreenScaleFactor;
  // Clears only bits 1-2 before setting the colour, so the other style bits survive: 0x18 with
  // colour 3 becomes 0x1E.
  FpsStyle = (FpsStyle & ~6) | ((FpsColor & 3) << 1);
  MessageStyle = (MessageStyle & ~6) | ((MessageColor & 3) << 1);
  FreeModeColor = IntroColor & 7;
  // Clearing the box picks style 2 only if the intro was off; another nonzero style is kept.
  if (DisableIntro) IntroStyle = 0;
  else if (IntroStyle == 0) IntroStyle = 2;
  // Comes last on purpose: colour 0 turns the intro off whatever the box says, and the next Load
  // shows the box ticked.
  if (FreeModeColor == 0) IntroStyle = 0;
  ::AutoFixChecksum = AutoFixChecksum;
  ::AutoPause = AutoPause;
  FastBlurEnabled = FastBlur;
  LedEnabled = ShowLed;
  FpsEnabled = Fps;
  FpsStyle = FpsDouble ? FpsStyle | 0x10 : FpsStyle & ~0x10;
  FpsStyle = FpsTransparent ? FpsStyle | 0x08 : FpsStyle & ~0x08;
  MessageEnabled = Message;
  MessageStyle = MessageDouble ? MessageStyle | 0x10 : MessageStyle & ~0x10;
  MessageStyle = MessageTransparent ? MessageStyle | 0x08 : MessageStyle & ~0x08;
  ::DisableBlueScreen = DisableBlueScreen;
  FrameCounterEnabled = FrameCounter;
  ::FrameCounterFrames = FrameCounterFrames;
  LagCounterEnabled = LagCounter;
  ::LagCounterFrames = LagCounterFrames;
  ShowInputEnabled = ShowInput;
  AutoBackupEnabled = AutoBackup;
  // Anything outside 0-2 is stored as the bottom-right corner, so a bad index never reaches the
  // table.
  FrameCounterPosition = kCounterCorners[CounterCorner >= 0 && CounterCorner < 3 ? CounterCorner : 3];
  FullScreenXResolution = ReadSignedField(FullScreenWidth);
  FullScreenYResolution = ReadSignedField(FullScreenHeight);
  // A factor the window cannot take (zero, negative, not a number) keeps
  // the window as it is; others are held within the sizes the file allows.
  double scale = ReadScaleFactorField(ScaleFactor);
  // For example 0.1 becomes 0.25, 20 becomes 16, and an empty field leaves the old factor.
  if (scale > 0) ScreenScaleFactor = static_cast<float>(scale < 0.25 ? 0.25 : scale > 16 ? 16 : scale);
  MovieDefaultReadOnly = MovieReadOnly;
  ::MovieAutoClose = MovieAutoClose;
  MovieBasedStateNames = MovieStateNames;
  unsigned delay = ReadUnsignedField(FrameAdvanceDelay);
  // The factor is held within 1-8000: an empty field or 0 gives 1, 9000 gives 8000.
  FrameAdvanceDelayFactor = delay == 0 ? 1 : delay > 8000 ? 8000 : static_cast<int>(delay);
  BuildMainMenu();
  // Both values are floats, so an unchanged factor compares equal and the window is left alone.
  if (ScreenScaleFactor != oldScale) ResizeWindowToScale();
  Closed = true;
}

int GeneralOptionsCommand() {
  GeneralOptionsDialog d;
  d.Load();
  RunModalDialog(d);
  return 0;
}

// ---- Directories and Files ------------------------------------------------------

void PathsDialog::Load() {
  LoadLanguageList();
  // The edits work on copies; the settings change only in Ok, so Cancel simply closes.
  for (PathField& f : Fields) f.Text = *f.Target;
}

void PathsDialog::Ok() {
  for (PathField& f : Fields) *f.Target = f.Text.substr(0, 1024);
  Closed = true;
}

DirectoriesDialog::DirectoriesDialog() {
  // The entries follow the member order of PathField. The last member is the edit's text, which
  // Load replaces with the setting, so Load must run before the dialog is shown.
  Fields = {
      {"Save static", "SAVE STATE", "Save path", &SavePath, "ks0", "Save state directory", "Save state files", "*.ks?", "", ""},
      {"Sram static", "SRAM BACKUP", "SRAM path", &SramPath, "srm", "SRAM backup directory", "SRAM backup files", "*.srm", "", ""},
      {"Bram static", "BRAM BACKUP", "BRAM path", &BramPath, "brm", "BRAM backup directory", "BRAM backup files", "*.brm", "", ""},
      {"Wav static", "WAV DUMP", "Dump path", &DumpPath, "wav", "Sound WAV dump directory", "Sound WAV dump files", "*.wav", "", ""},
      {"Gym static", "GYM DUMP", "Dump GYM path", &DumpGymPath, "gym", "GYM dump directory", "GYM dump files", "*.gym", "", ""},
      {"Shot static", "SCREEN SHOT", "Screen Shot path", &ScreenShotPath, "bmp", "Screen-shot directory", "Screen-shot files", "*.bmp", "", ""},
      {"Patch static", "PAT PATCH", "Patch path", &PatchPath, "pat", "PAT Patch directory", "PAT Patch files", "*.pat", "", ""},
      {"IPS static", "IPS PATCH", "IPS Patch path", &IpsPatchPath, "ips", "IPS Patch directory", "IPS Patch files", "*.ips", "", ""},
      {"", "MOVIE", "Movie path", &MoviePath, "kmv", "Movie directory", "Kivo Movie files", "*.kmv", "", ""},
      {"", "WATCHES", "Watch path", &WatchPath, "wch", "Ram Watch directory", "Kivo WATCH files", "*.wch", "", ""},
      {"Lua static", "LUA SCRIPT", "Lua path", &LuaPath, "lua", "Lua script directory", "Lua script files", "*.lua", "", ""},
  };
}

bool DirectoriesDialog::Change(size_t i) {
  if (i >= Fields.size()) return false;
  PathField& f = Fields[i];
  // A cancelled chooser returns here with the edit unchanged.
  if (!SelectDirectoryDialog(f.Extension, f.Text, f.ChooserTitle, {{f.FilterName, f.FilterPattern}})) return false;
  // The chosen folder comes back through the shared ShellTextBuffer; copy it before anything else
  // can write there.
  f.Text = ShellTextBuffer;
  return true;
}

FilesDialog::FilesDialog() {
  static const char* kBios = "bios files";
  // The order is tied to kGroupStart: entry 0 is Genesis, 1-3 are 32X, 4-6 Sega CD and 7-8 misc.
  // Inserting or moving an entry means adjusting that table.
  Fields = {
      {"Genesis bios static", "Genesis", "Genesis Bios", &GenesisBiosPath, "bin", "Genesis bios file", kBios, "*.bin", "genesis.bin", ""},
      {"M68000 bios static", "M68000", "32X 68000 Bios", &Mars68kBiosPath, "bin", "32X M68000 bios file", kBios, "*.bin", "32X_G_bios.bin", ""},
      {"M SH2 bios static", "Master SH2", "32X Master SH2 Bios", &MarsMasterBiosPath, "bin", "32X Master SH2 bios file", kBios, "*.bin", "32X_M_bios.bin", ""},
      {"S SH2 bios static", "Slave SH2", "32X Slave SH2 Bios", &MarsSlaveBiosPath, "bin", "32X Slave SH2 bios file", kBios, "*.bin", "32X_S_bios.bin", ""},
      {"US bios static", "USA", "USA CD Bios", &UsaCdBiosPath, "bin", "USA CD bios file", kBios, "*.bin", "us_scd1_9210.bin", ""},
      {"EU bios static", "Europe", "EUROPE CD Bios", &EuropeCdBiosPath, "bin", "EUROPEAN CD bios file", kBios, "*.bin", "eu_mcd1_9210.bin", ""},
      {"JA bios static", "Japan", "JAPAN CD Bios", &JapanCdBiosPath, "bin", "JAPAN CD bios file", kBios, "*.bin", "jp_mcd1_9112.bin", ""},
      {"Ludexa static", "Ludexa", "Ludexa path", &LudexaPath, "chm", "Offline help file", "html help files", "*.chm", "Ludexa.chm", ""},
      {"Manual static", "Manual", "Kivo manual path", &ManualPath, "exe", "Kivo Manual", "executable files", "*.exe", "Manual.exe", ""},
  };
}

bool FilesDialog::Change(size_t i) {
  if (i >= Fields.size()) return false;
  PathField& f = Fields[i];
  FileDialogRequest r;
  r.Title = f.ChooserTitle;
  r.Filter = {{f.FilterName, f.FilterPattern}};
  // Only the BIOS entries use "bin"; the help file and the manual keep their single filter.
  if (std::string(f.Extension) == "bin") r.Filter.push_back({"All Files", "*.*"});
  r.DefaultExtension = f.Extension;
  // The save dialog's rules (an existing folder, no question for an
  // existing file) pick a file that is only read.
  r.AcceptLabel = "Choose";
  std::string folder;
  // Starts in the folder part of the edit's path, or at the text itself when no folder can be
  // taken from it.
  r.InitialFolder = FolderOfPath(f.Text, folder) ? folder : f.Text;
  // Goes in as the suggested name and comes back as the choice. The suggestion is the preset, not
  // the file named in the edit.
  std::string name = f.PresetName;
  // This chooser does not pass through RunModalDialog, so it is counted by hand; the count is
  // lowered before the early return below.
  ++ModalDialogDepth;
  bool chosen = SaveFileDialog(name, r);
  --ModalDialogDepth;
  if (!chosen) return false;
  f.Text = name;
  return true;
}

int DirectoriesCommand() {
  DirectoriesDialog d;
  d.Load();
  // With false the cursor is left as it is, even in full screen.
  RunModalDialog(d, false);
  return 0;
}

int FilesCommand() {
  FilesDialog d;
  d.Load();
  RunModalDialog(d, false);
  return 0;
}

// ---- Color adjustment --------------------------------------------------------------

void ColorAdjustDialog::Load() {
  LoadLanguageList();
  ContrastValue = Contrast;
  BrightnessValue = Brightness;
  GreyscaleBox = Greyscale != 0;
  InvertBox = Invert != 0;
}

void ColorAdjustDialog::Default() {
  // Touches the controls only, so the picture keeps its colours until Apply.
  ContrastValue = BrightnessValue = 100;
  GreyscaleBox = InvertBox = false;
}

void ColorAdjustDialog::Apply() {
  // Out-of-range values are held within 0-200 as they are stored: 250 becomes 200.
  Contrast = ContrastValue < 0 ? 0 : ContrastValue > 200 ? 200 : ContrastValue;
  Brightness = BrightnessValue < 0 ? 0 : BrightnessValue > 200 ? 200 : BrightnessValue;
  Greyscale = GreyscaleBox;
  Invert = InvertBox;
  // Must follow the four assignments, since the tables are built from the settings and not from
  // the controls.
  BuildColorTables();
  if (SystemFlags.LoadedGame) {
    // Set before the redraw, which would otherwise run without seeing the flag. With no game
    // loaded there is no picture to bring up to date.
    Vdp.CramDirty = 1;
    RedrawScreen();
  }
}

void ColorAdjustDialog::Close() {
  BuildMainMenu();
  Closed = true;
}

int ColorAdjustCommand() {
  ColorAdjustDialog d;
  d.Load();
  RunModalDialog(d);
  return 0;
}
