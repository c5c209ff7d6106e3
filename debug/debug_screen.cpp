/*
 * Draws the debug screens as text and pixels over the frame buffers and handles their keys.
 * DebugScreenDraw clears both buffers, then picks a set of panels from the low byte of
 * DebugScreenMode; the panels read live processor and video state on each draw and keep no copy.
 * DebugScreenKey moves the views held in DebugScreenView, steps or interrupts the shown processor,
 * or changes the mode, and the next draw shows the result. Handlers for Sega CD and 32X processors
 * test SystemFlags before running or altering them.
 */
#include "debug/debug_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/cpu_install.h"
#include "core/main_bus.h"
#include "core/memory.h"
#include "core/outside_writes.h"
#include "core/system.h"
#include "core/z80_map.h"
#include "cpu/m68k/m68k.h"
#include "cpu/sh2/sh2.h"
#include "cpu/sh2/sh2_disasm.h"
#include "cpu/z80/z80.h"
#include "debug/disasm_m68k.h"
#include "debug/disasm_z80.h"
#include "debug/hooks.h"
#include "host/osd.h"
#include "host/redraw.h"
#include "mars/mars.h"
#include "segacd/cd_memory.h"
#include "segacd/cdc.h"
#include "segacd/cdd.h"
#include "segacd/stamp.h"
#include "segacd/sub68k.h"
#include "video/vdp/color_tables.h"
#include "video/vdp/vdp.h"
#include "host/shell_links.h"

// Shared by the key handler, which changes it, and the panels, which read it. MemoryAddress is
// stored without limits and may go negative; each memory panel wraps it to its own memory when
// drawing.
DebugScreenViewRecord DebugScreenView;

namespace {

void Text(const char* text, int x, int y, int style) {
  // Trailing newlines are dropped here, so callers can pass disassembler text as it comes.
  std::string s = text;
  while (!s.empty() && s.back() == '\n') s.pop_back();
  DrawOsdText(s, x, y, style);
}

template <class... Args>
void Textf(int x, int y, int style, const char* format, Args... args) {
  // Longer output is cut to 159 characters by snprintf, so a wide format cannot overrun the line.
  char line[160];
  std::snprintf(line, sizeof line, format, args...);
  Text(line, x, y, style);
}

// Writes the same pixel to the 16-bit and the 32-bit buffer, so the picture is the same whichever
// depth is displayed. Points outside the line buffer are dropped, and the code is masked to 15
// bits to stay within the colour tables.
void PutPixel(const FrameDrawing& to, int x, int y, uint32_t colorCode) {
  if (x < 0 || y < 0 || x >= kLineBufferWidth || y >= kLineBufferLines) return;
  const size_t i = static_cast<size_t>(y) * kLineBufferWidth + static_cast<size_t>(x);
  to.Pixels16()[i] = ColorTable16[colorCode & 0x7FFF];
  to.Pixels32()[i] = ColorTable32[colorCode & 0x7FFF];
}

void PutWhite(const FrameDrawing& to, int x, int y) {
  if (x < 0 || y < 0 || x >= kLineBufferWidth || y >= kLineBufferLines) return;
  const size_t i = static_cast<size_t>(y) * kLineBufferWidth + static_cast<size_t>(x);
  to.Pixels16()[i] = 0xFFFF;
  to.Pixels32()[i] = 0xFFFFFF;
}

// Builds the index for the colour tables: the CRAM colour in the low 12 bits, the intensity group
// (paletteRow >> 2) in bits 12-13, and bit 14 set. With CRAM value 0x0E0E and row 6 the group is
// 1, giving 0x4000 + 0x1000 + 0xE0E = 0x5E0E.
uint32_t ColorCode(int entry, int paletteRow) {
  return (CramVsram.Cram[entry & 63] & 0xEEEu) | 0x4000u | static_cast<uint32_t>(paletteRow >> 2) << 12;
}

// VRAM is held as 16-bit words in host order, so the low address bit is flipped to reach the byte
// the VDP would see there. The address wraps at 64 KB.
uint8_t VramByte(uint32_t a) { return Vram[(a & 0xFFFF) ^ 1]; }

// ---- Panels ----

uint16_t HostWord(const uint8_t* memory, uint32_t wordIndex) {
  uint16_t w;
  // The copy reads a word from a byte array without depending on its alignment or breaking
  // aliasing rules.
  std::memcpy(&w, memory + 2 * wordIndex, 2);
  return w;
}

// Word i of the 256 KB that hold the two 1M banks one after the other.
uint16_t WordRamBanksWord(uint32_t i) {
  const uint32_t byte = (i * 2) & 0x3FFFE;
  // Bit 17 of the byte address picks the bank and the rest is the offset in it: word 0x10000 is
  // byte 0x20000, which is bank 1, word 0.
  return HostWord(WordRam.Bank[byte >> 17], (byte & 0x1FFFF) / 2);
}

// Shows seven rows of six words, from the 64 KB work RAM for the main processor or from the two
// word-RAM banks for the sub processor. The masks count words, not bytes.
void MemoryPanel68k(bool sub) {
  Text(sub ? "** SUB 68000 MEM **" : "** MAIN 68000 MEM **", 24, 130, 4);
  const uint32_t mask = sub ? 0x1FFFF : 0x7FFF;
  // Converting to unsigned before masking makes a negative address wrap to the end of the memory:
  // -12 becomes word -6, then 0x7FFA in the main view, shown as offset FFF4.
  uint32_t start = static_cast<uint32_t>(DebugScreenView.MemoryAddress / 2) & mask;
  for (int l = 0; l < 7; ++l) {
    uint32_t w[6];
    for (int i = 0; i < 6; ++i) {
      const uint32_t index = (start + static_cast<uint32_t>(l * 6 + i)) & mask;
      w[i] = sub ? WordRamBanksWord(index) : HostWord(Main68kRam, index);
    }
    const uint32_t offset = ((start + static_cast<uint32_t>(l * 6)) & mask) * 2;
    Textf(1, 146 + 8 * l, 0, sub ? "%.5X:%.4X %.4X %.4X %.4X %.4X %.4X" : "%.4X:%.4X %.4X %.4X %.4X %.4X %.4X", offset,
          w[0], w[1], w[2], w[3], w[4], w[5]);
  }
}

void MemoryPanelZ80() {
  Text("***** Z80 MEM *****", 24, 130, 4);
  // The panel walks the Z80's whole 64 KB address space through the bus peek, not just its RAM,
  // and wraps at the end.
  uint32_t a = static_cast<uint32_t>(DebugScreenView.MemoryAddress) & 0xFFFF;
  for (int l = 0; l < 7; ++l) {
    uint32_t b[12];
    for (int i = 0; i < 12; ++i) b[i] = Z80PeekByte((a + static_cast<uint32_t>(i)) & 0xFFFF) & 0xFF;
    Textf(1, 146 + 8 * l, 0, "%.4X:%.2X %.2X %.2X %.2X %.2X %.2X %.2X %.2X %.2X %.2X %.2X %.2X", a, b[0], b[1], b[2],
          b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11]);
    a = (a + 12) & 0xFFFF;
  }
}

// The disassembler takes plain fetch functions with no context argument, so the read position for
// the sub processor lives here. CodePanel68k sets it before each instruction and reads it back to
// find the next one.
uint32_t gSubCursor;
uint32_t SubWord() {
  uint32_t w = Sub68kPeekWord(gSubCursor & 0xFFFFFF) & 0xFFFF;
  gSubCursor += 2;
  return w;
}
uint32_t SubLong() {
  // The high word is fetched in its own statement because each SubWord call advances the cursor;
  // calling both in one expression would leave their order open.
  uint32_t h = SubWord();
  return h << 16 | SubWord();
}

// Disassembles 13 instructions starting at the program counter, each beginning where the previous
// one's fetches ended. The first row, the next instruction to run, gets style 6.
void CodePanel68k(bool sub) {
  Text(sub ? "** SUB 68000 DEBUG **" : "** MAIN 68000 DEBUG **", 24, 1, 4);
  M68kContext c;
  if (sub) Sub68kGetState(&c);
  else M68kGetState(&c);
  // The main disassembly cursor is shared with other users of the disassembler, such as the
  // debugger window, so it is put back at the end.
  const uint32_t savedMain = Main68kDisasmCursor;
  uint32_t a = c.Pc & 0xFFFFFF;
  for (int l = 0; l < 13; ++l) {
    const char* d;
    uint32_t next;
    if (sub) {
      gSubCursor = a;
      d = Disassemble68000(SubWord, SubLong, false, a);
      next = gSubCursor;
    } else {
      Main68kDisasmCursor = a;
      d = Disassemble68000(Main68kDisasmFetchWord, Main68kDisasmFetchLong, false, a);
      next = Main68kDisasmCursor;
    }
    char line[80];
    std::snprintf(line, sizeof line, "%.4X   %-33s", a, d);
    // The format yields at least 40 characters (4 address digits, 3 blanks, 33 of text), so index
    // 39 always lies inside the string. The cut keeps the row clear of the panels that start at x
    // = 162.
    line[39] = 0;
    Text(line, 1, 13 + 8 * l, l == 0 ? 6 : 0);
    a = next & 0xFFFFFF;
  }
  Main68kDisasmCursor = savedMain;
}

void CodePanelZ80() {
  Text("***** Z80 DEBUG *****", 24, 1, 4);
  uint32_t cursor = static_cast<uint32_t>(Z80GetPc(&MainZ80)) & 0xFFFF;
  char text[kZ80DisasmTextSize];
  for (int l = 0; l < 13; ++l) {
    // The disassembler moves cursor past the instruction it prints, which is what advances the
    // loop.
    Z80Disassemble(Z80Ram, cursor, text);
    text[39] = 0;
    Text(text, 1, 13 + 8 * l, l == 0 ? 6 : 0);
  }
}

void StatusPanel68k(bool sub) {
  Text(sub ? "** SUB 68000 STATUS **" : "** MAIN 68000 STATUS **", 196, 130, 4);
  M68kContext c;
  if (sub) Sub68kGetState(&c);
  else M68kGetState(&c);
  const uint32_t sr = c.Sr;
  int y = 146;
  // The condition codes are the low five bits of SR, from X in bit 4 down to C in bit 0; each goes
  // at the end of a register row. For SR = 2714 the rows show X=1, N=0, Z=1, V=0, C=0.
  Textf(162, y, 0, "A0=%.8X A1=%.8X A2=%.8X X=%d", c.A[0], c.A[1], c.A[2], (sr >> 4) & 1), y += 8;
  Textf(162, y, 0, "A3=%.8X A4=%.8X A5=%.8X N=%d", c.A[3], c.A[4], c.A[5], (sr >> 3) & 1), y += 8;
  Textf(162, y, 0, "A6=%.8X A7=%.8X D0=%.8X Z=%d", c.A[6], c.A[7], c.D[0], (sr >> 2) & 1), y += 8;
  Textf(162, y, 0, "D1=%.8X D2=%.8X D3=%.8X V=%d", c.D[1], c.D[2], c.D[3], (sr >> 1) & 1), y += 8;
  Textf(162, y, 0, "D4=%.8X D5=%.8X D6=%.8X C=%d", c.D[4], c.D[5], c.D[6], sr & 1), y += 8;
  Textf(162, y, 0, "D7=%.8X PC=%.8X SR=%.4X", c.D[7], c.Pc, sr), y += 8;
  Textf(162, y, 0, "Cycles=%.10d ", static_cast<int>(c.Odometer)), y += 8;
  if (sub) Textf(162, y, 0, "Bank for main 68K = %.8X", PrgRamBank);
  else Textf(162, y, 0, "Bank for Z80 = %.8X", Z80BankBase);
}

void StatusPanelZ80() {
  Text("***** Z80 STATUS *****", 196, 130, 4);
  const Z80Context& z = MainZ80;
  // F is the low byte of AF; the flag row below takes it apart from bit 7 (S) down to bit 0 (C).
  const uint32_t f = static_cast<uint32_t>(Z80GetAf(&z)) & 0xFF;
  int y = 146;
  Textf(162, y, 0, "AF =%.4X BC =%.4X DE =%.4X HL =%.4X", Z80GetAf(&z), z.BC, z.DE, z.HL), y += 8;
  Textf(162, y, 0, "AF2=%.4X BC2=%.4X DE2=%.4X HL2=%.4X", Z80GetAf2(&z), z.BC2, z.DE2, z.HL2), y += 8;
  Textf(162, y, 0, "IX =%.4X IY =%.4X SP =%.4X PC =%.4X", z.IX, z.IY, z.SP, Z80GetPc(&z) & 0xFFFF), y += 8;
  Textf(162, y, 0, "IFF1=%d IFF2=%d I=%.2X R=%.2X IM=%.2X", z.IFF1 ? 1 : 0, z.IFF2 ? 1 : 0, z.I, z.R, z.IM), y += 8;
  Textf(162, y, 0, "S=%d Z=%d Y=%d H=%d X=%d P=%d N=%d C=%d", (f >> 7) & 1, (f >> 6) & 1, (f >> 5) & 1, (f >> 4) & 1,
        (f >> 3) & 1, (f >> 2) & 1, (f >> 1) & 1, f & 1),
      y += 8;
  Textf(162, y, 0, "Status=%.2X ILine=%.2X IVect=%.2X", z.Status & 0xFF, z.ILine, z.IVect), y += 8;
  Textf(162, y, 0, "Bank68K=%.8X State=%.2X", Z80BankBase, SystemFlags.Z80State & 0xFF);
}

void VdpStatusPanel() {
  Text("**** VDP STATUS ****", 200, 1, 4);
  const VdpState& v = Vdp;
  int y = 14;
  // Prints one row and moves down, so the order of the calls below is the order on screen.
  auto line = [&](const char* format, auto... args) {
    Textf(162, y, 0, format, args...);
    y += 8;
  };
  line("Setting register: 1=%.2X 2=%.2X 3=%.2X 4=%.2X", v.Set1, v.Set2, v.Set3, v.Set4);
  line("Pattern Adr: ScrA=%.2X ScrB=%.2X Win=%.2X", v.Pat_ScrA_Adr, v.Pat_ScrB_Adr, v.Pat_Win_Adr);
  line("Sprite Attribut Adr: Low=%.2X High=%.2X", v.Spr_Att_Adr, v.Reg6);
  line("H Scroll Adr: Low=%.2X High=%.2X", v.H_Scr_Adr, v.Reg14);
  line("H Interrupt=%.2X    Auto Inc=%.2X", v.H_Int, v.Auto_Inc);
  line("BG Color: Low=%.2X Med=%.2X High=%.2X", v.BG_Color, v.Reg8, v.Reg9);
  line("Scroll Size=%.2X    Window Pos: H=%.2X V=%.2X", v.Scr_Size, v.Win_H_Pos, v.Win_V_Pos);
  line("DMA Length: Low=%.2X High=%.2X", v.DMA_Length_L, v.DMA_Length_H);
  line("DMA Source Adr: Low=%.2X Med=%.2X High=%.2X", v.DMA_Src_Adr_L, v.DMA_Src_Adr_M, v.DMA_Src_Adr_H);
  // One status word feeds the next four rows, so the flags shown belong to the same moment.
  const uint32_t s = VdpPeekStatus();
  line("V Int Happened %d  Sprite overflow %d", (s >> 7) & 1, (s >> 6) & 1);
  line("Collision Spr  %d  Odd Frame in IM %d", (s >> 5) & 1, (s >> 4) & 1);
  line("During V Blank %d  During H Blank  %d", (s >> 3) & 1, (s >> 2) & 1);
  line("DMA Busy %d  PAL Mode %d Line Num %d", (s >> 1) & 1, s & 1, v.Line_Num);
  line("VDP Int =%.2X DMA_Length=%.4X", v.Int_Pending, v.DMA_Length);
}

// The gate-array words: GExx on the main bus at 0xA120xx, GDxx and CDxx on
// the sub bus at 0xFF80xx. CD06 is not read (it is the CDC data port).
uint32_t GateWord(const char* name) {
  // The two hex digits after the prefix are the register offset: "GE0A" gives 0x0A and is read at
  // 0xA1200A.
  const uint32_t offset = static_cast<uint32_t>(std::strtoul(name + 2, nullptr, 16));
  if (name[0] == 'G' && name[1] == 'E') return Main68kPeekWord(0xA12000 + offset) & 0xFFFF;
  // The main-bus names have already returned, so GE06 is still read; offset 6 on the sub bus shows
  // as 0000.
  if (offset == 0x06) return 0;
  return Sub68kPeekWord(0xFF8000 + offset) & 0xFFFF;
}

void GateArrayPanel() {
  Text("** SEGACD STATUS **", 200, 1, 4);
  static const char* const kLines[14][4] = {
      {"GE00", "GE02", "CD00", "CD02"}, {"GE04", "GE06", "CD04", "CD06"}, {"GE0A", "GE0C", "CD0A", "CD0C"},
      {"GD0E", nullptr, nullptr, nullptr}, {"GD10", "GD12", "GD14", "GD16"}, {"GD18", "GD1A", "GD1C", "GD1E"},
      {"GD20", "GD22", "GD24", "GD26"}, {"GD28", "GD2A", "GD2C", "GD2E"}, {"CD30", "CD32", "CD34", "CD36"},
      {"CD38", "CD3A", "CD3E", "CD40"}, {"CD42", "CD44", "CD48", "CD4A"}, {"CD4C", "CD4E", "CD50", "CD52"},
      {"CD58", "CD5A", "CD5C", "CD5E"}, {"CD60", "CD62", "CD64", "CD66"},
  };
  int y = 14;
  for (const auto& names : kLines) {
    std::string line;
    char item[16];
    for (const char* name : names) {
      // A null name ends a short row, as after GD0E.
      if (!name) break;
      std::snprintf(item, sizeof item, "%s%s=%.4X", line.empty() ? "" : " ", name, GateWord(name));
      line += item;
    }
    Text(line.c_str(), 162, y, 0);
    y += 8;
  }
}

void CdcPanel() {
  Text("** CDC STATUS **", 200, 1, 4);
  const CdcStateRecord& c = CdcState;
  // Joins bytes with the first one highest, so 01 02 03 04 prints as 01020304. CTRL has three
  // bytes and therefore shows two leading zeros.
  auto bytes = [](const uint8_t* b, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | b[i];
    return v;
  };
  Textf(162, 14, 0, "COMIN=%.2X IFSTAT=%.2X DBC=%.4X", c.Comin, c.Ifstat, static_cast<uint32_t>(c.Dbc) & 0xFFFF);
  Textf(162, 22, 0, "HEAD=%.8X PT=%.4X WA=%.4X", bytes(c.Head, 4), c.Pt, c.Wa);
  Textf(162, 30, 0, "STAT=%.8X CTRL=%.8X", bytes(c.Stat, 4), bytes(c.Ctrl, 3));
  Textf(162, 38, 0, "DAC=%.4X IFCTRL=%.2X", c.Dac, c.Ifctrl);
}

// ---- 32X ----

Sh2Context& ShownSh2(int mode) { return mode == 8 ? SlaveSh2 : MasterSh2; }

void MemoryPanelSh2() {
  Text("*** SH2 CPU MEM ***", 24, 130, 4);
  uint32_t start = static_cast<uint32_t>(DebugScreenView.MemoryAddress / 2) & 0x1FFFF;
  for (int l = 0; l < 7; ++l) {
    uint32_t w[6];
    for (int i = 0; i < 6; ++i) {
      const uint32_t byte = ((start + static_cast<uint32_t>(l * 6 + i)) & 0x1FFFF) * 2;
      // SDRAM is kept here in big-endian byte order, unlike the 68000 memories above, so the word
      // is put together byte by byte.
      w[i] = static_cast<uint32_t>(MarsSdram[byte]) << 8 | MarsSdram[byte + 1];
    }
    Textf(1, 146 + 8 * l, 0, "%.5X:%.4X %.4X %.4X %.4X %.4X %.4X", ((start + static_cast<uint32_t>(l * 6)) & 0x1FFFF) * 2,
          w[0], w[1], w[2], w[3], w[4], w[5]);
  }
}

void CodePanelSh2(int mode) {
  const bool slave = mode == 8;
  Text(slave ? "** SLAVE SH2 DEBUG **" : "** MASTER SH2 DEBUG **", 24, 1, 4);
  // The stored PC runs 4 bytes ahead of the instruction to be shown first. The status panel prints
  // it unadjusted, so the highlighted row's address is 4 below the PC shown there.
  uint32_t a = Sh2GetPc(&ShownSh2(mode)) - 4;
  char line[96];
  for (int l = 0; l < 13; ++l) {
    const uint16_t op = static_cast<uint16_t>(Sh2MarsPeek(slave ? 1 : 0, a, 2));
    Sh2Disassemble(a, op, line, sizeof line);
    line[39] = 0;
    Text(line, 1, 13 + 8 * l, l == 0 ? 6 : 0);
    // SH-2 instructions are all 16 bits wide, so a fixed step of 2 never lands inside one.
    a += 2;
  }
}

void StatusPanelSh2(int mode) {
  const Sh2Context& c = ShownSh2(mode);
  Text(mode == 8 ? "** SLAVE SH2 STATUS **" : "** MASTER SH2 STATUS **", 196, 130, 4);
  const uint32_t sr = Sh2GetSr(&c);
  auto r = [&](int n) { return Sh2GetRegister(&c, n); };
  int y = 146;
  Textf(162, y, 0, "R0=%.8X R1=%.8X R2=%.8X T=%d", r(0), r(1), r(2), sr & 1), y += 8;
  Textf(162, y, 0, "R3=%.8X R4=%.8X R5=%.8X S=%d", r(3), r(4), r(5), (sr >> 1) & 1), y += 8;
  Textf(162, y, 0, "R6=%.8X R7=%.8X R8=%.8X Q=%d", r(6), r(7), r(8), (sr >> 8) & 1), y += 8;
  Textf(162, y, 0, "R9=%.8X RA=%.8X RB=%.8X M=%d", r(9), r(10), r(11), (sr >> 9) & 1), y += 8;
  Textf(162, y, 0, "RC=%.8X RD=%.8X RE=%.8X I=%.1X", r(12), r(13), r(14), (sr >> 4) & 15), y += 8;
  Textf(162, y, 0, "RF=%.8X PC=%.8X SR=%.4X St=%.4X", r(15), Sh2GetPc(&c), sr & 0xFFFF, c.Status), y += 8;
  Textf(162, y, 0, "GBR=%.8X VBR=%.8X PR=%.8X", Sh2GetGbr(&c), Sh2GetVbr(&c), Sh2GetPr(&c)), y += 8;
  Textf(162, y, 0, "MACH=%.8X MACL=%.8X IL=%.2X IV=%.2X", Sh2GetMach(&c), Sh2GetMacl(&c), c.PendingLevel,
        c.PendingVector);
}

// The system registers through the master's bus at 0x4000 + offset (S000
// through the slave's), the 32X VDP's at 0x4100 + offset.
void MarsStatusPanel() {
  Text("*** 32X STATUS ***", 200, 1, 4);
  static const uint32_t kLines[8][4] = {
      {0x000, 0x000, 0x004, 0x006}, {0x008, 0x00A, 0x00C, 0x00E}, {0x010, 0x012, 0x014, 0x016},
      {0x020, 0x022, 0x024, 0x026}, {0x028, 0x02A, 0x02C, 0x02E}, {0x030, 0x032, 0x034, 0x036},
      {0x100, 0x102, 0x104, 0x106}, {0x108, 0x10A, 0x10C, 0x10E},
  };
  int y = 14;
  for (int l = 0; l < 8; ++l) {
    std::string line;
    char item[16];
    for (int k = 0; k < 4; ++k) {
      // The first row lists offset 0 twice: the second one is read through the slave's bus and
      // labelled S000, so both processors' views of that register stand side by side.
      const bool slave = l == 0 && k == 1;
      const uint32_t offset = kLines[l][k];
      std::snprintf(item, sizeof item, "%s%c%.3X=%.4X", k ? " " : "", slave ? 'S' : 'M', offset,
                    Sh2MarsPeek(slave ? 1 : 0, 0x4000 + offset, 2) & 0xFFFF);
      line += item;
    }
    Text(line.c_str(), 162, y, 0);
    y += 8;
  }
}

// Draws 16 colours per row as 8x8 squares. With all set, the rows run through every intensity
// group and colour line; otherwise the rows are the colour lines of the selected group.
// DrawOverFrame supplies the pixels, and Textf is not involved.
void PalettePanel(int rows, bool all) {
  Text("******** VDP PALETTE ********", 180, 0, 6);
  const int row = DebugScreenView.PaletteRow & 15;
  const FrameDrawing to = DrawOverFrame();
  for (int r = 0; r < rows; ++r) {
    const int line = all ? (r & 3) : r;
    const int group = all ? (r >> 2) : (row >> 2);
    for (int c = 0; c < 16; ++c)
      for (int py = 0; py < 8; ++py)
        for (int px = 0; px < 8; ++px)
          PutPixel(to, 180 + c * 8 + px, 10 + r * 8 + py, ColorCode(line * 16 + c, group << 2));
  }
  const int marked = all ? row : (row & 3);
  for (int x = 0; x < 128; ++x) {
    PutWhite(to, 180 + x, 10 + marked * 8 - 1);
    PutWhite(to, 180 + x, 10 + marked * 8 + 8);
  }
}

void VdpScreen() {
  Text("******** VDP PATTERN ********", 28, 0, 4);
  // A sheet row holds 16 patterns of 32 bytes, so the labels go up by 512.
  for (int k = 0; k < 24; ++k) Textf(2, 11 + 8 * k, 0, "%.4X", DebugScreenView.PatternAddress + 512 * k);
  DrawVdpPatternSheet(static_cast<uint32_t>(DebugScreenView.PatternAddress), DebugScreenView.PaletteRow);
  PalettePanel(4, false);
  Text("******** VDP CONTROL ********", 180, 60, 0);
  const VdpState& v = Vdp;
  Textf(176, 70, 0, "Status : %.4X", VdpPeekStatus());
  Textf(176, 78, 0, "Flag : %.2X       Data : %.8X", v.Flag, v.Data);
  Textf(176, 86, 0, "Write : %.2X      Access : %.2X", v.Write, v.Access);
  Textf(176, 94, 0, "Address : %.4X  DMA_Mode : %.2X", v.Address, v.DMA_Mode);
  Textf(176, 102, 0, "DMA adr: %.8X  DMA len: %.4X", v.DMA_Address, v.DMA_Length);
  Textf(176, 110, 0, "DMA : %.2X", v.DMA);
  Text("Sprite Liste :", 176, 126, 0);
  for (int i = 0; i < 10; ++i) {
    const VdpSprite& s = VdpSpriteList.Sprites[i];
    Textf(176, 134 + 8 * i, 0, "%d %d %d %d %d", s.X, s.Y, s.HCells, s.VCellsMinus1, s.Tile);
  }
}

void WordRamScreen() {
  Text("****** WORD RAM PATTERN ******", 28, 0, 4);
  // The address is limited to the 256 KB of word RAM, the same range DrawWordRamStamps wraps to.
  const int start = DebugScreenView.WordRamAddress & 0x3FFFF;
  for (int k = 0; k < 24; ++k) Textf(2, 11 + 8 * k, 0, "%.4X", start + 512 * k);
  DrawWordRamStamps(static_cast<uint32_t>(start), DebugScreenView.PaletteRow);
  PalettePanel(16, true);
}

// The shown processor's one-instruction step.
void StepShown(int mode) {
  switch (mode) {
    case 2:
      Z80ClearOdometer(&MainZ80);
      Z80Exec(&MainZ80, 1);
      break;
    case 4:
    case 5:
    case 6:
      if (SystemFlags.CdStarted) {
        Sub68kTakeOdometer();
        Sub68kRun(1);
      }
      break;
    case 7:
    case 8:
    case 9:
      if (SystemFlags.Started32x) {
        // The master in modes 7 and 9, the slave in mode 8.
        Sh2Context& c = ShownSh2(mode);
        Sh2ClearOdometer(&c);
        Sh2Exec(&c, 1);
      }
      break;
    default:
      M68kTakeOdometer();
      M68kRun(1);
      break;
  }
}

// Raises one of two interrupts on the shown processor, chosen by the key. The Z80 gets the same
// request for both keys, and modes 3 and 9 have none.
void Interrupt(int mode, bool second) {
  switch (mode) {
    case 1: M68kSetIrq(second ? 6 : 4, -1); break;
    case 2: Z80Irq(&MainZ80, 0xFF); break;
    case 4:
    case 5:
    case 6:
      if (SystemFlags.CdStarted) Sub68kSetIrq(second ? 4 : 5, -1);
      break;
    case 7:
    case 8:
      if (SystemFlags.Started32x) Sh2RequestInterrupt(&ShownSh2(mode), second ? 12 : 8);
      break;
    default: break;
  }
}

// Goes to the next screen the running hardware has. With a 32X the Sega CD screens are skipped, so
// 3 leads to 7 and 9 back to 1; with a Sega CD 6 leads to 1; otherwise 3 leads to 1. Mode 0 means
// no debug screen and is left alone.
void NextScreen() {
  int mode = DebugScreenMode & 0xFF;
  if (mode == 0) return;
  ++mode;
  if (SystemFlags.Started32x) {
    if (mode >= 4 && mode <= 6) mode = 7;
    if (mode > 9) mode = 1;
  } else if (SystemFlags.CdStarted) {
    if (mode > 6) mode = 1;
  } else if (mode > 3) {
    mode = 1;
  }
  // Bit 8 is carried over, so changing screens does not end the view of the game picture.
  DebugScreenMode = (DebugScreenMode & 0x100) | mode;
  ShellLinks.ShownStateChanged();
}

}  // namespace

// Draws 384 patterns, 12 KB, as 16 columns by 24 rows from (30, 10). Pattern 17 lands in column 1,
// row 1, at (38, 18).
void DrawVdpPatternSheet(uint32_t start, int paletteRow) {
  const int line = paletteRow & 3;
  const FrameDrawing to = DrawOverFrame();
  for (int p = 0; p < 384; ++p) {
    const uint32_t base = start + static_cast<uint32_t>(p) * 32;
    const int px0 = 30 + (p % 16) * 8, py0 = 10 + (p / 16) * 8;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const uint8_t b = VramByte(base + static_cast<uint32_t>(y * 4 + x / 2));
        // Each byte holds two pixels, the left one in the high nibble.
        const int v = x & 1 ? b & 15 : b >> 4;
        // Value 0 is transparent in a pattern, so it is drawn with CRAM entry 0 whatever the
        // selected colour line is.
        PutPixel(to, px0 + x, py0 + y, ColorCode(v ? line * 16 + v : 0, paletteRow));
      }
  }
}

void DrawWordRamStamps(uint32_t start, int paletteRow) {
  const int line = paletteRow & 3;
  // This control bit selects the stamp size, which decides how consecutive cells are laid out: two
  // or four cell rows to a stamp.
  const bool big = (StampGfxState.Control & 2) != 0;
  const FrameDrawing to = DrawOverFrame();
  // 384 cells of 32 bytes (12 KB) placed as 16 columns x 24 cell rows.
  for (int cell = 0; cell < 384; ++cell) {
    int col, row;
    if (!big) {
      // Cells run down a stamp column before moving right, and a band of 32 cells fills two rows.
      // Cell 37 is band 1, index 5, so column 2, row 3.
      const int band = cell / 32, i = cell % 32;
      col = i / 2;
      row = band * 2 + (i & 1);
    } else {
      // A large-stamp band is 64 cells in four rows. Cell 70 is band 1, index 6, so column 1, row
      // 6.
      const int band = cell / 64, i = cell % 64;
      col = i / 4;
      row = band * 4 + (i & 3);
    }
    const uint32_t base = (start + static_cast<uint32_t>(cell) * 32) & 0x3FFFF;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        // The mask wraps a sheet that runs past the end of word RAM, and the flipped low bit
        // selects the right byte of a host-order word.
        const uint8_t b = WordRam.Image2M[((base + static_cast<uint32_t>(y * 4 + x / 2)) & 0x3FFFF) ^ 1];
        const int v = x & 1 ? b & 15 : b >> 4;
        PutPixel(to, 30 + col * 8 + x, 10 + row * 8 + y, ColorCode(v ? line * 16 + v : 0, paletteRow));
      }
  }
}

void DebugScreenDraw() {
  {
    // The panels cover only part of the picture, so both buffers are blanked before each draw. The
    // inner block ends this drawing object's life before RedrawScreen or a panel obtains its own.
    const FrameDrawing drawing = DrawOverFrame();
    std::fill_n(drawing.Pixels16(), kLineBufferWidth * kLineBufferLines, uint16_t{0});
    std::fill_n(drawing.Pixels32(), kLineBufferWidth * kLineBufferLines, 0u);
  }
  if (DebugScreenMode & 0x100) {
    RedrawScreen();
    return;
  }
  switch (DebugScreenMode & 0xFF) {
    case 2:
      MemoryPanelZ80();
      CodePanelZ80();
      StatusPanelZ80();
      break;
    case 3: VdpScreen(); break;
    case 4:
    case 5:
      MemoryPanel68k(true);
      CodePanel68k(true);
      StatusPanel68k(true);
      // Modes 4 and 5 share the sub processor's panels and differ in the upper right: gate array
      // or CDC.
      if ((DebugScreenMode & 0xFF) == 4) GateArrayPanel();
      else CdcPanel();
      break;
    case 6: WordRamScreen(); break;
    case 7:
    case 8:
      MemoryPanelSh2();
      CodePanelSh2(DebugScreenMode & 0xFF);
      StatusPanelSh2(DebugScreenMode & 0xFF);
      MarsStatusPanel();
      break;
    case 9:
      // Without a started 32X the screen stays black.
      if (SystemFlags.Started32x) Vdp32xDrawDebugFrame(DebugScreenView.MarsFrameSelect);
      break;
    default:
      MemoryPanel68k(false);
      CodePanel68k(false);
      StatusPanel68k(false);
      VdpStatusPanel();
      break;
  }
}

void DebugScreenKey(int scan) {
  DebugScreenViewRecord& v = DebugScreenView;
  const int mode = DebugScreenMode & 0xFF;
  static const int kRepeat[5] = {10, 100, 1000, 10000, 100000};
  switch (scan) {
    // One panel row is 12 bytes, so the three key pairs move by 144 rows, 12 rows or 1 row.
    case 17: v.MemoryAddress -= 1728; break;
    case 18: v.MemoryAddress -= 144; break;
    case 19: v.MemoryAddress -= 12; break;
    case 31: v.MemoryAddress += 1728; break;
    case 32: v.MemoryAddress += 144; break;
    case 33: v.MemoryAddress += 12; break;
    case 20: StepShown(mode); break;
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
      // Scan codes 21 to 25 index the table, from 10 steps up to 100000. The mode is read again
      // for every step, so a change made while stepping takes effect at once.
      for (int i = 0; i < kRepeat[scan - 21]; ++i) StepShown(DebugScreenMode & 0xFF);
      break;
    case 35: Interrupt(mode, false); break;
    case 36: Interrupt(mode, true); break;
    case 38:
      if (Vdp.Line_Num > 0) --Vdp.Line_Num;
      break;
    case 39:
      if (Vdp.Line_Num < 319) ++Vdp.Line_Num;
      break;
    case 44:
      // The drive tick depends on the mode before the switch; NextScreen then runs in either case.
      if ((mode == 4 || mode == 5) && SystemFlags.CdStarted) CdDriveTick();
      NextScreen();
      break;
    case 57: NextScreen(); break;
    case 45: DebugScreenMode ^= 0x100; break;
    case 46: Vdp.Status ^= kVdpStatusVBlank; break;
    case 47:
      // One key flips both the H-blank flag and the 32X frame choice used by mode 9.
      Vdp.Status ^= kVdpStatusHBlank;
      v.MarsFrameSelect ^= 1;
      break;
    case 49:
      // Moves the program counter on without executing anything: by one word for the 68000s and
      // SH-2s, by one byte for the Z80. A longer instruction takes several presses to pass.
      if (mode == 1) {
        M68kContext c;
        M68kGetState(&c);
        c.Pc += 2;
        M68kSetState(&c);
      } else if (mode == 2) {
        Z80SetPc(&MainZ80, static_cast<uint32_t>(Z80GetPc(&MainZ80) + 1) & 0xFFFF);
      } else if ((mode == 4 || mode == 5) && SystemFlags.CdStarted) {
        M68kContext c;
        Sub68kGetState(&c);
        c.Pc += 2;
        Sub68kSetState(&c);
      } else if ((mode == 7 || mode == 8) && SystemFlags.Started32x) {
        Sh2Context& c = ShownSh2(mode);
        Sh2SetPc(&c, Sh2GetPc(&c) + 2);
        c.Status = static_cast<uint8_t>(c.Status & ~0x0F);
      }
      break;
    case 53: Vdp.Status &= ~kVdpStatusDmaBusy; break;
    case 55: v.PaletteRow = (v.PaletteRow + 1) % 16; break;
    case 74:
      // One key pair moves both sheets: patterns by 512 bytes, one row, and word RAM by 2048
      // bytes, four rows. Going back stops at 0.
      v.PatternAddress = std::max(0, v.PatternAddress - 512);
      if (SystemFlags.CdStarted) v.WordRamAddress = std::max(0, v.WordRamAddress - 2048);
      break;
    case 78:
      // The upper limits keep the last sheet within memory: 0xD000 + 0x3000 is the end of VRAM at
      // 0x10000, and 0x3D000 + 0x3000 is the end of word RAM at 0x40000.
      if (v.PatternAddress < 0xD000) v.PatternAddress += 512;
      if (SystemFlags.CdStarted && v.WordRamAddress < 0x3D000) v.WordRamAddress += 2048;
      break;
    default: break;
  }
}
