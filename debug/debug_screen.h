// The debug screens: panels of text and graphics that replace the game
// picture (DebugScreenMode 1-9, bit 8 shows the game picture instead), and
// the keys that step the shown processor, raise interrupts and move the
// views while one is shown.
#pragma once
#include <cstdint>

struct DebugScreenViewRecord {
  int MemoryAddress = 0;   // memory panels, steps of 12, 144 and 1728
  int PatternAddress = 0;  // VDP pattern sheet, 0 .. 0xD000 in steps of 512
  int WordRamAddress = 0;  // word-RAM sheet, 0 .. 0x3D000 in steps of 2048
  int PaletteRow = 0;      // 0-15: colour line = row & 3, intensity = row >> 2
  int MarsFrameSelect = 0;
};
extern DebugScreenViewRecord DebugScreenView;

// Draws the shown screen into both frame buffers (no sleep; the main loop
// paces itself).
void DebugScreenDraw();
// One key-down while a debug screen is shown (DirectInput scan code).
void DebugScreenKey(int scanCode);

// The sheets, exposed for tests.
void DrawVdpPatternSheet(uint32_t vramStart, int paletteRow);
void DrawWordRamStamps(uint32_t wordRamStart, int paletteRow);
