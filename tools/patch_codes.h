// Patch codes: each names a 24-bit main 68000 address and a 16-bit value
// written there at the start of every frame and again right after every
// 68000 bus write that touches it. Two forms: the eight-letter cheat-device
// codes (XXXX-XXXX) and raw codes (AAAAAA:VVVV). The list is kept per game
// in a ".pat" text file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/services.h"

struct PatchCode {
  std::string Code;      // as shown, up to 1023 characters
  std::string Comment;   // up to 239 characters
  int32_t Enabled = 0;
  int32_t SavedBytes = -1;  // the two ROM bytes the code replaces, -1 none
  int32_t Address = -1;     // -1 when not decoded or invalid
  int32_t Value = 0;
  uint8_t Size = 0;
};

constexpr int kPatchCodeMax = 256;
extern PatchCode PatchCodes[kPatchCodeMax];
// The table's count, PatchCodeCount (core/services.h): 1 + the index of the
// last enabled record, 0 when none is enabled. The machine reads it before
// it asks the write filter.

void PatchParseCode(const std::string& text, PatchCode& record);
void PatchApplyFrame();
void PatchFilterRamWrite(uint32_t address, int size);
void PatchLoadFile();
void PatchSaveFile();
// "Patch path" + RomName + ".pat", as a host path.
std::string PatchFileName();
// Empties every record.
void PatchClearTable();
// Fills the table from a file's bytes (inactive, not decoded).
void PatchReadText(const std::string& data);
// The file's text for the table: "code\tcomment" lines ended by CR LF.
std::string PatchFileText();

// The "Game Genie / Patch" dialog's list: one line per code, selected lines
// are the active codes.
struct PatchListLine {
  std::string Text;
  bool Selected = false;
};
// Opening: the lines of the table; ROM patches are undone while the list is
// edited.
std::vector<PatchListLine> PatchDialogOpen();
// "Add code": the line the code and name fields give; false when they give
// none.
bool PatchDialogLine(const std::string& code, const std::string& name, PatchListLine& line);
// "Apply" and "OK": the table from the list.
void PatchApplyList(const std::vector<PatchListLine>& lines);
