/*
 * Reads the machine's video RAM and colour RAM and turns them into images, text, dump files and
 * bitmaps, and puts dumps back into the machine. Pattern bytes are fetched through VramByte, which
 * undoes the swapped storage, and drawn colours come from VdpCramColor, so the previews and
 * bitmaps agree on both. The file commands run a dialog first and then the matching dump or load.
 * A load writes machine memory and redraws the picture, but not in the middle of a frame.
 */
#include "debug/vdp_viewer.h"

#include <algorithm>
#include <cstdio>

#include "core/outside_writes.h"
#include "core/rom.h"
#include "core/settings.h"
#include "core/system.h"
#include "debug/debugger.h"
#include "host/file_dialog.h"
#include "host/file_write.h"
#include "host/capture.h"
#include "host/osd.h"
#include "host/present.h"
#include "video/vdp/color_tables.h"
#include "video/vdp/vdp.h"

namespace {

// Each 16-bit word of Vram is stored with its two bytes swapped, so the XOR turns a VDP address
// into the storage index: address 0 reads Vram[1]. The mask wraps addresses at 64 KB.
uint8_t VramByte(uint32_t a) { return Vram[(a & 0xFFFF) ^ 1]; }
// The byte at the lower address is the high half. The wrap happens per byte, so a word at 0xFFFF
// takes its second byte from address 0.
uint32_t VramWord(uint32_t a) { return static_cast<uint32_t>(VramByte(a)) << 8 | VramByte(a + 1); }

// The 32 bytes of pattern n drawn at (x0, y0) of an image w pixels wide.
void DrawPattern(std::vector<uint32_t>& image, int w, int x0, int y0, uint32_t pattern, int line) {
  // 2048 patterns of 32 bytes fill the 64 KB exactly. The mask makes a number that runs past 0x7FF
  // continue at pattern 0.
  const uint32_t base = (pattern & 0x7FF) * 32;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // A row is 4 bytes with two pixels in each, the left one in the high nibble. Pixel x = 5, y
      // = 2 is the low nibble of byte 2 * 4 + 2 = 10.
      const uint8_t b = VramByte(base + static_cast<uint32_t>(y * 4 + x / 2));
      const int v = x & 1 ? b & 15 : b >> 4;
      // Colour 0 is painted like the others, not left transparent. Nothing is clipped, so the
      // caller must size the image to hold the whole 8 x 8 cell.
      image[static_cast<size_t>(y0 + y) * static_cast<size_t>(w) + static_cast<size_t>(x0 + x)] =
          VdpCramColor(line * 16 + v);
    }
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* why) {
  return WriteFileAtomically(path, bytes.data(), bytes.size(), why);
}

// Reads at most max bytes; false when the file cannot be opened.
bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes, size_t max) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bytes.resize(max);
  // Shrinks the buffer to what was really read. A longer file is cut at max, and an empty one
  // gives an empty vector and still counts as success.
  bytes.resize(std::fread(bytes.data(), 1, max, f));
  std::fclose(f);
  return true;
}

// Low byte first, the order bitmap files require; bits above the sixteenth are dropped.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

}  // namespace

// The entry number wraps at 64. Bit 14 is forced on, so the lookup stays in the upper half of the
// 32768-entry range, and the last mask clears the top byte to give 0x00RRGGBB.
uint32_t VdpCramColor(int entry) { return ColorTable32[(CramVsram.Cram[entry & 63] | 0x4000u) & 0x7FFF] & 0xFFFFFF; }

std::vector<uint32_t> VdpRamSheetImage(int line) {
  line &= 3;
  // 2048 / 16 = 128 rows of patterns take 1024 pixel rows, and 8 more hold the colour lines. What
  // those lines do not cover stays 0. Pattern 17, for example, lands at (8, 8).
  std::vector<uint32_t> image(128 * 1032, 0);
  for (uint32_t n = 0; n < 2048; ++n)
    DrawPattern(image, 128, static_cast<int>(n % 16) * 8, static_cast<int>(n / 16) * 8, n, line);
  for (int l = 0; l < 4; ++l)
    for (int c = 0; c < 16; ++c) image[static_cast<size_t>(1024 + l) * 128 + static_cast<size_t>(c)] = VdpCramColor(l * 16 + c);
  return image;
}

bool VdpDumpPalette(const std::string& path, std::string* why) {
  std::vector<uint8_t> bytes;
  // Takes 256 words from the start of the block, which goes on past the 64 colours, and writes
  // each high byte first. VdpLoadPalette reads the same layout.
  const uint16_t* words = reinterpret_cast<const uint16_t*>(&CramVsram);
  for (int i = 0; i < 256; ++i) {
    bytes.push_back(static_cast<uint8_t>(words[i] >> 8));
    bytes.push_back(static_cast<uint8_t>(words[i]));
  }
  return WriteFile(path, bytes, why);
}

bool VdpLoadPalette(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!ReadFile(path, bytes, 512)) return false;
  // Big-endian words from the block's start, as many as the file holds.
  uint16_t words[256];
  // An odd last byte is dropped: a 5-byte file replaces two words. Only the first count words are
  // filled, so only 2 * count bytes may be passed on.
  const size_t count = bytes.size() / 2;
  for (size_t i = 0; i < count; ++i) words[i] = static_cast<uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
  WriteMachineMemory(&CramVsram, 0, words, static_cast<uint32_t>(2 * count));
  if (SystemFlags.LoadedGame) {
    // The colours have changed behind the VDP's back, so they are marked dirty before the redraw.
    Vdp.CramDirty = 1;
    if (!SystemFlags.InFrame) RedrawAndPresent();
  }
  return true;
}

bool VdpDumpVram(const std::string& path, std::string* why) {
  std::vector<uint8_t> bytes(kVramSize);
  // Going through VramByte puts the file in VDP address order, not in the swapped storage order.
  for (uint32_t a = 0; a < kVramSize; ++a) bytes[a] = VramByte(a);
  return WriteFile(path, bytes, why);
}

bool VdpLoadVram(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!ReadFile(path, bytes, kVramSize)) return false;
  // Passes on only as many bytes as the file held, so a short file covers just the start of video
  // RAM.
  WriteMachineMemory(Vram, 0, bytes.data(), static_cast<uint32_t>(bytes.size()), 1);
  if ((SystemFlags.GenesisStarted || SystemFlags.CdStarted || SystemFlags.Started32x) && !SystemFlags.InFrame)
    RedrawAndPresent();
  return true;
}

bool VdpDumpYyChrPalette(const std::string& path, std::string* why) {
  // Room for 256 colours of three bytes, red first. Only the first 64 are filled and the other 192
  // stay black.
  std::vector<uint8_t> bytes(768, 0);
  for (int i = 0; i < 64; ++i) {
    const uint32_t c = VdpCramColor(i);
    bytes[static_cast<size_t>(i) * 3] = static_cast<uint8_t>(c >> 16);
    bytes[static_cast<size_t>(i) * 3 + 1] = static_cast<uint8_t>(c >> 8);
    bytes[static_cast<size_t>(i) * 3 + 2] = static_cast<uint8_t>(c);
  }
  return WriteFile(path, bytes, why);
}

const VdpRamFileButton& VdpRamFileButtonOf(VdpRamFile which) {
  // Indexed by the VdpRamFile value, so the rows must keep the order of that enum.
  static const VdpRamFileButton kButtons[] = {
      {"Dump Pal", "Save Dump Pal As...", "pal.bin", false},
      {"Load Pal", "Load Dump Pal As...", "pal.bin", true},
      {"Dump VRAM", "Save Dump VRAM As...", "vram.bin", false},
      {"Load VRAM", "Load Dump VRAM As...", "vram.bin", true},
      {"YY-CHR Pal", "Save YY-CHR Pal As...", "pal.pal", false},
  };
  return kButtons[static_cast<int>(which)];
}

bool VdpRamFileCommand(VdpRamFile which) {
  const VdpRamFileButton& b = VdpRamFileButtonOf(which);
  // Tested before the dialog opens, so that nobody picks a file only to be refused.
  if (b.Load && SystemFlags.InFrame) {
    DebugToolMessage("Not while stopped inside a frame");
    return false;
  }
  std::string name = b.DefaultName;
  FileDialogRequest r;
  r.Title = b.Title;
  r.Filter = {{"All Files", "*.*"}};
  r.InitialFolder = ".";
  // name goes in as the default and comes back as the chosen path.
  if (!(b.Load ? OpenFileDialog(name, r) : SaveFileDialog(name, r))) return false;
  bool ok = false;
  std::string why;
  switch (which) {
    case VdpRamFile::kDumpPal: ok = VdpDumpPalette(name, &why); break;
    case VdpRamFile::kLoadPal: ok = VdpLoadPalette(name); break;
    case VdpRamFile::kDumpVram: ok = VdpDumpVram(name, &why); break;
    case VdpRamFile::kLoadVram: ok = VdpLoadVram(name); break;
    case VdpRamFile::kYyChrPal: ok = VdpDumpYyChrPalette(name, &why); break;
  }
  if (!ok) DebugToolMessage(b.Load ? "Can't open " + name : "Can't write " + name + ": " + why);
  return ok;
}

std::string VdpPaletteText(PaletteTextKind kind) {
  std::string text;
  char entry[32];
  for (int i = 0; i < 64; ++i) {
    const uint32_t c = VdpCramColor(i);
    switch (kind) {
      case PaletteTextKind::kPal: std::snprintf(entry, sizeof entry, "%03X ", CramVsram.Cram[i] & 0xFFFF); break;
      case PaletteTextKind::kRgb32: std::snprintf(entry, sizeof entry, "%06X ", c); break;
      case PaletteTextKind::kBgr32:
        // Swaps red and blue and keeps green in place: 0x112233 is printed as 332211.
        std::snprintf(entry, sizeof entry, "%06X ", (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16));
        break;
      case PaletteTextKind::kAsm68k: std::snprintf(entry, sizeof entry, "dc.w $%03X\r\n", CramVsram.Cram[i] & 0xFFFF); break;
    }
    text += entry;
    // Ends a line after 16 colours. The kAsm68k entries already end their own lines, so there this
    // leaves a blank line between palettes.
    if (i % 16 == 15) text += "\r\n";
  }
  return text;
}

int VdpRamScrollStep(int p, VdpRamScroll r) {
  switch (r) {
    case VdpRamScroll::kLineUp: return std::max(0, p - 1);
    case VdpRamScroll::kLineDown: return std::min(108, p + 1);
    case VdpRamScroll::kPageUp: return std::max(0, p - 20);
    case VdpRamScroll::kPageDown: return std::min(107, p + 20);
    case VdpRamScroll::kTop: return 0;
    case VdpRamScroll::kBottom: return 108;
  }
  return p;
}

std::string VdpPatternHoverText(int id) {
  char text[48];
  // Both numbers wrap with video RAM: id 0x801 shows offset 0020 and id 001.
  std::snprintf(text, sizeof text, "Offset: %04X\r\nId: %03X", (id * 32) & 0xFFFF, id & 0x7FF);
  return text;
}

VdpSpriteEntry VdpReadSpriteEntry(int index) {
  // Each entry is 8 bytes. A register value of 0x5C puts the table at 0xB800, so entry 3 starts at
  // 0xB818. The index is not checked here.
  const uint32_t base = (Vdp.Spr_Att_Adr & 0x7F) * 512 + static_cast<uint32_t>(index) * 8;
  const uint32_t w0 = VramWord(base), w1 = VramWord(base + 2), w2 = VramWord(base + 4), w3 = VramWord(base + 6);
  VdpSpriteEntry e;
  e.Y = w0 & 0x3FF;
  // The size codes 0-3 stand for 1-4 cells. With w1 = 0x0D05 the sprite is 4 cells wide and 2
  // high, and its link is 5.
  e.WidthCells = ((w1 >> 10) & 3) + 1;
  e.HeightCells = ((w1 >> 8) & 3) + 1;
  e.Link = w1 & 0x7F;
  e.Priority = (w2 >> 15) & 1;
  e.VFlip = (w2 >> 12) & 1;
  e.HFlip = (w2 >> 11) & 1;
  e.Palette = (w2 >> 13) & 3;
  e.Pattern = w2 & 0x7FF;
  e.X = w3 & 0x3FF;
  return e;
}

std::string VdpSpriteLineText(int index) {
  const VdpSpriteEntry e = VdpReadSpriteEntry(index);
  char text[96];
  // Sizes are printed in pixels. A capital P, V or H means that the flag is set, a small letter
  // that it is clear.
  std::snprintf(text, sizeof text, "%02d  %4d  %4d  %.2dx%.2d  %02d %2d  %03X  %c%c%c", index, e.Y, e.X,
                e.WidthCells * 8, e.HeightCells * 8, e.Link, e.Palette, e.Pattern, e.Priority ? 'P' : 'p',
                e.VFlip ? 'V' : 'v', e.HFlip ? 'H' : 'h');
  return text;
}

std::vector<uint32_t> VdpSpritePixels(int index, int& width, int& height) {
  const VdpSpriteEntry e = VdpReadSpriteEntry(index);
  width = static_cast<int>(e.WidthCells) * 8;
  height = static_cast<int>(e.HeightCells) * 8;
  std::vector<uint32_t> image(static_cast<size_t>(width * height), 0);
  uint32_t pattern = e.Pattern;
  for (uint32_t cx = 0; cx < e.WidthCells; ++cx)
    for (uint32_t cy = 0; cy < e.HeightCells; ++cy)
      DrawPattern(image, width, static_cast<int>(cx) * 8, static_cast<int>(cy) * 8, pattern++,
                  static_cast<int>(e.Palette));
  return image;
}

std::vector<uint8_t> VdpSpriteBitmap(int index) {
  const VdpSpriteEntry e = VdpReadSpriteEntry(index);
  // Widths are multiples of 8 pixels, so rowBytes is 4, 8, 12 or 16 and meets the bitmap rule of
  // 4-byte rows without padding.
  const uint32_t w = e.WidthCells * 8, h = e.HeightCells * 8, rowBytes = w / 2, imageSize = w * h / 2;
  std::vector<uint8_t> b;
  b.push_back('B');
  b.push_back('M');
  // 118 is the 14-byte file header, the 40-byte info header and 16 colours of 4 bytes. A 32 x 32
  // sprite has 512 image bytes and a 630-byte file.
  Put32(b, imageSize + 118);
  Put32(b, 0);
  Put32(b, 118);
  Put32(b, 40);
  Put32(b, w);
  Put32(b, h);
  Put16(b, 1);
  Put16(b, 4);
  Put32(b, 0);
  Put32(b, imageSize);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 16);
  Put32(b, 0);
  for (int c = 0; c < 16; ++c) {
    const uint32_t rgb = VdpCramColor(static_cast<int>(e.Palette) * 16 + c);
    // Bitmap palettes store blue first and end each colour with a zero byte.
    b.push_back(static_cast<uint8_t>(rgb));
    b.push_back(static_cast<uint8_t>(rgb >> 8));
    b.push_back(static_cast<uint8_t>(rgb >> 16));
    b.push_back(0);
  }
  // Top-down rows first, then stored bottom up.
  std::vector<uint8_t> rows(imageSize, 0);
  uint32_t pattern = e.Pattern;
  for (uint32_t cx = 0; cx < e.WidthCells; ++cx)
    for (uint32_t cy = 0; cy < e.HeightCells; ++cy, ++pattern)
      for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t i = 0; i < 4; ++i)
          rows[(cy * 8 + y) * rowBytes + cx * 4 + i] = VramByte((pattern & 0x7FF) * 32 + y * 4 + i);
  // The height in the header is positive, which means that the bottom row comes first. Testing
  // before the decrement lets the unsigned y reach row 0 and stop.
  for (uint32_t y = h; y-- > 0;) b.insert(b.end(), rows.begin() + y * rowBytes, rows.begin() + (y + 1) * rowBytes);
  return b;
}

bool VdpDumpSprite(int index, const std::string& path) {
  if (index < 0 || index >= 80) return false;
  std::string why;
  if (!WriteFile(path, VdpSpriteBitmap(index), &why)) {
    DebugToolMessage("Can't write " + path + ": " + why);
    return false;
  }
  DebugToolMessage("Sprite dumped (" + ResolveProgramPath(path) + ")");
  return true;
}

bool VdpDumpSpriteCommand(int index) {
  // Checked here as well as in VdpDumpSprite, so that a bad index opens no dialog.
  if (index < 0 || index >= 80) return false;
  std::string name = RomName + "_Spr";
  FileDialogRequest r;
  r.Title = "Dump sprite";
  r.Filter = {{"16Colors Bitmap file (*.bmp)", "*.bmp"}};
  r.DefaultExtension = "bmp";
  // A picture, so it starts where the screen shots go.
  r.InitialFolder = ScreenShotPath;
  if (!SaveFileDialog(name, r)) return false;
  return VdpDumpSprite(index, name);
}
