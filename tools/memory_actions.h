// What the memory tools do with a chosen address beyond showing it: patch
// codes that hold a RAM search or RAM watch item ("Add Cheat", "Freeze"),
// and the hex editor's menu items that act on its selection (locking bytes,
// breakpoints in the CPU debuggers, finding the region of an address).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/hex_editor.h"

// ---- Patch codes for a RAM item ----
// A patch code writes two bytes, so an item is held by one raw code per two
// bytes: a byte item by the code at its address (the byte after it is held
// at its current value too; at 0xFFFFFF the code starts one byte earlier),
// a 2-byte item by one code, a 4-byte item by two. The codes carry the
// bytes as they are now. Only 68000 work RAM (0xFF0000-0xFFFFFF, sign-
// extended forms included) can be held: the codes are written by the 68000.
// Empty, with why in error, for any other address or an item that reaches
// past the end of work RAM. size is 'b', 'w' or 'd'.
std::vector<std::string> PatchCodesHoldingItem(uint32_t address, char size, std::string& error);
// Adds an active code (to the table and, while the Game Genie / Patch
// dialog is open, to its list); false when all 256 records are in use.
bool PatchAddActiveCode(const std::string& code, const std::string& comment);
// "Add Cheat": the item's codes become active codes and the Game Genie /
// Patch dialog opens (or comes to the front) to show them. Returns the
// number of codes added; a box says why when there are none.
int RamToolsAddCheat(uint32_t address, char size, const std::string& note);
// Whether every code that holds the item is active in the table.
bool RamToolsItemFrozen(uint32_t address, char size);
// "Freeze": holds the item at its current value with active codes, or,
// when it is held already, removes those codes. Returns 1 when frozen, 0
// when released, -1 (with a box) when the item cannot be held.
int RamToolsToggleFreeze(uint32_t address, char size, const std::string& note);

// ---- The hex editor's selection ----
// "Freeze" applies to 68000 RAM and Z80 RAM, whose CPU writes are watched.
bool HexCanFreeze(const HexEditorInstance& editor);
bool HexByteFrozen(const HexEditorInstance& editor, uint32_t offset);
// Every selected byte is locked.
bool HexSelectionFrozen(const HexEditorInstance& editor);
// Locks the selected bytes at their values now, or, when all of them are
// locked, unlocks them. A locked byte is written back after every CPU write
// that reaches it. False when the region cannot be frozen or nothing is
// selected.
bool HexToggleFreeze(HexEditorInstance& editor);
// Unlocks everything (a new game starts).
void HexClearLockedBytes();
// Registers or removes the tools' CPU write listeners as the locked bytes
// and the active work-RAM patch codes ask (checked again at every frame's
// start, so changes of the code table take effect by the next frame).
void UpdateToolWriteListening();

// Breakpoints on the selection: cpu 0 the main 68000, 1 the Z80; flag
// kBreakRead, kBreakWrite or kBreakPc. The selection's CPU addresses must be
// seen by that CPU: for the 68000 the ROM, 68000 RAM, Z80 RAM and the CD word
// RAM; for the Z80 its own RAM. A breakpoint over the same range gets the
// flag added. False when the region is not seen by the CPU or nothing is
// selected.
bool HexCanBreak(const HexEditorInstance& editor, int cpu);
bool HexAddBreakpoint(const HexEditorInstance& editor, int cpu, uint8_t flag);

// The region showing a CPU address (by the console address map) and the
// offset in it; false when no active region holds it.
bool HexRegionOfAddress(uint32_t address, int& region, uint32_t& offset);
// "Autodetect Region" on: GoTo reads the whole text as a CPU address
// (hexadecimal, '$' or "0x" allowed) and shows the region that holds it.
// False when the text names no address of an active region.
bool HexGoToAddress(HexEditorInstance& editor, const std::string& text);
// The Symbolic Name dialog's "Detect": the region and the relative offset
// for the Absolute text; false when it names no address of a region.
bool HexDetectSymbolicRegion(const std::string& absolute, int& region, std::string& relative);
