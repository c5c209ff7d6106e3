// The input settings dialog and the key dialog of one pad.
#include "core/controller.h"
#include "frontend/dialogs.h"
#include "host/main_loop.h"
#include "frontend/menu.h"
#include "host/window_proc.h"
#include "host/hotkeys.h"
#include "host/input.h"
#include "host/pads.h"
#include "host/run_state.h"

namespace {

// Returns a reference, so Load reads and Ok writes the same field. Pads 0 and 1 sit on the ports
// themselves; pads 2-7 map to Pads[0] to Pads[5], for example pad 5 to Pads[3].
uint32_t& PadTypeOf(int pad) {
  if (pad == kPadP1) return ControllerPortBlock.Port1.PadType;
  if (pad == kPadP2) return ControllerPortBlock.Port2.PadType;
  return ControllerPortBlock.Pads[(pad - 2) % 6].PadType;
}

// StatusLine is handed over as a plain function without a dialog argument, so it finds its target
// here. Ok and CloseRequest clear the pointer, because the dialog lives on the stack of
// InputSettingsCommand.
InputSettingsDialog* openInputDialog;

void StatusLine(const std::string& text) {
  if (openInputDialog) openInputDialog->Status = text;
}

// Returns 0 and leaves the binding untouched when the capture yields nothing.
int CaptureBinding(HotkeyBinding& b) {
  CapturedKey k{b.Modifiers, b.VirtualKey, b.KeyCode};
  if (!InputCaptureHotkey(k)) return 0;
  b = {k.Modifiers, k.VirtualKey, k.KeyCode};
  return 1;
}

// The redefine buttons' order (Up, Down, Left, Right, A, B, C, Start, X, Y,
// Z, Mode) as keys of the configuration record.
constexpr int kButtonKeys[12] = {kKeyUp, kKeyDown, kKeyLeft, kKeyRight, kKeyA, kKeyB,
                                 kKeyC,  kKeyStart, kKeyX, kKeyY, kKeyZ, kKeyMode};

}  // namespace

void InputSettingsDialog::Load() {
  openInputDialog = this;
  Ready = InputInit() != 0;
  if (!Ready) return;
  // Bit 4 of a pad type marks the teamplayer and bit 0 the six-button pad: 0x11 is both, 0x10 a
  // teamplayer with a three-button pad.
  PortTeamplayer[0] = (PadTypeOf(kPadP1) >> 4) & 1;
  PortTeamplayer[1] = (PadTypeOf(kPadP2) >> 4) & 1;
  for (int line = 0; line < 8; ++line) SixButtons[line] = PadTypeOf(kInputDialogPads[line]) & 1;
  LeftRight = LeftRightEnabled != 0;
  BackgroundInput = ::BackgroundInput != 0;
  SkipLag = MainLoop.SkipLagEnabled != 0;
  HotkeyLines = InputFillHotkeyList();
  Selected.assign(HotkeyLines.size(), false);
}

bool InputSettingsDialog::PadEnabled(int line) const {
  if (line == 0 || line == 4) return true;
  return PortTeamplayer[line < 4 ? 0 : 1] == 1;
}

void InputSettingsDialog::RedefineKeys(int line) {
  if (line < 0 || line >= 8 || !PadEnabled(line)) return;
  InputShowPadDialog(SixButtons[line] == 1, kInputDialogPads[line]);
}

void InputSettingsDialog::ToggleSkipLag() {
  SkipLag = !SkipLag;
  // Ok does not store this option and CloseRequest does not bring the old value back.
  MainLoop.SkipLagEnabled = SkipLag;
}

bool InputSettingsDialog::ReassignEnabled() const {
  int n = 0;
  for (bool s : Selected) n += s;
  return n == 1;
}

bool InputSettingsDialog::EditEnabled() const {
  for (bool s : Selected)
    if (s) return true;
  return false;
}

void InputSettingsDialog::HotkeyButton(int action) {
  // Reassign needs exactly one selected line; the other actions take one or more.
  if (action == kHotkeyReassign ? !ReassignEnabled() : !EditEnabled()) return;
  std::vector<int> chosen;
  for (size_t i = 0; i < Selected.size(); ++i)
    if (Selected[i]) chosen.push_back(static_cast<int>(i));
  openInputDialog = this;
  // The edit returns the lines to show anew, each with its list index; an index outside the list
  // is skipped.
  for (const HotkeyListLine& l : InputEditSelectedHotkeys(chosen, action, CaptureBinding, StatusLine))
    if (l.Index >= 0 && static_cast<size_t>(l.Index) < HotkeyLines.size()) HotkeyLines[static_cast<size_t>(l.Index)] = l.Text;
}

void InputSettingsDialog::Ok() {
  // Without devices Load stopped before filling the controls, so storing them would overwrite the
  // settings with defaults.
  if (Ready) {
    PadTypeOf(kPadP1) = (static_cast<uint32_t>(PortTeamplayer[0] & 1) << 4) | static_cast<uint32_t>(SixButtons[0] & 1);
    PadTypeOf(kPadP2) = (static_cast<uint32_t>(PortTeamplayer[1] & 1) << 4) | static_cast<uint32_t>(SixButtons[4] & 1);
    for (int line : {1, 2, 3, 5, 6, 7}) PadTypeOf(kInputDialogPads[line]) = static_cast<uint32_t>(SixButtons[line] & 1);
    LeftRightEnabled = LeftRight;
    ::BackgroundInput = BackgroundInput;
  }
  // Comes after the pad types are stored, so that the table is built with the new ones.
  BuildMultitapTable();
  InputEnd();
  openInputDialog = nullptr;
  Closed = true;
}

void InputSettingsDialog::CloseRequest() {
  InputEnd();
  openInputDialog = nullptr;
  Closed = true;
}

int InputSettingsCommand() {
  {
    // The inner block destroys the dialog before the devices are set up again below.
    InputSettingsDialog d;
    d.Load();
    RunModalDialog(d);
  }
  // The main window takes the devices back.
  InputInit();
  BuildMainMenu();
  return 0;
}

// ---- The key dialog of one pad -------------------------------------------------

PadKeysDialog::PadKeysDialog(bool sixButton, int pad) : SixButton(sixButton), Pad(pad & 7) {
  // Edits go to this copy, so Cancel has nothing to undo.
  for (int k = 0; k < kPadButtons; ++k) Working[k] = PadKeyConfig[Pad][k];
}

// Translates the order of the buttons on screen into the order of the configuration record;
// Working must not be indexed by button directly.
InputKeyCode& PadKeysDialog::Key(int button) { return Working[kButtonKeys[button % 12]]; }

void PadKeysDialog::Redefine(int button) {
  if (button < 0 || button >= ButtonCount()) return;
  Prompt = std::string("Please Input Key for: ") + InputButtonName(40407 + button) + " Button";
  InputKeyCode code = InputCapturePadKey();
  // A zero code means that no key was captured, and the old one stays.
  if (code != 0) Key(button) = code;
  Prompt.clear();
}

std::string PadKeysDialog::Describe(int button) const {
  if (button < 0 || button >= ButtonCount()) return "";
  return std::string("Current Key for ") + InputButtonName(40407 + button) + " Button is:    " +
         InputKeyCodeName(Working[kButtonKeys[button]]);
}

void PadKeysDialog::Ok() {
  // Also copies the keys a three-button dialog does not offer; they still hold the values read at
  // the start.
  for (int k = 0; k < kPadButtons; ++k) PadKeyConfig[Pad][k] = Working[k];
  InputEnd();
  Closed = true;
}

void PadKeysDialog::Cancel() {
  InputEnd();
  Closed = true;
}

void InputShowPadDialog(bool sixButton, int pad) {
  PadKeysDialog d(sixButton, pad);
  // The dialog reads the devices itself.
  if (!InputInit()) return;
  RunModalDialog(d);
}
