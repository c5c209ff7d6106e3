// The option, input and small dialogs of the main window. Each dialog is a
// model that holds what its controls show and knows what every button does
// (which settings it writes, how it reads a field, what it validates); the
// platform only draws the controls and runs the dialog until it closes.
// The models are platform-free, so their rules are tested headless.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "host/input.h"

enum class DialogKind {
  kGeneralOptions,
  kDirectories,
  kFiles,
  kColorAdjust,
  kInputSettings,
  kPadKeys,
  kVolume,
  kAviSplit,
  kAbout,
};

struct DialogModel {
  virtual ~DialogModel() = default;
  virtual DialogKind Kind() const = 0;
  virtual const char* Title() const = 0;
  // The window's close box or Escape: by default closes without storing.
  virtual void CloseRequest() { Closed = true; }
  bool Closed = false;
};

// Runs a modal dialog until it is closed (the platform draws it). Tests
// install their own runner that works the controls.
using DialogRunner = void (*)(DialogModel& dialog);
extern DialogRunner DialogHost;
// Opens a modal dialog: the cursor shows in full screen (when showCursor),
// ModalDialogDepth counts it while it is open. Returns once it is closed.
void RunModalDialog(DialogModel& dialog, bool showCursor = true);

// Text of a control label without its mnemonic marks: "&OK" -> "OK", "&&" -> "&".
std::string DialogLabel(const std::string& text);
// The translated text of a control (key, default), without mnemonic marks
// and a trailing tab.
std::string DialogText(const std::string& key, const std::string& defaultText);

// ---- Shared field readers ---------------------------------------------------
// The first 10 characters read as a floating-point number; 0 when they do
// not begin with one.
double ReadScaleFactorField(const std::string& text);
// A signed decimal integer at the start of text (blanks first allowed); 0
// when there is none; saturates at the int range.
int ReadSignedField(const std::string& text);
// An unsigned decimal integer at the start of text; 0 when there is none.
unsigned ReadUnsignedField(const std::string& text);

// ---- General Options --------------------------------------------------------
struct GeneralOptionsDialog : DialogModel {
  DialogKind Kind() const override { return DialogKind::kGeneralOptions; }
  const char* Title() const override { return "General Options"; }
  // Fills the controls from the settings.
  void Load();
  // OK: stores every control into its setting (the menu is rebuilt and the
  // window resized when the scale changed), then closes.
  void Ok();
  void Cancel() { Closed = true; }

  bool AutoFixChecksum = false, AutoPause = false, FastBlur = false, ShowLed = false;
  bool Fps = false, FpsDouble = false, FpsTransparent = false;
  int FpsColor = 0;  // 0-3
  bool Message = false, MessageDouble = false, MessageTransparent = false;
  int MessageColor = 0;  // 0-3
  int IntroColor = 0;    // 0-7
  bool DisableIntro = false, DisableBlueScreen = false;
  std::string ScaleFactor;
  bool FrameCounter = false, FrameCounterFrames = false, LagCounter = false, LagCounterFrames = false;
  bool ShowInput = false, AutoBackup = false;
  bool MovieReadOnly = false, MovieAutoClose = false, MovieStateNames = false;
  int CounterCorner = 0;  // 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right
  std::string FrameAdvanceDelay, FullScreenWidth, FullScreenHeight;
};
// The frame-counter positions of the four corners (frame-buffer offsets).
constexpr int kCounterCorners[4] = {5392, 5650, 67216, 67470};

// ---- Directories and Files ----------------------------------------------------
// One edit with its "Change" button.
struct PathField {
  const char* Label;          // translation key of the label
  const char* LabelDefault;   // its text without a translation
  const char* Setting;        // the configuration key
  std::string* Target;        // the setting
  const char* Extension;      // the chooser's default extension
  const char* ChooserTitle;
  const char* FilterName;
  const char* FilterPattern;
  const char* PresetName;     // files: the name the dialog starts with
  std::string Text;           // the edit
};

struct PathsDialog : DialogModel {
  // Fills the edits from the settings.
  void Load();
  // "Change" for edit i: the folder or file dialog starting at the edit's
  // text; the choice replaces the text. False when nothing was chosen.
  virtual bool Change(size_t i) = 0;
  // OK: the edits (up to 1024 characters each) become the settings.
  void Ok();
  void Cancel() { Closed = true; }
  std::vector<PathField> Fields;
};

struct DirectoriesDialog : PathsDialog {
  DirectoriesDialog();
  DialogKind Kind() const override { return DialogKind::kDirectories; }
  const char* Title() const override { return "Directories Configuration"; }
  bool Change(size_t i) override;
};

struct FilesDialog : PathsDialog {
  FilesDialog();
  DialogKind Kind() const override { return DialogKind::kFiles; }
  const char* Title() const override { return "Files configuration"; }
  bool Change(size_t i) override;
  // The group captions in order (Genesis, 32X, Sega CD, misc) and the first
  // field of each group.
  static constexpr size_t kGroupStart[4] = {0, 1, 4, 7};
};

// ---- Color adjustment ----------------------------------------------------------
struct ColorAdjustDialog : DialogModel {
  DialogKind Kind() const override { return DialogKind::kColorAdjust; }
  const char* Title() const override { return "Color adjustment"; }
  void Load();
  // Default: the controls back to neutral; nothing is applied yet.
  void Default();
  // Apply: the settings take the controls, the colours are rebuilt and the
  // picture redrawn. The dialog stays open.
  void Apply();
  // Close: rebuilds the menu and closes; unapplied values are dropped.
  void Close();
  int ContrastValue = 100, BrightnessValue = 100;  // 0-200
  bool GreyscaleBox = false, InvertBox = false;
};

// ---- Input settings --------------------------------------------------------------
// The pad list of the dialog in its order: P1, P1B, P1C, P1D, P2, P2B, P2C,
// P2D, as pad indices of the key configuration.
constexpr int kInputDialogPads[8] = {0, 2, 3, 4, 1, 5, 6, 7};

struct InputSettingsDialog : DialogModel {
  DialogKind Kind() const override { return DialogKind::kInputSettings; }
  const char* Title() const override { return "Input Settings"; }
  // Sets the devices up for the dialog and fills the controls. When the
  // devices cannot be had the lists stay empty (Ready false).
  void Load();
  // Whether a pad's line (dialog order 0-7) is enabled: the first pad of
  // each port always, the others when that port has a teamplayer.
  bool PadEnabled(int line) const;
  // "Redefine Keys" of a pad line: the pad key dialog for the type the list
  // shows now (stored or not).
  void RedefineKeys(int line);
  // "Frame Advance skips lag frames": changes the setting at once.
  void ToggleSkipLag();
  // The hotkey list: selection and the four buttons.
  bool ReassignEnabled() const;
  bool EditEnabled() const;
  void HotkeyButton(int action);
  // OK: pad types, the two options, the multitap table; closes.
  void Ok();
  void CloseRequest() override;

  bool Ready = false;
  int PortTeamplayer[2] = {0, 0};  // 0 pad, 1 teamplayer
  int SixButtons[8] = {};          // dialog order
  bool BackgroundInput = false, LeftRight = false, SkipLag = false;
  std::vector<std::string> HotkeyLines;
  std::vector<bool> Selected;
  std::string Status;
};

// The key dialog of one pad ("Redefine 3 Button Input" / "... 6 ...").
struct PadKeysDialog : DialogModel {
  PadKeysDialog(bool sixButton, int pad);
  DialogKind Kind() const override { return DialogKind::kPadKeys; }
  const char* Title() const override {
    return SixButton ? "Redefine 6 Button Input" : "Redefine 3 Button Input";
  }
  // The buttons offered: 12 for six buttons, 8 for three.
  int ButtonCount() const { return SixButton ? 12 : 8; }
  // The redefine button i (0-11: Up, Down, Left, Right, A, B, C, Start, X,
  // Y, Z, Mode): waits for a key; a key replaces the button's key in the
  // working copy (a mouse click keeps the old one).
  void Redefine(int button);
  // "Current Key for ... is: ..." for a button under the mouse.
  std::string Describe(int button) const;
  InputKeyCode& Key(int button);
  void Ok();
  void Cancel();
  void CloseRequest() override { Cancel(); }

  bool SixButton;
  int Pad;
  InputKeyCode Working[12] = {};  // the pad's keys in configuration order
  std::string Prompt;
};
// Shows the key dialog of a pad modally and waits for it.
void InputShowPadDialog(bool sixButton, int pad);

// ---- Volume Control (modeless) -----------------------------------------------------
struct VolumeDialog : DialogModel {
  VolumeDialog();
  DialogKind Kind() const override { return DialogKind::kVolume; }
  const char* Title() const override { return "Volume Control"; }
  static constexpr int kSliders = 7;
  static const char* const kLabels[kSliders];
  int* Volume(int slider) const;
  // The slider's position: 256 - volume (louder higher), within 0-256.
  int Position(int slider) const;
  // A slider moved: its volume takes 256 - position at once.
  void Moved(int slider, int position);
  void Ok();
  void Cancel();  // brings back the volumes the window opened with
  void CloseRequest() override { Ok(); }
  int Snapshot[kSliders] = {};
};
// The open Volume Control window, or null.
extern std::unique_ptr<VolumeDialog> VolumeWindow;
// Ends the window once it is closed (the platform calls this after a frame).
void VolumeWindowSettle();

// ---- AVI split-size prompt ----------------------------------------------------------
struct AviSplitDialog : DialogModel {
  DialogKind Kind() const override { return DialogKind::kAviSplit; }
  const char* Title() const override { return "Input Prompt"; }
  void Load();
  // OK: the size (0 when negative or not a number) is stored and written
  // into Kivo.cfg at once; the menu is rebuilt.
  void Ok();
  void Cancel() { Closed = true; }
  std::string Field;
};
constexpr const char* kAviSplitPrompt = "Enter max size in megabytes. (recommended 1977 or less)";
constexpr const char* kAviSplitNote = "AVIs exceeding this size will be split into multiple files.";

// ---- About ----------------------------------------------------------------------------
struct AboutDialog : DialogModel {
  DialogKind Kind() const override { return DialogKind::kAbout; }
  const char* Title() const override { return "About Kivo"; }
  void Ok() { Closed = true; }
};
extern const char* const kAboutHeading;
extern const char* const kAboutCredits;

// ---- Help buttons -----------------------------------------------------------------------
// A Help button: the manual page, or the "info" box when there is no manual.
void DialogHelp(const std::string& page);

// ---- The commands -----------------------------------------------------------------------
int GeneralOptionsCommand();
int DirectoriesCommand();
int FilesCommand();
int ColorAdjustCommand();
int InputSettingsCommand();
int VolumeControlCommand();
int AviSplitCommand();
int AboutDialogCommand();
// Registers the commands above with the window's dispatch.
void RegisterDialogCommands();
