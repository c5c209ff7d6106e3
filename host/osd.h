// On-screen text and overlays: the message, the frame rate, the frame and lag
// counters, the input display and the recording mark, drawn straight into the
// frame buffer before every presentation.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Settings (section Options).
extern int MessageEnabled;        // "Message"
extern int MessageStyle;          // "Message Style"
extern int FpsEnabled;            // "FPS"
extern int FpsStyle;              // "FPS Style"
extern int LedEnabled;            // "LED"
extern int FrameCounterEnabled;   // "FrameCounterEnabled"
extern int FrameCounterFrames;    // "FrameCounterFrames" (1 frames, 0 time)
extern int FrameCounterPosition;  // "FrameCounterPosition" (line * 336 + column)
extern int LagCounterEnabled;     // "LagCounterEnabled"
extern int LagCounterFrames;      // "LagCounterFrames"
extern int ShowInputEnabled;      // "ShowInputEnabled"

// Text style bits.
constexpr int kStyleCut256 = 1;        // cut at the picture width in H32
constexpr int kStyleColorShift = 1;    // bits 1-2: 0 grey, 1 blue, 2 green, 3 red
constexpr int kStyleTransparent = 8;
constexpr int kStyleDouble = 16;

struct OsdMessageRecord {
  std::string Text;
  bool Shown = false;
  uint32_t Expiry = 0;
};
extern OsdMessageRecord OsdMessage;

// Shows text for 4000 ms (the duration form ignores its argument: every
// message lasts 4000 ms).
void ShowMessage(const std::string& text);
void ShowMessage(const std::string& text, int durationMs);
// Sets the message without redrawing; safe from any thread.
void OsdSetMessageTimed(const std::string& text, int durationMs);
// The message text currently stored (empty when none).
std::string OsdCurrentMessage();

// Draws every overlay into the frame buffer of the current depth.
void OsdDrawOverlays();
// Draws text at (x, y) of the visible picture in a style; the text is cut
// (and ends in "..") when it would reach the picture's right edge.
void DrawOsdText(std::string& text, int x, int y, int style);
// The on-screen message as the lines it is drawn in from column x: broken at
// its line breaks, then between words (a word longer than a line is split)
// so that every line fits; at most maxLines, the last one cut when the text
// runs on.
std::vector<std::string> OsdMessageLines(const std::string& text, int x, int style, size_t maxLines);

uint16_t BlendPixel16(uint16_t a, uint16_t b, int w);
uint32_t BlendPixel32(uint32_t a, uint32_t b, int w);

// The counter text of a frame number in frame or time form.
std::string OsdCounterText(uint32_t frames, bool timeForm, bool pal);

// Frame-rate state (reset by tests).
void OsdResetFrameRate();
extern std::string OsdFrameRateText;

// Pad buttons shown by the input display: for pad index 0-7 (P1, P2, P1B,
// P1C, ...) a 12-bit mask of pressed buttons in display order (Up, Down,
// Left, Right, A, B, C, Start, X, Y, Z, Mode); and whether port 1 holds a
// multitap. Supplied by the controller-port layer.
// Whether pixel (x, y) of a character's glyph in the text font is lit.
bool OsdGlyphPixel(unsigned char ch, int x, int y);

uint16_t OsdPadPressedMask(int pad);
bool OsdPort1Multitap();
