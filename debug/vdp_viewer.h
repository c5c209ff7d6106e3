// The VDP RAM and sprite viewers' model: the pattern sheet image, the
// colour RAM and video RAM dump and load files, the palette texts for the
// clipboard, the sprite attribute table's entries, their list lines,
// previews and 16-colour bitmap files. The windows are in debug/platform/.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The pattern sheet: 128 x 1032 pixels (0x00RRGGBB), pattern n at column
// (n % 16) x 8, row (n / 16) x 8 in the selected palette line; rows
// 1024-1027 hold the four colour lines.
std::vector<uint32_t> VdpRamSheetImage(int paletteLine);
// The 32-bit colour of a colour RAM entry.
uint32_t VdpCramColor(int entry);

// Dumps and loads: false when the file cannot be opened, or written. A dump
// goes through the one writer (host/file_write.h): a failed one leaves the
// old file whole and sets why (when given) to the step and the system's
// reason.
bool VdpDumpPalette(const std::string& path, std::string* why = nullptr);       // "pal.bin", 512 bytes
bool VdpLoadPalette(const std::string& path);
bool VdpDumpVram(const std::string& path, std::string* why = nullptr);          // "vram.bin", 65536 bytes
bool VdpLoadVram(const std::string& path);
bool VdpDumpYyChrPalette(const std::string& path, std::string* why = nullptr);  // "pal.pal", 768 bytes

// The VDP Ram window's file buttons: each runs its file dialog (its title
// and default name, the current folder, "All Files"), then dumps or loads.
// False when cancelled or failed; a file that cannot be opened says so on
// screen, and the loads are refused while a frame is stopped in the middle
// (a redraw there would draw lines of the frame in progress).
enum class VdpRamFile { kDumpPal, kLoadPal, kDumpVram, kLoadVram, kYyChrPal };
struct VdpRamFileButton {
  const char* Label;
  const char* Title;
  const char* DefaultName;
  bool Load;
};
const VdpRamFileButton& VdpRamFileButtonOf(VdpRamFile which);
bool VdpRamFileCommand(VdpRamFile which);

enum class PaletteTextKind { kPal, kRgb32, kBgr32, kAsm68k };
std::string VdpPaletteText(PaletteTextKind kind);

// The VDP Ram window's scroll requests (position in pattern rows, 0-108).
enum class VdpRamScroll { kLineUp, kLineDown, kPageUp, kPageDown, kTop, kBottom };
int VdpRamScrollStep(int position, VdpRamScroll request);
// The hover text of the pattern under the pointer.
std::string VdpPatternHoverText(int id);

struct VdpSpriteEntry {
  uint32_t Y, X, WidthCells, HeightCells, Link, Priority, VFlip, HFlip, Palette, Pattern;
};
// Entry i (0-79) of the table at register 5 x 512, addresses wrapping.
VdpSpriteEntry VdpReadSpriteEntry(int index);
std::string VdpSpriteLineText(int index);
// The sprite's picture (width x 8 by height x 8 pixels, 0x00RRGGBB), patterns
// column by column, no flips.
std::vector<uint32_t> VdpSpritePixels(int index, int& width, int& height);
// The 4-bit bitmap file of a sprite, and the "Dump" command writing it
// ("Sprite dumped (PATH)", or "Can't write PATH: REASON" with the old file
// kept whole).
std::vector<uint8_t> VdpSpriteBitmap(int index);
bool VdpDumpSprite(int index, const std::string& path);
// "Dump": with a line selected, the save dialog ("Dump sprite", a 16-colour
// bitmap named after the ROM with "_Spr"), then the file.
bool VdpDumpSpriteCommand(int index);
