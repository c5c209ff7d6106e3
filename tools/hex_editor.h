// The hex editor: one memory area of the emulated machine as rows of 16
// bytes, in hexadecimal and as characters; typing, pasting, selection, copy,
// Go To, symbolic names and dumps. Up to ten editors can be open. This is
// the platform-free model; the windows draw it and feed it mouse, keys and
// clipboard text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct MemoryRegion {
  const char* Name = "";
  uint8_t* Host = nullptr;
  uint32_t CpuAddress = 0;
  uint32_t Size = 0;
  bool Active = false;
  uint8_t Swap = 0;  // byte i is host byte i ^ Swap
};
constexpr int kMemoryRegionCount = 12;
constexpr int kHexDefaultRegion = 1;  // "RAM 68K"
// Region n as it stands now (buffers and presence follow what runs).
MemoryRegion HexMemoryRegion(int n);

// Layout constants (pixels): character width, line height, cell width.
constexpr int kHexCharWidth = 8;
constexpr int kHexLineHeight = 17;
constexpr int kHexMaxWindows = 10;

class HexEditorInstance {
 public:
  HexEditorInstance();

  int RegionIndex() const { return region_; }
  MemoryRegion Region() const { return HexMemoryRegion(region_); }
  // "Region > name": shows region n from its start with no selection.
  void SetRegion(int n);

  // Bytes of the current region through its byte order (0 outside it).
  uint8_t ReadByte(uint32_t offset) const;
  void WriteByte(uint32_t offset, uint8_t value);

  void SetCursor(uint32_t offset);
  void ExtendSelection(uint32_t offset, bool newSelection);
  uint32_t Anchor() const { return anchor_; }
  uint32_t Cursor() const { return cursor_; }
  uint32_t SelectionCount() const { return count_; }
  uint32_t SelectionLow() const { return anchor_ < cursor_ ? anchor_ : cursor_; }
  uint32_t SelectionHigh() const { return anchor_ < cursor_ ? cursor_ : anchor_; }
  bool Selected(uint32_t offset) const {
    return count_ != 0 && offset >= SelectionLow() && offset <= SelectionHigh();
  }
  int Focus() const { return focus_; }
  void SetFocus(int area) { focus_ = area; }
  bool NibblePending() const { return nibblePending_; }
  uint8_t PendingNibble() const { return pendingNibble_; }

  // Mouse: client coordinates to an offset (sets the focus area); -1 none.
  int64_t HitTest(int x, int y);
  void MouseDown(int x, int y);
  void MouseMove(int x, int y);
  void MouseUp(int x, int y);
  bool Dragging() const { return dragging_; }

  // A typed character (ignored with Ctrl held).
  void TypeChar(char c, bool ctrl = false);

  std::string Title() const;

  // Edit > Copy and Paste; the clipboard's text in and out.
  std::string CopyNumbers() const;
  std::string CopyCharacters() const;
  std::string CopyAddress() const;
  std::string CopyForFocus() const { return focus_ == 2 ? CopyCharacters() : CopyNumbers(); }
  void PasteNumbers(const std::string& text);
  void PasteCharacters(const std::string& text);
  void PasteForFocus(const std::string& text) { focus_ == 2 ? PasteCharacters(text) : PasteNumbers(text); }
  // GoTo: "FF" and a hexadecimal offset; false when the text does nothing.
  bool GoTo(const std::string& text);
  // The whole region to a file; false when it cannot be written.
  // The region into a file; false with why (when given) set on failure.
  bool Dump(const std::string& path, std::string* why = nullptr) const;
  std::string DumpName() const;
  // "Dump to file": the save dialog (starting in the dump folder, "Dump
  // path"), the dump, and a message that names the file or says it failed.
  bool DumpCommand() const;

  // View.
  bool TextArea() const { return textArea_; }
  bool Lines() const { return lines_; }
  void ToggleLines() { lines_ = !lines_; }
  void ToggleTextArea() { textArea_ = !textArea_; }
  int Rows() const { return rows_; }  // rows shown: the window's, at most the region's
  int WindowRows() const { return windowRows_; }
  void SetRows(int rows);
  uint32_t FirstShown() const { return first_; }
  uint32_t ScrollRange() const;  // rows of the region: ceil(size / 16)
  void ScrollTo(int64_t position);
  void ScrollBy(int64_t rows) { ScrollTo(static_cast<int64_t>(first_ / 16) + rows); }
  int ClientWidth() const { return (textArea_ ? 75 : 58) * kHexCharWidth; }
  int ClientHeight() const { return (rows_ + 1) * kHexLineHeight + 1; }

  int X = 0, Y = 0;  // window placement

 private:
  void Reveal(uint32_t offset);
  uint32_t Clamp(uint32_t offset) const;
  int region_ = kHexDefaultRegion;
  bool nibblePending_ = false, dragging_ = false, textArea_ = true, lines_ = true;
  uint8_t pendingNibble_ = 0;
  uint32_t first_ = 0, anchor_ = 0, cursor_ = 0, count_ = 0;
  int rows_ = 16, windowRows_ = 16, focus_ = 0;
};

// The open editors, in creation order; the most recently used first.
extern std::vector<HexEditorInstance*> HexEditors;
extern std::vector<HexEditorInstance*> HexEditorsByUse;
// Opens an editor from the template (the saved placement and options), or
// null after "%d Hex Editor instances" / "Stop already!" when ten are open.
HexEditorInstance* HexEditorOpen();
void HexEditorClose(HexEditorInstance* editor);
void HexEditorTouch(HexEditorInstance* editor);  // to the front of the use order

// Symbolic names: {region buffer, offset, size, name}; the register names are
// filled when the first editor opens and freed when the last closes.
struct HexSymbolicName {
  const uint8_t* Host;
  uint32_t Offset, Size;
  std::string Name;
};
extern std::vector<HexSymbolicName> HexSymbolicNames;
std::string HexSymbolicNameAt(uint32_t offset, const HexEditorInstance& editor);
// The Symbolic Name dialog's OK: false with the message when it stays open.
bool HexAddSymbolicName(HexEditorInstance& editor, const std::string& relative, const std::string& absolute,
                        int size, const std::string& name, int region);

// Locked bytes: re-written after every emulated write to their buffer.
struct HexLockedByte {
  const uint8_t* Host;
  uint32_t Offset;
  uint8_t Value;
  bool Enabled;
};
extern std::vector<HexLockedByte> HexLockedBytes;
void HexReapplyLockedBytes(const uint8_t* host, uint32_t first, uint32_t last);
