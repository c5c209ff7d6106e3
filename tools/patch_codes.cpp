/*
 * Parses patch code texts into an address and a 16-bit value, and writes the enabled ones into the
 * machine at each PatchApplyFrame and again after RAM writes that reach them. The PatchCodes table
 * is the shared state; PatchCodeCount bounds the part that can hold enabled records. Texts travel
 * from the game's file into the table, from there to the dialog's lines, and back through
 * PatchApplyList, which parses and enables them. Reading the file fills in only code and comment,
 * so nothing is parsed at that point.
 */
#include "tools/patch_codes.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/main_bus.h"
#include "core/memory.h"
#include "core/rom.h"
#include "core/settings.h"
#include "core/system.h"
#include "host/osd.h"
#include "tools/tools.h"
#include "tools/file_output.h"
#include "tools/memory_actions.h"

PatchCode PatchCodes[kPatchCodeMax];

namespace {

// Each value owns two neighbouring characters, so the position halved is the value: 'A' and 'a'
// give 0, '0' and 'O' give 22, '9' gives 31. The order is part of the code format.
constexpr const char* kLetters = "AaBbCcDdEeFfGgHhJjKkLlMmNnPpRrSsTtVvWwXxYyZz0O1I2233445566778899";
constexpr size_t kCodeLimit = 1023;
constexpr size_t kCommentLimit = 239;
constexpr size_t kFileCodeLimit = 14;
constexpr size_t kFileLimit = 1u << 20;

int LetterValue(char c) {
  // strchr also finds the terminating zero, which would come back as 32, outside the five-bit
  // range.
  if (!c) return -1;
  const char* p = std::strchr(kLetters, c);
  return p ? static_cast<int>((p - kLetters) / 2) : -1;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void WriteCode(const PatchCode& p) {
  // High byte first, as the 68000 stores words: value 1234 at FF0010 writes 12 there and 34 at
  // FF0011. A Size of 0 writes nothing.
  for (int i = p.Size - 1; i >= 0; --i) {
    const uint32_t a = static_cast<uint32_t>(p.Address) + static_cast<uint32_t>(p.Size - 1 - i);
    Main68kWriteByteHooked(a, static_cast<uint32_t>(p.Value >> (8 * i)) & 0xFF);
  }
}

bool RomAddress(const PatchCode& p) {
  // Both bytes of the code must lie inside the ROM and its buffer, hence the + 1. The -1 of an
  // unreadable code fails the sign test.
  return SystemFlags.GenesisStarted && p.Address >= 0 && static_cast<uint32_t>(p.Address) + 1 < RomSize &&
         static_cast<uint32_t>(p.Address) + 1 < kRomBufferSize;
}
// The buffer holds byte-swapped words, so CPU byte 200 is at index 201.
uint32_t RomByteAt(uint32_t a) { return RomBuffer[a ^ 1]; }

bool g_filtering;  // the filter's own writes never filter again

}  // namespace

void PatchParseCode(const std::string& text, PatchCode& r) {
  r.Address = 0;
  r.Value = 0;
  if (text.size() == 9 && text[4] == '-') {
    int l[8];
    for (int i = 0, k = 0; i < 9; ++i) {
      if (i == 4) continue;
      l[k] = LetterValue(text[static_cast<size_t>(i)]);
      if (l[k] < 0) {
        // -1 marks a code that cannot be read; PatchApplyFrame and PatchFilterRamWrite pass over
        // it.
        r.Address = r.Value = -1;
        r.Size = 2;
        return;
      }
      ++k;
    }
    // Eight letters of five bits make 40 bits, scattered over a 24-bit address and a 16-bit value.
    // In "AFAA-AAAA" only F, which is 5, counts: 5 >> 2 puts 1 in the value and 5 & 3 puts 1 at
    // address bit 14, giving 004000:0001.
    uint32_t v = 0, a = 0;
    v |= static_cast<uint32_t>(l[0]) << 3;
    v |= static_cast<uint32_t>(l[1] >> 2);
    a |= static_cast<uint32_t>(l[1] & 3) << 14;
    a |= static_cast<uint32_t>(l[2]) << 9;
    a |= static_cast<uint32_t>(l[3] & 15) << 20;
    a |= static_cast<uint32_t>(l[3] >> 4) << 8;
    v |= static_cast<uint32_t>(l[4] & 1) << 12;
    a |= static_cast<uint32_t>(l[4] >> 1) << 16;
    v |= static_cast<uint32_t>(l[5] & 1) << 15;
    v |= static_cast<uint32_t>(l[5] >> 1) << 8;
    v |= static_cast<uint32_t>(l[6] >> 3) << 13;
    a |= static_cast<uint32_t>(l[6] & 7) << 5;
    a |= static_cast<uint32_t>(l[7]);
    r.Address = static_cast<int32_t>(a);
    r.Value = static_cast<int32_t>(v);
  } else {
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon < 1 || colon > 6 || text.size() - colon - 1 < 1 ||
        text.size() - colon - 1 > 4) {
      r.Address = r.Value = -1;
      r.Size = 0;
      return;
    }
    // Pads both halves with zeros to six and four digits: "FF10:5" becomes "00FF100005", that is
    // address 00FF10 and value 0005.
    const std::string digits = std::string(6 - colon, '0') + text.substr(0, colon) +
                               std::string(4 - (text.size() - colon - 1), '0') + text.substr(colon + 1);
    uint32_t a = 0, v = 0;
    for (size_t i = 0; i < 10; ++i) {
      const int d = HexDigit(digits[i]);
      if (d < 0) {
        r.Address = r.Value = -1;
        r.Size = 2;
        return;
      }
      if (i < 6) a = a << 4 | static_cast<uint32_t>(d);
      else v = v << 4 | static_cast<uint32_t>(d);
    }
    r.Address = static_cast<int32_t>(a);
    r.Value = static_cast<int32_t>(v);
  }
  // Folds the work RAM mirrors onto the top 64 KB, so E01234 becomes FF1234 and compares equal to
  // addresses from the RAM tools.
  if (r.Address > 0xDFFFFF) r.Address |= 0xFF0000;
  r.Size = 2;
}

void PatchApplyFrame() {
  // The codes' own writes do not filter again.
  g_filtering = true;
  for (const PatchCode& p : PatchCodes)
    if (!p.Code.empty() && p.Address != -1 && p.Enabled) WriteCode(p);
  g_filtering = false;
  UpdateToolWriteListening();
}

void PatchFilterRamWrite(uint32_t address, int size) {
  // WriteCode goes through the hooked write, which can lead back here; the flag ends that
  // recursion.
  if (g_filtering || PatchCodeCount == 0) return;
  int64_t a = address & 0xFFFFFF;
  // The same folding as in PatchParseCode, so a write through a mirror still meets its code.
  if (a > 0xDFFFFF) a |= 0xFF0000;
  g_filtering = true;
  for (int i = 0; i < PatchCodeCount && i < kPatchCodeMax; ++i) {
    const PatchCode& p = PatchCodes[i];
    if (!p.Enabled || p.Address == -1) continue;
    // Both ends are inclusive, so a code that merely borders the write is written again too: a
    // byte write at FF0012 also renews the code on FF0010-FF0011. The whole code is written, not
    // just the overlap.
    if (p.Address <= a + size && a <= static_cast<int64_t>(p.Address) + p.Size) WriteCode(p);
  }
  g_filtering = false;
}

void PatchClearTable() {
  for (PatchCode& p : PatchCodes) p = PatchCode{};
  PatchCodeCount = 0;
}

std::string PatchFileName() { return ResolveProgramPath(PatchPath + RomName + ".pat"); }

void PatchReadText(const std::string& d) {
  size_t i = 0;
  int n = 0;
  auto blankOrEnd = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (i < d.size() && n < kPatchCodeMax) {
    while (i < d.size() && blankOrEnd(d[i])) ++i;
    if (i >= d.size()) break;
    const size_t start = i;
    while (i < d.size() && !blankOrEnd(d[i])) ++i;
    // The cut at 14 still leaves an overlong word above 11 characters, so it is dropped below.
    std::string code = d.substr(start, std::min(i - start, kFileCodeLimit));
    if (code.size() < 8 || code.size() > 11) {
      while (i < d.size() && d[i] != '\n') ++i;  // dropped with the rest of its line
      continue;
    }
    // Codes may be stored without their separator: "ABCDEFGH" becomes "ABCD-EFGH" and "FF00101234"
    // becomes "FF0010:1234".
    if (code.size() == 8) code.insert(4, 1, '-');
    else if (code.size() == 10) code.insert(6, 1, ':');
    std::string comment;
    if (i < d.size() && (d[i] == ' ' || d[i] == '\t')) {
      while (i < d.size() && (d[i] == ' ' || d[i] == '\t' || d[i] == '\r')) ++i;
      // Runs to the line's end even when the comment is full; otherwise the leftover words would
      // be read as codes.
      while (i < d.size() && d[i] != '\n') {
        if (d[i] != '\r' && comment.size() < kCommentLimit) comment += d[i];
        ++i;
      }
    }
    // n grows only for accepted codes, so dropped lines leave no gaps in the table.
    PatchCode& p = PatchCodes[n++];
    p = PatchCode{};
    p.Code = code;
    p.Comment = comment;
  }
}

void PatchLoadFile() {
  // Done before the file is tried, so a game without one starts with an empty table instead of the
  // previous codes.
  PatchClearTable();
  std::string data;
  if (RomName.empty() || !ReadWholeFile(PatchFileName(), data, kFileLimit)) return;
  PatchReadText(data);
}

std::string PatchFileText() {
  std::string out;
  // Codes that are not enabled are written as well; the enabled state itself is not stored.
  for (const PatchCode& p : PatchCodes)
    if (!p.Code.empty()) out += p.Code + "\t" + p.Comment + "\r\n";
  return out;
}

void PatchSaveFile() {
  // With no codes nothing is written, so a file that exists already stays as it is.
  if (PatchCodes[0].Code.empty() || RomName.empty()) return;
  const std::string name = PatchFileName();
  std::string why;
  if (!WriteFileReplacing(name, PatchFileText(), &why)) ShowMessage("Patch codes not saved in " + name + ": " + why, 4000);
}

std::vector<PatchListLine> PatchDialogOpen() {
  std::vector<PatchListLine> lines;
  for (const PatchCode& p : PatchCodes) {
    if (p.Code.empty()) continue;
    std::string text = p.Code;
    if (text.size() < 20) text.resize(20, ' ');
    lines.push_back({text + p.Comment, p.Enabled != 0});
    // Puts the original ROM bytes back, so that PatchApplyList later saves those and not the
    // patched ones. The high byte of SavedBytes belongs to the lower address.
    if (p.SavedBytes != -1 && RomAddress(p)) {
      const uint32_t a = static_cast<uint32_t>(p.Address);
      RomBuffer[a ^ 1] = static_cast<uint8_t>(p.SavedBytes >> 8);
      RomBuffer[(a + 1) ^ 1] = static_cast<uint8_t>(p.SavedBytes);
    }
  }
  return lines;
}

bool PatchDialogLine(const std::string& codeField, const std::string& nameField, PatchListLine& line) {
  const std::string code = codeField.substr(0, kCodeLimit);
  line = PatchListLine{};
  // Exactly one comma selects this form: blanks are dropped and the rest must be hexadecimal, so
  // "12 34,5" is kept as "1234,5".
  if (std::count(code.begin(), code.end(), ',') == 1) {
    std::string kept;
    for (char c : code) {
      if (c == ' ' || c == '\t') continue;
      if (c != ',' && HexDigit(c) < 0) return false;
      kept += c;
    }
    line.Text = kept + " " + nameField;
    return true;
  }
  // Nine characters fit "ABCD-EFGH" and eleven fit "FF0010:1234". Only the length is tested here;
  // a wrong character shows up when the line is parsed.
  if (code.size() != 9 && code.size() != 11) return false;
  std::string text = code;
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The padding guarantees a blank after the code, which is where PatchApplyList and
  // RemoveDialogLinesAt split the line.
  text.resize(20, ' ');
  line.Text = text + nameField.substr(0, 240);
  return true;
}

void PatchApplyList(const std::vector<PatchListLine>& lines) {
  PatchClearTable();
  for (size_t i = 0; i < lines.size() && i < static_cast<size_t>(kPatchCodeMax); ++i) {
    const std::string& t = lines[i].Text;
    PatchCode& p = PatchCodes[i];
    const size_t blank = t.find(' ');
    p.Code = t.substr(0, std::min(blank, kCodeLimit));
    if (blank != std::string::npos) {
      const size_t c = t.find_first_not_of(' ', blank);
      if (c != std::string::npos) p.Comment = t.substr(c, kCommentLimit);
    }
    if (lines[i].Selected) {
      p.Enabled = 1;
      // Ends as the last ticked line's index plus one; unticked lines before it fall within the
      // count. Line i becomes record i, and lines beyond the table's size are ignored.
      PatchCodeCount = static_cast<int>(i) + 1;
    }
    if (p.Code.empty()) continue;
    PatchParseCode(p.Code, p);
    if (RomAddress(p)) {
      const uint32_t a = static_cast<uint32_t>(p.Address);
      // Taken before PatchApplyFrame writes the code, so these are the bytes that PatchDialogOpen
      // can restore: 4E and 71 are kept as 4E71.
      p.SavedBytes = static_cast<int32_t>(RomByteAt(a) << 8 | RomByteAt(a + 1));
    }
  }
}
