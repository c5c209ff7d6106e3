/*
 * Runs the hex editor windows over the emulated memories and the processors' registers. Each
 * instance keeps a region number, a scroll position and a selection, and its typing, pasting,
 * copying and dumping all go through ReadByte and WriteByte, which apply the region's bounds and
 * byte order. Mouse input passes through HitTest, which also sets the focus that decides how typed
 * characters are taken. HexEditors and HexEditorsByUse hold the same windows, the second with the
 * most recent first, so opening and closing must update both. The symbolic names are shared by the
 * windows and live from the first opening to the last closing.
 */
#include "tools/hex_editor.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/memory.h"
#include "core/outside_writes.h"
#include "core/settings.h"
#include "core/system.h"
#include "cpu/m68k/m68k.h"
#include "cpu/z80/z80.h"
#include "tools/tools.h"
#include "host/file_dialog.h"
#include "host/host_platform.h"
#include "host/osd.h"
#include "sound/sound.h"
#include "tools/address_map.h"
#include "tools/file_output.h"
#include "video/vdp/vdp.h"

std::vector<HexEditorInstance*> HexEditors;
std::vector<HexEditorInstance*> HexEditorsByUse;
std::vector<HexSymbolicName> HexSymbolicNames;
std::vector<HexLockedByte> HexLockedBytes;

namespace {

constexpr int W = kHexCharWidth;
constexpr int H = kHexLineHeight;

// The register regions are images of the processors' registers: refreshed
// before every read, written back after every write.
uint8_t g_m68kRegs[0x40];
uint8_t g_z80Regs[kZ80RegisterBlockSize];

// D0 to D7 fill bytes 0-31 of the image and A0 to A7 bytes 32-63, the layout FillRegisterNames
// relies on.
void LoadM68kImage() {
  M68kContext c;
  M68kGetState(&c);
  std::memcpy(g_m68kRegs, c.D, 32);
  std::memcpy(g_m68kRegs + 32, c.A, 32);
}
void StoreM68kImage() {
  M68kContext c;
  // The current state is fetched first because M68kSetState takes a whole context: what lies
  // outside D and A must go back unchanged.
  M68kGetState(&c);
  std::memcpy(c.D, g_m68kRegs, 32);
  std::memcpy(c.A, g_m68kRegs + 32, 32);
  M68kSetState(&c);
}
void LoadZ80Image() { Z80SaveRegisterBlock(&MainZ80, g_z80Regs); }
void StoreZ80Image() { Z80LoadRegisterBlock(&MainZ80, g_z80Regs); }

std::string Format(const char* f, ...) __attribute__((format(printf, 1, 2)));
// Results longer than 255 characters are cut to fit the buffer.
std::string Format(const char* f, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, f);
  std::vsnprintf(buf, sizeof buf, f, ap);
  va_end(ap);
  return buf;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%x" on text: blanks, an optional 0x, hexadecimal digits.
bool ScanHex(const std::string& s, uint32_t& out) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  // The prefix is skipped only when a digit follows it. \"0x1F\" gives 0x1F, while \"0x\" alone
  // still succeeds with 0, read from its leading zero.
  if (i + 2 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X') && HexValue(s[i + 2]) >= 0) i += 2;
  uint32_t v = 0;
  bool any = false;
  for (; i < s.size() && HexValue(s[i]) >= 0; ++i) {
    // Beyond eight digits the upper ones shift out: \"123456789\" gives 0x23456789.
    v = v << 4 | static_cast<uint32_t>(HexValue(s[i]));
    any = true;
  }
  out = v;
  return any;
}

// Names are tied to a region by its host pointer, not by its number. Each entry covers four bytes,
// so 16, 14 and 26 names fill the 0x40, 0x38 and 0x68 bytes of the three register regions.
void FillRegisterNames() {
  HexSymbolicNames.clear();
  const uint8_t* m68k = HexMemoryRegion(5).Host;
  const uint8_t* z80 = HexMemoryRegion(6).Host;
  const uint8_t* vdp = HexMemoryRegion(7).Host;
  for (int i = 0; i < 8; ++i) HexSymbolicNames.push_back({m68k, static_cast<uint32_t>(4 * i), 4, Format("D%d", i)});
  for (int i = 0; i < 8; ++i) HexSymbolicNames.push_back({m68k, static_cast<uint32_t>(32 + 4 * i), 4, Format("A%d", i)});
  const char* z80Names[] = {"AF", "BC", "DE", "HL", "IX", "IY", "PC", "SP", "AF2", "BC2", "DE2", "HL2", "IFF", "R"};
  for (int i = 0; i < 14; ++i) HexSymbolicNames.push_back({z80, static_cast<uint32_t>(4 * i), 4, z80Names[i]});
  const char* vdpNames[] = {"Set1",          "Set2",          "Pat_ScrA_Adr",  "Pat_Win_Adr",  "Pat_ScrB_Adr",
                            "Spr_Att_Adr",   "Reg6",          "BG_Color",      "Reg8",         "Reg9",
                            "H_Int",         "Set3",          "Set4",          "H_Scr_Adr",    "Reg14",
                            "Auto_Inc",      "Scr_Size",      "Win_H_Pos",     "Win_V_Pos",    "DMA_Length_L",
                            "DMA_Length_H",  "DMA_Src_Adr_L", "DMA_Src_Adr_M", "DMA_Src_Adr_H", "DMA_Length",
                            "DMA_Address"};
  for (int i = 0; i < 26; ++i) HexSymbolicNames.push_back({vdp, static_cast<uint32_t>(4 * i), 4, vdpNames[i]});
}

}  // namespace

// The numbers are a contract: ReadByte and WriteByte test for 5 and 6, and FillRegisterNames asks
// for 5 to 7. The description is built at each call, so Active follows the add-on flags and
// pointers; an unknown number yields a default region.
MemoryRegion HexMemoryRegion(int n) {
  const auto& a = AddonMemories;
  switch (n) {
    case 0: return {"ROM", RomBuffer, 0x000000, 0x800000, true, 1};
    case 1: return {"RAM 68K", Main68kRam, 0xFF0000, 0x10000, true, 1};
    case 2: return {"RAM Z80", Z80Ram, 0xA00000, 0x2000, true, 0};
    case 3: return {"VRAM", Vram, 0, 0x10000, true, 1};
    case 4: return {"CRAM", reinterpret_cast<uint8_t*>(&CramVsram), 0, 0x200, true, 1};
    // Swap 3 reverses the bytes within each 32-bit register: offset 0 reads host byte 3, which on
    // a little-endian host is the most significant one.
    case 5: return {"Regs 68K", g_m68kRegs, 0, 0x40, true, 3};
    case 6: return {"Regs Z80", g_z80Regs, 0, 0x38, true, 3};
    case 7: return {"Regs VDP", reinterpret_cast<uint8_t*>(&Vdp), 0, 0x68, true, 0};
    case 8: return {"RAM CD PRG", a.CdProgramRam, 0x020000, 0x80000, SystemFlags.CdStarted && a.CdProgramRam, 1};
    // Both word-RAM layouts start at 0x200000 and are offered side by side, whatever the current
    // mode; the address map instead picks one by mode.
    case 9: return {"RAM CD 1M", a.CdWordRam1M, 0x200000, 0x40000, SystemFlags.CdStarted && a.CdWordRam1M, 1};
    case 10: return {"RAM CD 2M", a.CdWordRam2M, 0x200000, 0x40000, SystemFlags.CdStarted && a.CdWordRam2M, 1};
    case 11: return {"RAM 32X", a.MarsSdram, 0x6000000, 0x40000, SystemFlags.Started32x && a.MarsSdram, 0};
    default: return {};
  }
}

HexEditorInstance::HexEditorInstance() {
  X = HexEditorX;
  Y = HexEditorY;
  textArea_ = HexEditorTextView != 0;
  lines_ = HexEditorDrawLines != 0;
  rows_ = HexEditorTotalOffset > 0 ? HexEditorTotalOffset : 16;
  // The view starts on a full row of 16 bytes: a saved 0x123 becomes 0x120.
  first_ = static_cast<uint32_t>(HexEditorFirstOffset > 0 ? HexEditorFirstOffset : 0) & ~15u;
  // Must follow the setting of first_, since SetRows fits both the row count and the scroll
  // position to the region.
  SetRows(rows_);
  ScrollTo(first_ / 16);
}

void HexEditorInstance::SetRegion(int n) {
  // A bad number or an absent memory leaves the current region and selection as they are.
  if (n < 0 || n >= kMemoryRegionCount || !HexMemoryRegion(n).Active) return;
  region_ = n;
  first_ = 0;
  count_ = 0;
  anchor_ = cursor_ = 0;
  // Without focus, typing and ExtendSelection do nothing until a click picks the hexadecimal or
  // the text area.
  focus_ = 0;
  nibblePending_ = false;
  // Starts from the window's own row count, not rows_, which a small region may have lowered: the
  // 68K registers fill 4 rows, and a switch to ROM must bring back the full height.
  SetRows(windowRows_);
}

uint8_t HexEditorInstance::ReadByte(uint32_t offset) const {
  const MemoryRegion r = Region();
  if (!r.Active || !r.Host || offset >= r.Size) return 0;
  // The image is only a copy, so it is refreshed at each read to show the registers as they are
  // now.
  if (region_ == 5) LoadM68kImage();
  if (region_ == 6) LoadZ80Image();
  return r.Host[offset ^ r.Swap];
}

void HexEditorInstance::WriteByte(uint32_t offset, uint8_t value) {
  const MemoryRegion r = Region();
  if (!r.Active || !r.Host || offset >= r.Size) return;
  // The refresh matters for writes too: the store below puts the whole image back, and a stale one
  // would set the other registers to old values.
  if (region_ == 5) LoadM68kImage();
  if (region_ == 6) LoadZ80Image();
  WriteMachineMemory(r.Host, offset, &value, 1, r.Swap);
  if (region_ == 5) StoreM68kImage();
  if (region_ == 6) StoreZ80Image();
}

uint32_t HexEditorInstance::Clamp(uint32_t offset) const {
  const uint32_t size = Region().Size;
  return size == 0 ? 0 : std::min(offset, size - 1);
}

// Scrolls no further than needed to show the offset. With 16 rows from 0, offset 0x105 lies in row
// 16, so first_ becomes (16 - 16 + 1) * 16 = 0x10 and that row ends up at the bottom.
void HexEditorInstance::Reveal(uint32_t offset) {
  const uint32_t rows = static_cast<uint32_t>(rows_ > 0 ? rows_ : 1);
  if (offset < first_) first_ = offset & ~15u;
  else if (offset >= first_ + rows * 16) first_ = (offset / 16 - rows + 1) * 16;
}

void HexEditorInstance::SetCursor(uint32_t offset) {
  offset = Clamp(offset);
  anchor_ = cursor_ = offset;
  count_ = 1;
  Reveal(offset);
  nibblePending_ = false;
}

void HexEditorInstance::ExtendSelection(uint32_t offset, bool newSelection) {
  if (focus_ == 0) return;
  offset = Clamp(offset);
  cursor_ = offset;
  if (newSelection) {
    anchor_ = offset;
    count_ = 1;
  } else {
    // The anchor stays put and both ends count: anchor 0x20 and offset 0x1C select 5 bytes.
    count_ = (offset > anchor_ ? offset - anchor_ : anchor_ - offset) + 1;
  }
  Reveal(offset);
  nibblePending_ = false;
}

// Maps a pixel to a byte offset and sets focus_ on the way, so it must run before ExtendSelection,
// which ignores calls without focus. The horizontal clamp lets a drag past either side hold on to
// the edge column.
int64_t HexEditorInstance::HitTest(int x, int y) {
  x = std::clamp(x, 9 * W, 75 * W - 1);
  // The first line holds no data, so rows count from the second. There is no lower limit: a drag
  // below the window yields a later row, and Reveal then scrolls to it.
  int64_t row = (y - H) / H;
  if (row < 0) row = 0;
  int64_t column;
  if (x < 58 * W) {
    focus_ = 1;
    // Towards the group: the cells of the second group sit one character on.
    const int shifted = x < 9 * W + 8 * 3 * W ? x + W / 2 : x - W / 2;
    // Cell 8 begins at 34 W, after the gap; half a character less gives 24.5 / 3, column 8. The
    // clamp catches the blank after cell 15, which would come out as 16.
    column = std::clamp((shifted - 9 * W) / (3 * W), 0, 15);
  } else if (textArea_) {
    focus_ = 2;
    column = std::clamp((x - 58 * W) / W, 0, 15);
  } else {
    focus_ = 0;
    return -1;
  }
  return static_cast<int64_t>(first_) + row * 16 + column;
}

void HexEditorInstance::MouseDown(int x, int y) {
  const int64_t o = HitTest(x, y);
  if (o < 0) return;
  // The cap keeps the 64-bit offset from wrapping in the cast; ExtendSelection then limits it to
  // the region.
  ExtendSelection(static_cast<uint32_t>(std::min<int64_t>(o, 0xFFFFFFFF)), true);
  dragging_ = true;
}

void HexEditorInstance::MouseMove(int x, int y) {
  if (!dragging_) return;
  const int64_t o = HitTest(x, y);
  if (o >= 0) ExtendSelection(static_cast<uint32_t>(std::min<int64_t>(o, 0xFFFFFFFF)), false);
}

void HexEditorInstance::MouseUp(int x, int y) {
  // A digit typed while the button was held has already ended the drag. Going on would call
  // ExtendSelection, which discards that digit.
  if (nibblePending_) return;
  const int64_t o = HitTest(x, y);
  if (o >= 0) ExtendSelection(static_cast<uint32_t>(std::min<int64_t>(o, 0xFFFFFFFF)), false);
  dragging_ = false;
}

void HexEditorInstance::TypeChar(char c, bool ctrl) {
  if (ctrl || focus_ == 0 || Region().Size == 0) return;
  const uint32_t last = Region().Size - 1;
  if (focus_ == 2) {
    // Typing over a selection collapses it to its low end and overwrites from there; the other
    // selected bytes stay.
    anchor_ = cursor_ = SelectionLow();
    count_ = 1;
    WriteByte(cursor_, static_cast<uint8_t>(c));
    cursor_ = anchor_ = std::min(cursor_ + 1, last);
    Reveal(cursor_);
    return;
  }
  const int d = HexValue(c);
  if (d < 0) return;
  anchor_ = cursor_ = SelectionLow();
  count_ = 1;
  // The first digit is only held back; memory changes with the second, so A then 5 writes 0xA5
  // once. A character that is not a digit leaves the held one waiting.
  if (!nibblePending_) {
    pendingNibble_ = static_cast<uint8_t>(d);
    nibblePending_ = true;
    // Otherwise the next mouse movement would extend the selection and drop the held digit.
    dragging_ = false;
    return;
  }
  WriteByte(cursor_, static_cast<uint8_t>(pendingNibble_ * 16 + d));
  nibblePending_ = false;
  cursor_ = anchor_ = std::min(cursor_ + 1, last);
  Reveal(cursor_);
}

std::string HexEditorInstance::Title() const {
  const MemoryRegion r = Region();
  const std::string prefix = focus_ == 2 ? "Chars" : r.Name;
  if (count_ == 0) return "Hex Editor: " + prefix;
  // Only a single byte gets its symbolic name: offset 5 in the 68K registers shows \"Regs 68K:
  // $000005 : D1[1]\".
  if (count_ == 1)
    return Format("%s: $%06X%s", prefix.c_str(), r.CpuAddress + anchor_, HexSymbolicNameAt(anchor_, *this).c_str());
  return Format("%s: $%06X - $%06X (%d)", prefix.c_str(), r.CpuAddress + SelectionLow(), r.CpuAddress + SelectionHigh(),
                static_cast<int>(count_));
}

std::string HexEditorInstance::CopyNumbers() const {
  std::string out;
  if (count_ == 0) return out;
  // Two digits per byte with no separator, which PasteNumbers can read back.
  for (uint32_t o = SelectionLow(); o <= SelectionHigh(); ++o) out += Format("%02X", ReadByte(o));
  return out;
}

std::string HexEditorInstance::CopyCharacters() const {
  std::string out;
  if (count_ == 0) return out;
  for (uint32_t o = SelectionLow(); o <= SelectionHigh(); ++o) {
    const uint8_t b = ReadByte(o);
    if (b == 0) break;  // the clipboard's text ends there
    out += static_cast<char>(b);
  }
  return out;
}

std::string HexEditorInstance::CopyAddress() const { return Format("%06X", Region().CpuAddress + SelectionLow()); }

void HexEditorInstance::PasteNumbers(const std::string& text) {
  if (Region().Size == 0) return;
  const uint32_t last = Region().Size - 1;
  int high = -1;
  for (char c : text) {
    if (c == 0) break;
    const int d = HexValue(c);
    // Separators are skipped even inside a pair: \"1 2 3\" writes 0x12, and the odd digit left at
    // the end is dropped.
    if (d < 0) continue;
    if (high < 0) {
      high = d;
      continue;
    }
    WriteByte(cursor_, static_cast<uint8_t>(high * 16 + d));
    high = -1;
    cursor_ = std::min(cursor_ + 1, last);
  }
}

void HexEditorInstance::PasteCharacters(const std::string& text) {
  if (Region().Size == 0) return;
  const uint32_t last = Region().Size - 1;
  for (size_t i = 0;; ++i) {
    // The end of the text is written as a zero byte: \"AB\" at 0x10 stores 41 42 00 and leaves the
    // cursor on 0x12. Text that reaches the region's last byte stops there without the zero.
    const uint8_t b = i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
    WriteByte(cursor_, b);
    if (b == 0 || cursor_ == last) break;
    ++cursor_;
  }
}

bool HexEditorInstance::GoTo(const std::string& input) {
  const std::string t = input.substr(0, 9);
  // The input must begin with FF, and the digits after it are an offset into the current region,
  // whichever that is: \"FF1234\" goes to 0x1234. SetCursor limits offsets past the end.
  if (t.size() < 2 || (t[0] != 'f' && t[0] != 'F') || (t[1] != 'f' && t[1] != 'F')) return false;
  uint32_t offset;
  if (!ScanHex(t.substr(2), offset)) return false;
  SetCursor(offset);
  return true;
}

std::string HexEditorInstance::DumpName() const { return Format("%s Dump.bin", Region().Name); }

bool HexEditorInstance::Dump(const std::string& path, std::string* why) const {
  const MemoryRegion r = Region();
  // Checked here because ReadByte answers 0 for an absent memory, which would produce a file full
  // of zeros.
  if (!r.Active || !r.Host) {
    if (why) *why = "the memory is not present in the running machine";
    return false;
  }
  std::string data;
  data.reserve(r.Size);
  // Going through ReadByte puts the bytes in the order shown in the window rather than in host
  // order.
  for (uint32_t i = 0; i < r.Size; ++i) data += static_cast<char>(ReadByte(i));
  return WriteFileReplacing(path, data, why);
}

bool HexEditorInstance::DumpCommand() const {
  std::string name = DumpName();
  FileDialogRequest r;
  r.Title = "Save Full Dump As...";
  r.Filter = {{"All Files", "*.*"}};
  r.InitialFolder = DumpPath;
  // The name goes in as the suggestion and is used afterwards as the chosen path. A false return
  // covers both a dialog without a result and a failed write, but only the latter shows a message.
  if (!SaveFileDialog(name, r)) return false;
  const std::string where = ResolveProgramPath(name);
  std::string why;
  if (!Dump(where, &why)) {
    ShowMessage("The dump could not be written (" + where + "): " + why);
    return false;
  }
  ShowMessage(std::string(Region().Name) + " dumped (" + where + ")");
  return true;
}

// A partial last row counts: the 0x38 bytes of the Z80 registers need 4 rows.
uint32_t HexEditorInstance::ScrollRange() const { return (Region().Size + 15) / 16; }

void HexEditorInstance::SetRows(int rows) {
  // The requested height is kept apart from rows_, which is cut to what the region can fill, so a
  // larger region can use it again.
  windowRows_ = rows > 0 ? rows : 1;
  const int most = static_cast<int>(std::max<uint32_t>(ScrollRange(), 1));
  rows_ = std::min(windowRows_, most);
  // A changed row count moves the furthest scroll position, so the old one is fitted again.
  ScrollTo(first_ / 16);
}

void HexEditorInstance::ScrollTo(int64_t position) {
  // The last page stays full: 64 KB with 16 rows stops at row 4096 - 16 = 4080, offset 0xFF00. The
  // signed type lets an empty region give a negative value, taken as 0.
  const int64_t most = static_cast<int64_t>(ScrollRange()) - rows_;
  position = std::clamp<int64_t>(position, 0, most > 0 ? most : 0);
  first_ = static_cast<uint32_t>(position) * 16;
}

// ---- Windows ------------------------------------------------------------------
HexEditorInstance* HexEditorOpen() {
  // At the limit the caller gets the most recently used window instead of a new one.
  if (HexEditors.size() >= static_cast<size_t>(kHexMaxWindows)) {
    HostMessageBox(Format("%d Hex Editor instances", static_cast<int>(HexEditors.size())), "Stop already!", kMbOk);
    return HexEditorsByUse.empty() ? nullptr : HexEditorsByUse.front();
  }
  if (HexEditors.empty()) FillRegisterNames();
  auto* e = new HexEditorInstance();
  // Replaces the position taken from the settings. It has to come before the insertion below,
  // after which the front would be the new window itself.
  if (!HexEditorsByUse.empty()) {
    // Below and right of the most recent window, by a caption's height.
    e->X = HexEditorsByUse.front()->X + 20;
    e->Y = HexEditorsByUse.front()->Y + 20;
  }
  HexEditors.push_back(e);
  HexEditorsByUse.insert(HexEditorsByUse.begin(), e);
  return e;
}

void HexEditorTouch(HexEditorInstance* e) {
  auto it = std::find(HexEditorsByUse.begin(), HexEditorsByUse.end(), e);
  if (it == HexEditorsByUse.end()) return;
  HexEditorsByUse.erase(it);
  HexEditorsByUse.insert(HexEditorsByUse.begin(), e);
}

void HexEditorClose(HexEditorInstance* e) {
  auto it = std::find(HexEditors.begin(), HexEditors.end(), e);
  if (it == HexEditors.end()) return;
  // The settings are taken from each window as it closes, so the last one closed shapes the next
  // one opened. They must be read before the delete.
  HexEditorX = std::max(e->X, 0);
  HexEditorY = std::max(e->Y, 0);
  HexEditorFirstOffset = static_cast<int>(e->FirstShown());
  HexEditorTotalOffset = e->WindowRows();
  HexEditorTextView = e->TextArea() ? 1 : 0;
  HexEditorDrawLines = e->Lines() ? 1 : 0;
  HexEditors.erase(it);
  HexEditorsByUse.erase(std::find(HexEditorsByUse.begin(), HexEditorsByUse.end(), e));
  delete e;
  // Names added by hand go too; the next first window rebuilds only the register names.
  if (HexEditors.empty()) HexSymbolicNames.clear();
}

// ---- Names and locked bytes ------------------------------------------------------
std::string HexSymbolicNameAt(uint32_t offset, const HexEditorInstance& editor) {
  const uint8_t* host = editor.Region().Host;
  std::string out;
  // Searched from the newest entry back, so a name added later wins over a register name covering
  // the same byte. Testing the lower bound first keeps the subtraction from wrapping.
  for (auto it = HexSymbolicNames.rbegin(); it != HexSymbolicNames.rend(); ++it) {
    if (it->Host != host || offset < it->Offset || offset - it->Offset >= it->Size) continue;
    out = it->Size < 2 ? Format(" : %s", it->Name.c_str())
                       : Format(" : %s[%d]", it->Name.c_str(), static_cast<int>(offset - it->Offset));
    break;
  }
  if (out.size() > 59) out.resize(59);
  return out;
}

bool HexAddSymbolicName(HexEditorInstance& editor, const std::string& relative, const std::string& absolute,
                        int size, const std::string& name, int region) {
  uint32_t offset = 0, abs = 0;
  bool have = ScanHex(relative.substr(0, 9), offset);
  // An absolute address overrides a relative one when both parse. Known ranges become region
  // offsets: 0xFF1234 gives 0x1234 and 0xA00010 gives 0x10.
  if (ScanHex(absolute.substr(0, 9), abs)) {
    have = true;
    if (abs < 0x800000) offset = abs;
    else if (abs >= 0xFF0000 && abs <= 0xFFFFFF) offset = abs - 0xFF0000;
    else if (abs >= 0xA00000 && abs <= 0xA1FFFF) offset = abs - 0xA00000;
    else offset = abs;
  }
  if (!have) {
    HostMessageBox("Provide at least one address", "Error", kMbOk);
    return false;
  }
  const std::string n = name.substr(0, 60);
  if (n.empty()) {
    HostMessageBox("Provide a name", "Error", kMbOk);
    return false;
  }
  const uint32_t bytes = size == 1 || size == 2 || size == 4 ? static_cast<uint32_t>(size) : 0;
  // A region number out of range, such as -1, means the editor's current region.
  const MemoryRegion r = HexMemoryRegion(region >= 0 && region < kMemoryRegionCount ? region : editor.RegionIndex());
  HexSymbolicNames.push_back({r.Host, offset, bytes, n});
  editor.SetCursor(offset);
  return true;
}

void HexReapplyLockedBytes(const uint8_t* host, uint32_t first, uint32_t last) {
  for (const HexLockedByte& l : HexLockedBytes) {
    // Both ends of the range are inclusive, and the host pointer tells equal offsets in different
    // memories apart.
    if (!l.Enabled || l.Host != host || l.Offset < first || l.Offset > last) continue;
    for (int n = 0; n < kMemoryRegionCount; ++n) {
      const MemoryRegion r = HexMemoryRegion(n);
      // The region is looked up for its size, so an entry beyond the end of its memory is not
      // written.
      if (r.Host == host && l.Offset < r.Size) {
        WriteMachineMemory(r.Host, l.Offset, &l.Value, 1);
        break;
      }
    }
  }
}
