// The VDP: the interface that the rest of the machine sees. The VDP owns its
// record, its memories, the sprite lists, the line buffer and the two frame
// buffers; all of them are single global instances touched only by the
// emulation thread.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// ---------------------------------------------------------------------------
// State record. Every field is a 32-bit unsigned value. Save states copy the
// register block (Set1 .. DMA_Address, 104 bytes) and the command block
// (Flag .. DMA, 28 bytes) whole; the derived fields are recomputed from the
// registers by VdpSetRegister and never saved.
struct VdpState {
  // Register block (registers 0-23, then the assembled DMA length and source).
  uint32_t Set1, Set2, Pat_ScrA_Adr, Pat_Win_Adr, Pat_ScrB_Adr, Spr_Att_Adr, Reg6, BG_Color;
  uint32_t Reg8, Reg9, H_Int, Set3, Set4, H_Scr_Adr, Reg14, Auto_Inc, Scr_Size, Win_H_Pos;
  uint32_t Win_V_Pos, DMA_Length_L, DMA_Length_H, DMA_Src_Adr_L, DMA_Src_Adr_M, DMA_Src_Adr_H;
  uint32_t DMA_Length, DMA_Address;
  // Derived fields (table positions are byte offsets into Vram).
  uint32_t ScrA_Table, ScrB_Table, Win_Table, Spr_Att_Table, H_Scr_Table;
  uint32_t H_Cells, Win_Row_Shift, H_Pixels, H_Trim, H_Scr_Mask, Scr_Width_Shift;
  uint32_t Scr_Col_Mask, Scr_Row_Mask, V_Scr_Col_Mask, Win_H_Cells, Win_V_Cells;
  // Command block.
  uint32_t Flag, Data, Write, Access, Address, DMA_Mode, DMA;
  // DMA bookkeeping: what the last DMA has not yet charged to a line (words
  // for 68000 transfers, bytes for fill and copy), and its kind (0 68000 to
  // VRAM, 1 68000 to CRAM/VSRAM, 2 fill, 3 copy).
  uint32_t DMA_Left, DMA_Type;
  // Status and interrupts (Int_Pending: bit 2 H, bit 3 V).
  uint32_t Status, Int_Pending;
  // Line counters.
  uint32_t Line_Num, Lines_Total, Lines_Visible;
  // Dirty flags.
  uint32_t CramDirty, SpriteDirty;

  // The register bits by their meaning. The static forms read a copy of a
  // register (one taken at a frame's start).
  bool HIntEnabled() const { return (Set1 & 0x10) != 0; }     // register 0 bit 4
  bool DisplayEnabled() const { return (Set2 & 0x40) != 0; }  // register 1 bit 6
  bool VIntEnabled() const { return (Set2 & 0x20) != 0; }     // register 1 bit 5
  bool DmaEnabled() const { return (Set2 & 0x10) != 0; }      // register 1 bit 4
  // Register 1 bit 3: 30 rows of cells (240 lines where the system is PAL).
  bool ThirtyRows() const { return ThirtyRowsIn(Set2); }
  static constexpr bool ThirtyRowsIn(uint32_t set2) { return (set2 & 8) != 0; }
  bool ColumnVScroll() const { return (Set3 & 4) != 0; }  // register 11 bit 2: by two-cell columns
  uint32_t HScrollMode() const { return Set3 & 3; }       // register 11 bits 0-1
  // Register 12 bits 0 and 7: 40 cells a line (the counters and the width
  // set of a register-12 write test both).
  bool H40() const { return (Set4 & 0x81) != 0; }
  // Register 12 bit 0 alone, which the window and sprite table masks, the
  // DMA budget and the frame's width test.
  bool H40Bit0() const { return H40Bit0In(Set4); }
  static constexpr bool H40Bit0In(uint32_t set4) { return (set4 & 1) != 0; }
  bool Interlace() const { return (Set4 & 2) != 0; }        // register 12 bit 1 (LSM0)
  bool InterlaceMode2() const { return (Set4 & 4) != 0; }   // register 12 bit 2 (LSM1): 64-byte patterns
  bool ShadowHighlight() const { return (Set4 & 8) != 0; }  // register 12 bit 3
};
// The record stays a block of 32-bit fields, which save states copy byte for
// byte (the accessors above add nothing to it).
static_assert(std::is_standard_layout_v<VdpState> && std::is_trivially_copyable_v<VdpState>);
static_assert(sizeof(VdpState) == 58 * 4);
static_assert(offsetof(VdpState, Set1) == 0 && offsetof(VdpState, Set2) == 4 && offsetof(VdpState, Set3) == 11 * 4 &&
              offsetof(VdpState, Set4) == 12 * 4);
static_assert(offsetof(VdpState, Flag) == 42 * 4 && offsetof(VdpState, SpriteDirty) == 57 * 4);

constexpr size_t kVdpRegisterBlockSize = 26 * 4;
constexpr size_t kVdpCommandBlockSize = 7 * 4;
static_assert(offsetof(VdpState, DMA_Address) + 4 == kVdpRegisterBlockSize);
static_assert(offsetof(VdpState, DMA) + 4 - offsetof(VdpState, Flag) == kVdpCommandBlockSize);

extern VdpState Vdp;

// Status word bits.
constexpr uint32_t kVdpStatusPal = 0x0001;
constexpr uint32_t kVdpStatusDmaBusy = 0x0002;
constexpr uint32_t kVdpStatusHBlank = 0x0004;
constexpr uint32_t kVdpStatusVBlank = 0x0008;
constexpr uint32_t kVdpStatusOddFrame = 0x0010;
constexpr uint32_t kVdpStatusCollision = 0x0020;
constexpr uint32_t kVdpStatusOverflow = 0x0040;
constexpr uint32_t kVdpStatusVIntHappened = 0x0080;

// ---------------------------------------------------------------------------
// Memories.
// VRAM: 64 KB as host-order 16-bit words; the VDP byte at address a is
// Vram[a ^ 1].
constexpr uint32_t kVramSize = 0x10000;
extern uint8_t Vram[kVramSize];

// The 512-byte CRAM/VSRAM block that save states copy whole.
struct VdpColorScrollBlock {
  uint16_t Cram[64];       // bytes 0-127: colour words, stored with all 16 bits
  uint16_t Reserved1[80];  // bytes 128-287
  uint16_t Vsram[64];      // bytes 288-415: words 0-39 are the V-scroll values
  uint16_t Reserved2[48];  // bytes 416-511
};
static_assert(sizeof(VdpColorScrollBlock) == 512);
static_assert(offsetof(VdpColorScrollBlock, Vsram) == 288);
extern VdpColorScrollBlock CramVsram;

// {H32, H40} counter bytes by the 68000 cycles elapsed in the line (0-511).
extern uint8_t HCounterTable[512][2];
// Moved by every writer of HCounterTable (what is derived from it is made
// again).
extern uint32_t HCounterTableEpoch;

// ---------------------------------------------------------------------------
// Line buffer and frame buffers: 240 lines of 336 values, line l at l * 336,
// an 8-pixel left border, the picture from position 8 (320 or 256 wide).
constexpr int kLineBufferWidth = 336;
constexpr int kLineBufferLines = 240;
extern uint16_t VdpLineBuffer[kLineBufferWidth * kLineBufferLines];
extern uint16_t FrameBuffer16[kLineBufferWidth * kLineBufferLines];
extern uint32_t FrameBuffer32[kLineBufferWidth * kLineBufferLines];
// Element offset of each line: line l starts at l * 336.
inline constexpr std::array<uint32_t, kLineBufferLines> LineOffsetTable = [] {
  std::array<uint32_t, kLineBufferLines> t{};
  for (int l = 0; l < kLineBufferLines; ++l) t[l] = static_cast<uint32_t>(l * kLineBufferWidth);
  return t;
}();
// Non-zero selects FrameBuffer32 and the 32-bit composition.
extern uint8_t ColorDepth32;
// The picture to read (the renderers, screenshots, the scripts' reads).
// Whatever draws over it opens a FrameDrawing (core/outside_writes.h).
inline const uint16_t* FrameView16() { return FrameBuffer16; }
inline const uint32_t* FrameView32() { return FrameBuffer32; }
// Moved by every writing of FrameBuffer32 or FrameBuffer16 other than the
// VDP's line output, once per drawing: the shell's drawings as they open, a
// whole-frame composition, the 32X's. A reused line then writes its whole
// row again (see VdpShortcuts.KeptFrameRows).
extern uint64_t VdpFrameBufferOutsideWrites;
inline void VdpFrameBufferWrittenOutside() { ++VdpFrameBufferOutsideWrites; }

// ---------------------------------------------------------------------------
// Sprite lists.
struct VdpSprite {
  int32_t X;              // left edge in screen pixels (-128..383)
  int32_t Y;              // top line (halved units in interlace mode 2)
  uint32_t HCells;        // width in cells, 1-4
  uint32_t VCellsMinus1;  // height in cells - 1, 0-3
  int32_t EndX;           // last pixel column
  int32_t EndY;           // last line
  uint32_t Tile;          // attribute word 2 unchanged
};
struct VdpSpriteListRecord {
  VdpSprite Sprites[80];
  uint32_t LastIndex;  // number of valid records - 1
};
struct VdpLineSpritesRecord {
  uint32_t Index[80];
  uint32_t Count;
};
extern VdpSpriteListRecord VdpSpriteList;
extern VdpLineSpritesRecord VdpLineSprites;

// ---------------------------------------------------------------------------
// Renderer switches. The front end stores 0 or 1; a switch is on when bit 0
// is set ("Always Show Sprites": when not 0). Read afresh at every line.
struct VdpRenderOptionsRecord {
  int SpriteLimit = 1;        // "Sprite Limit"
  int SpritesBoxing = 0;      // "Sprites Boxing"
  int ScrollALow = 1;         // "Scroll A Low"
  int ScrollBLow = 1;         // "Scroll B Low"
  int ScrollAHigh = 1;        // "Scroll A High"
  int ScrollBHigh = 1;        // "Scroll B High"
  int SpritesLow = 1;         // "Sprites Low"
  int SpritesHigh = 1;        // "Sprites High"
  int Plane32xLow = 1;        // "32X Plane Low"
  int Plane32xHigh = 1;       // "32X Plane High"
  int AlwaysShowSprites = 0;  // "Always Show Sprites"
  int SwapScrollA = 0;        // plane A priority swap
  int SwapScrollB = 0;        // plane B priority swap
  int SwapSprites = 0;        // sprite priority swap
  int Swap32x = 0;            // 32X priority swap
  int ScrollA = 1;            // "Scroll A" (plane A and window)
  int ScrollB = 1;            // "Scroll B"
  int Sprites = 1;            // "Sprites"
  int Plane32x = 1;           // "32X"
  int LockPalette = 0;        // "Lock Palette"
};
extern VdpRenderOptionsRecord VdpRenderOptions;
// The palette the picture keeps while "Lock Palette" is on; the front end
// copies Cram into it at every toggle.
extern uint16_t LockedCram[64];

// ---------------------------------------------------------------------------
// What VDP DMA reads of the CD add-on while the CD system runs (CdStarted):
// the CD add-on points these at its memories (16-bit words in host byte
// order, byte a at a ^ 1) and at its two mode words. A null memory reads as a
// source that moves nothing.
struct VdpCdSourcesRecord {
  const uint8_t* PrgRam = nullptr;                   // 512 KB program RAM
  const uint32_t* PrgRamWindowOffset = nullptr;      // byte offset of the main CPU's bank
  const uint8_t* WordRam2M = nullptr;                // 256 KB 2M image
  const uint8_t* WordRam1M[2] = {nullptr, nullptr};  // the two 128 KB 1M banks
  const uint32_t* WordRamMode = nullptr;             // 0-3
};
extern VdpCdSourcesRecord VdpCdSources;

// ---------------------------------------------------------------------------
// Operations.
void VdpReset();
// At a system start (power-on), before VdpReset: what a reset leaves as it
// was (register 23 and the high bits of the DMA source, VSRAM words 40-63,
// the colour block's reserved words, the line counters) as the program
// starts with them, so that no game inherits them from the one before.
void VdpPowerOn();
void VdpSetRegister(uint32_t reg, uint32_t value);

// Ports.
uint32_t VdpReadData();
uint32_t VdpReadStatus();
void VdpWriteDataByte(uint32_t data);
void VdpWriteDataWord(uint32_t data);
void VdpWriteControl(uint32_t data);

// DMA: the 68000 cycles the current line loses (called before a line while
// DMA_Left is not 0).
uint32_t VdpChargeDma();

// Interrupts and counters.
void VdpUpdateIrq();
uint32_t VdpAckInterrupt();
uint32_t VdpReadHCounter();   // H counter in bits 0-7
uint32_t VdpReadHVCounter();  // V counter in bits 0-7
// The same counters as a read at the main 68000's odometer value odometer
// (within the current line's slice) would give them: they change with time
// alone while the line and the VDP's registers stay.
// With steady not null also the cycles from odometer on (odometer itself
// counted, so at least 1) through which the counter keeps that value.
uint32_t VdpHCounterAt(uint32_t odometer, uint32_t* steady = nullptr);
uint32_t VdpVCounterAt(uint32_t odometer, uint32_t* steady = nullptr);

// Side-effect-free views for tools (debuggers, viewers, scripts): the word a
// status read would return, and the HV counter word a bus read would compose,
// without changing anything.
uint32_t VdpPeekStatus();
uint32_t VdpPeekHVCounterWord();

// Line renderer and frame composition.
void VdpRenderLine();
// The current line of a frame that is not drawn: what drawing it would
// leave in the machine (the sprite list upkeep and SpriteDirty, the sprite
// overflow and collision bits of Status), by the drawing's own steps, with
// no pixel written. interlaceAllowed: false for the 32X line, which draws
// without the interlace geometry.
void VdpRenderLineUnseen(bool interlaceAllowed = true);
void VdpConvertLineColors(uint16_t* line);
void VdpComposeFrame16();
void VdpComposeFrame32();

// The frame function's pair: each line is drawn and, while ComposeAtLine is
// set, at once written into the frame buffer of the chosen depth (through a
// table of the line's palette indexed by the pixel words); the frame's end
// then only blanks what lies right of and below the picture. With the flag
// clear the lines stay in the line buffer and the end composes the whole
// frame. Either way the frame buffer ends the same.
//
// LineCache (with ComposeAtLine): a picture line whose registers, scroll
// values, colours, sprites, VRAM blocks and switches are those of the last
// time it was drawn takes that drawing's line-buffer words and frame pixels
// again instead of being drawn. The VDP's own VRAM writes are watched as
// they happen; writes from elsewhere are found at the next frame's start.
// Each line keeps its last two drawings; a line that keeps changing is drawn
// plainly for a few frames (a rest that grows while it goes on changing).
//
// KeptPlanes (with LineCache): each line also keeps its planes and window
// before the sprites; a line drawn again (or resting) whose planes, window
// and their inputs are as they were takes those words and draws only its
// sprites.
//
// SharedDigitTables (with ComposeAtLine): where the colour
// tables make each byte of a frame pixel follow from one digit of the
// colour, the line output's byte tables are made once from the colour
// tables, for every palette, instead of from each line's palette whenever
// it changed (a palette changed on every line then costs no table).
//
// CountedStateChanges (with LineCache): the line state (registers, colours,
// V-scroll words, switches) is compared with the one seen last only at a
// frame's first line and after the VDP's change count moved (its writes
// that changed a value, and VdpStateWrittenOutside), not at every line.
//
// RecoloredLines (with LineCache): each kept line also keeps its row as the
// layers left it; a line whose line state differs from its kept drawing's
// in the colours alone (a fade, a colour cycle) takes those words through
// the colour step again instead of drawing its layers.
//
// RecoloredParts (with RecoloredLines): such a line makes again only the
// stretches of 32 words that hold a colour the new palette changed; the
// others keep the colour codes and frame pixels of its kept drawing (a
// colour cycle or a raster colour then costs the words that show it).
//
// KeptParts (with RecoloredLines): a line drawn again takes, for each
// stretch of 32 words whose words are those of its other kept drawing and
// whose colours are as they were, that drawing's colour codes and frame
// pixels instead of making them (a moving sprite then costs the stretches
// it was and is in).
//
// KeptFrameRows (with LineCache): a reused line whose frame-buffer row still
// holds its kept pixels (written there by the line output in the frame
// before, nothing written over them since) writes only the columns the
// frame end clears (from 264), not the whole row.
//
// KeptBorders (with KeptFrameRows): in a frame of 32 cells whose end clears
// the rows from column 264, such a reuse leaves those columns as the last
// frame end left them (black), and the frame end does not clear them again.
//
// VectorLayers: a line's layers are drawn by the vector forms
// (vdp_render_layers.h, eight or sixteen pixels a step, sprites chosen
// through bit sets by record) in place of the model (vdp_model.cpp, pixel by
// pixel), which draws the same words.
struct VdpShortcutsRecord {
  bool ComposeAtLine = true;
  bool LineCache = true;
  bool KeptPlanes = true;
  bool SharedDigitTables = true;
  bool CountedStateChanges = true;
  bool RecoloredLines = true;
  bool RecoloredParts = true;
  bool KeptParts = true;
  bool KeptFrameRows = true;
  bool KeptBorders = true;
  bool VectorLayers = true;
};
extern VdpShortcutsRecord VdpShortcuts;
// VRAM bytes [hostOffset, hostOffset + length) were written by something
// other than the VDP (a tool, a script, the debugger): the lines drawn from
// them are drawn again from the next line on, as they would be without the
// line cache.
void VdpVramWrittenOutside(uint32_t hostOffset, uint32_t length);
// The registers, CRAM or VSRAM were written by something other than the VDP
// (a tool, a script): the lines drawn next compare what they read again.
void VdpStateWrittenOutside();
void VdpRenderFrameLine(bool depth32);
void VdpFinishFrame(bool depth32);
