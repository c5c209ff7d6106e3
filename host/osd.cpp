/*
 * Draws messages, the frame rate, the frame and lag counters, pressed buttons and the recording
 * mark over the finished picture. A message travels through the OsdMessage record under
 * messageLock: ShowMessage and OsdSetMessageTimed fill it, and OsdDrawOverlays copies it out,
 * wraps it into lines and drops it once it has expired. Text goes through DrawOsdText, which
 * shades and clips each glyph, while counters and buttons are opaque boxes placed by a linear
 * buffer index from CounterPosition. Their colours follow the pixel format that ColorDepth32 and
 * ColorMode555 select at the moment of drawing.
 */
#include "host/osd.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "core/controller.h"
#include "core/outside_writes.h"
#include "core/system.h"
#include "host/clock.h"
#include "core/settings.h"
#include "host/capture.h"
#include "host/pads.h"
#include "host/redraw.h"
#include "video/vdp/color_tables.h"
#include "host/present.h"
#include "host/shell_links.h"
#include "host/renderers.h"
#include "host/update.h"
#include "video/vdp/vdp.h"

int MessageEnabled = 1;
int MessageStyle;
int FpsEnabled;
int FpsStyle;
int LedEnabled = 1;
int FrameCounterEnabled = 1;
int FrameCounterFrames = 1;
int FrameCounterPosition = 5392;
int LagCounterEnabled = 1;
int LagCounterFrames = 1;
int ShowInputEnabled = 1;
OsdMessageRecord OsdMessage;
std::string OsdFrameRateText;

namespace {

constexpr int kW = kLineBufferWidth;
constexpr int kPixels = kLineBufferWidth * kLineBufferLines;
// Guards the text, expiry and shown flag of OsdMessage as one unit. It is not recursive, so it
// must not be held while calling anything that may reach the functions here that take it.
std::mutex messageLock;

// 96 glyphs (characters 32-127) of 4 x 7 shades; 0 is transparent.
const uint8_t kFont[96][28] = {
#include "host/osd_font.inc"
};

// Colour 1 is blue, 2 green, 3 red, anything else grey. Entry 15, the largest DrawOsdText passes,
// gives 0x80 + 8 * 15 = 0xF8 per channel, and a larger one could run past its byte.
uint32_t TextColor32(int colour, int entry) {
  uint32_t v = 0x80u + 8u * static_cast<uint32_t>(entry);
  switch (colour) {
    case 1: return 0xFF000000u | v;
    case 2: return 0xFF000000u | v << 8;
    case 3: return 0xFF000000u | v << 16;
    default: return 0xFF000000u | v << 16 | v << 8 | v;
  }
}
// Adds the entry to a half-bright base in each field, so entries must stay within 0-15 or they
// carry into the next field. Entry 15 in grey gives 0x4210 + 15 * 0x0421 = 0x7FFF in 5-5-5 and
// 0x8410 + 15 * 0x0841 = 0xFFDF in 5-6-5.
uint16_t TextColor16(int colour, int entry) {
  unsigned k = static_cast<unsigned>(entry);
  if (ColorMode555 & 1) {
    switch (colour) {
      case 1: return static_cast<uint16_t>(0x10 + k);
      case 2: return static_cast<uint16_t>(0x0200 + k * 0x20);
      case 3: return static_cast<uint16_t>(0x4000 + k * 0x0400);
      default: return static_cast<uint16_t>(0x4210 + k * 0x0421);
    }
  }
  switch (colour) {
    case 1: return static_cast<uint16_t>(0x10 + k);
    case 2: return static_cast<uint16_t>(0x0400 + k * 0x40);
    case 3: return static_cast<uint16_t>(0x8000 + k * 0x0800);
    default: return static_cast<uint16_t>(0x8410 + k * 0x0841);
  }
}

// Checks only the two ends of the buffer. A column too far right still passes and lands on the
// next row, so callers have to clip columns themselves.
inline bool InBuffer(long i) { return i >= 0 && i < kPixels; }

void PutPixel(const FrameDrawing& to, long i, uint32_t c32, uint16_t c16, bool transparent) {
  if (!InBuffer(i)) return;
  if (ColorDepth32) {
    uint32_t& d = to.Pixels32()[i];
    // Averages both colours in one addition. Clearing the lowest bit of each byte first keeps the
    // shift from pushing it into the byte below: 0xFF over 0xFF gives 0x7F + 0x7F = 0xFE.
    d = transparent ? ((c32 & 0xFEFEFEFEu) >> 1) + ((d & 0xFEFEFEFEu) >> 1) : c32;
  } else {
    uint16_t& d = to.Pixels16()[i];
    // Each mask clears the lowest bit of all three colour fields, for the same reason as in the
    // 32-bit case.
    uint16_t m = (ColorMode555 & 1) ? 0x7BDE : 0xF7DE;
    d = transparent ? static_cast<uint16_t>(((c16 & m) >> 1) + ((d & m) >> 1)) : c16;
  }
}

// Colours of the counters and the input display in the current format.
uint32_t Pack(uint32_t rgb) {
  if (ColorDepth32) return 0xFF000000u | rgb;
  uint32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
  if (ColorMode555 & 1) return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
  return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
}
void PutPacked(const FrameDrawing& to, long i, uint32_t c) {
  if (!InBuffer(i)) return;
  if (ColorDepth32) to.Pixels32()[i] = c;
  else to.Pixels16()[i] = static_cast<uint16_t>(c);
}

// Counter glyphs: 6 x 5 cells for '-' .. ':' (rows of 6 bits, bit 5 left).
const uint8_t kCounterGlyphs[14][5] = {
    {0x00, 0x00, 0x1E, 0x00, 0x00},  // '-'
    {0x00, 0x00, 0x00, 0x00, 0x0C},  // '.'
    {0x02, 0x04, 0x08, 0x10, 0x20},  // '/'
    {0x1E, 0x12, 0x12, 0x12, 0x1E},  // '0'
    {0x0C, 0x1C, 0x0C, 0x0C, 0x1E},  // '1'
    {0x1E, 0x02, 0x1E, 0x10, 0x1E},  // '2'
    {0x1E, 0x02, 0x0E, 0x02, 0x1E},  // '3'
    {0x12, 0x12, 0x1E, 0x02, 0x02},  // '4'
    {0x1E, 0x10, 0x1E, 0x02, 0x1E},  // '5'
    {0x1E, 0x10, 0x1E, 0x12, 0x1E},  // '6'
    {0x1E, 0x02, 0x04, 0x08, 0x08},  // '7'
    {0x1E, 0x12, 0x1E, 0x12, 0x1E},  // '8'
    {0x1E, 0x12, 0x1E, 0x02, 0x1E},  // '9'
    {0x00, 0x0C, 0x00, 0x0C, 0x00},  // ':'
};
bool CounterGlyphPixel(char ch, int x, int y) {
  int g = ch - '-';
  if (g < 0 || g >= 14) return false;
  // Bit 5 is the left column, so the top row of '1', 0x0C, lights columns 2 and 3. Bit 0 is clear
  // in every row, which leaves a blank column between characters.
  return kCounterGlyphs[g][y] >> (5 - x) & 1;
}

// Input-display glyphs: 4 x 5 cells (rows of 4 bits, bit 3 left).
bool InputGlyphPixel(char ch, int x, int y) {
  static const struct { char c; uint8_t rows[5]; } glyphs[] = {
      {'[', {0x4, 0xE, 0xE, 0x0, 0x0}},  // up
      {'\\', {0x0, 0x0, 0xE, 0xE, 0x4}}, // down
      {']', {0x2, 0x6, 0xE, 0x6, 0x2}},  // left
      {'^', {0x8, 0xC, 0xE, 0xC, 0x8}},  // right
      {'A', {0x4, 0xA, 0xE, 0xA, 0xA}}, {'B', {0xC, 0xA, 0xC, 0xA, 0xC}},
      {'C', {0x6, 0x8, 0x8, 0x8, 0x6}}, {'S', {0x6, 0x8, 0x4, 0x2, 0xC}},
      {'X', {0xA, 0xA, 0x4, 0xA, 0xA}}, {'Y', {0xA, 0xA, 0x4, 0x4, 0x4}},
      {'Z', {0xE, 0x2, 0x4, 0x8, 0xE}}, {'M', {0xA, 0xE, 0xE, 0xA, 0xA}},
  };
  for (const auto& g : glyphs)
    if (g.c == ch) return g.rows[y] >> (3 - x) & 1;
  return false;  // '@' and anything else: blank
}

// The counter text at P with its colours (white, or the red part of white
// while the frame is a lag frame; from the slash on white while a movie
// plays and red otherwise; redAll forces red).
void DrawCounter(const std::string& text, long p, bool redAll) {
  uint32_t white = Pack(0xFFFFFF), red = Pack(0xFF0000), black = Pack(0);
  const FrameDrawing to = DrawOverFrame();
  bool afterSlash = false;
  for (size_t k = 0; k < text.size(); ++k) {
    char ch = text[k];
    // Set before the colour is chosen, so the slash itself already has the movie colour. That
    // colour also replaces the one redAll or the lag flag would give.
    if (ch == '/') afterSlash = true;
    uint32_t colour = redAll || ControllerPortBlock.LagFlag ? red : white;
    if (afterSlash) colour = ShellLinks.MovieStatus() == kMoviePlaying ? white : red;
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 6; ++x) {
        // The cell is 7 rows high and its glyph 5, so the first and last rows are black like the
        // other unlit pixels, framing the text.
        bool lit = y >= 1 && y <= 5 && CounterGlyphPixel(ch, x, y - 1);
        PutPacked(to, p + static_cast<long>(y) * kW + static_cast<long>(k) * 6 + x, lit ? colour : black);
      }
  }
}

bool IsRightPreset(int p) { return p == 5650 || p == 67470; }

// Only the two right-hand presets adapt: they move 64 pixels left on a 256-pixel picture, and
// longer texts grow to the left.
long CounterPosition(int base, int delta, size_t length) {
  long p = base;
  if (IsRightPreset(base)) {
    if (PictureWidth() == 256) p -= 64;
    // Up to 8 characters stay in place; each further one moves the start by one 6-pixel cell, so
    // the right end stays put. Length 10 gives 48 - 60 = -12.
    if (length >= 9) p += 48 - 6 * static_cast<long>(length);
  }
  return p + delta;
}

// 9 x 9 recording mark: ' ' untouched, 'B' bright, 'D' dark.
const char* const kRecordMark[9] = {"   BBB   ", "  BBBBB  ", " BBBBBBB ", "BBBBBBBBD", "BBBBBBBBD",
                                    "BBBBBBBBD", " BBBBBBD ", "  BBBBD  ", "   DDD   "};
int recordBlink;

void DrawRecordMark() {
  const FrameDrawing to = DrawOverFrame();
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) {
      char c = kRecordMark[y][x];
      if (c == ' ') continue;
      long i = 70869 + static_cast<long>(y) * kW + x;
      if (!InBuffer(i)) continue;
      // Both buffers are written whatever the colour depth, unlike in PutPixel and PutPacked.
      to.Pixels16()[i] = c == 'B' ? 0xF000 : 0x9000;
      to.Pixels32()[i] = c == 'B' ? 0xFFFE0000u : 0xFF990000u;
    }
}

void DrawInputDisplay(long p) {
  static const char kChars[12] = {'[', '\\', ']', '^', 'A', 'B', 'C', 'S', 'X', 'Y', 'Z', 'M'};
  uint32_t black = Pack(0);
  bool multitap = OsdPort1Multitap();
  struct Source { int pad; uint32_t rgb; };
  Source sources[3];
  int count;
  // With a multitap on port 1, pads 0, 2 and 3 are shown and pad 1 is not; otherwise pads 0 and 1
  // are.
  if (multitap) {
    sources[0] = {0, 0x0000FF};
    sources[1] = {2, 0x00FF00};
    sources[2] = {3, 0xFF0000};
    count = 3;
  } else {
    // The two colours are complementary: a button held on both pads gives 0x007FFF | 0xFF8000 =
    // 0xFFFFFF, white. The three multitap colours also add up to white.
    sources[0] = {0, 0x007FFF};
    sources[1] = {1, 0xFF8000};
    count = 2;
  }
  uint16_t masks[3];
  // Read once before drawing, so all pixels of one display show the same button state.
  for (int s = 0; s < count; ++s) masks[s] = OsdPadPressedMask(sources[s].pad);
  const FrameDrawing to = DrawOverFrame();
  for (int cell = 0; cell < 12; ++cell)
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 4; ++x) {
        uint32_t rgb = 0;
        for (int s = 0; s < count; ++s) {
          char ch = (masks[s] >> cell & 1) ? kChars[cell] : '@';
          if (y >= 1 && y <= 5 && InputGlyphPixel(ch, x, y - 1)) rgb |= sources[s].rgb;
        }
        PutPacked(to, p + static_cast<long>(y) * kW + cell * 4 + x, rgb ? Pack(rgb) : black);
      }
}

// Frame-rate state.
uint64_t fpsFrequency;  // 0 not yet queried, 1 none
uint64_t fpsLast;
uint32_t fpsCalls;
double fpsRing[8];
int fpsRingIndex;

void UpdateFrameRate() {
  HostClock& c = Clock();
  // The first call, or the first after OsdResetFrameRate, only picks a clock and notes the
  // starting time. A frequency below 2 is stored as 1, which selects the tick count instead of the
  // performance counter.
  if (fpsFrequency == 0) {
    fpsFrequency = c.PerformanceFrequency();
    if (fpsFrequency < 2) fpsFrequency = 1;
    fpsLast = fpsFrequency > 1 ? c.PerformanceCounter() : c.TickCount();
    OsdFrameRateText.clear();
    return;
  }
  ++fpsCalls;
  char text[64];
  if (fpsFrequency > 1) {
    if (fpsCalls % 16 != 0) return;
    uint64_t now = c.PerformanceCounter();
    uint64_t diff = now - fpsLast;
    fpsLast = now;
    if (diff == 0) OsdFrameRateText = "too much...";
    else {
      // 16 calls divided by the elapsed seconds: at a frequency of 1000000 and a difference of
      // 266667 the text is 60.0.
      std::snprintf(text, sizeof text, "%.1f", static_cast<double>(fpsFrequency) * 16.0 / static_cast<double>(diff));
      OsdFrameRateText = text;
    }
  } else {
    if (fpsCalls % 10 != 0) return;
    uint32_t now = c.TickCount();
    // Unsigned 32-bit subtraction keeps the interval right when the tick count wraps past zero.
    uint32_t elapsed = now - static_cast<uint32_t>(fpsLast);
    fpsLast = now;
    // Ten calls over elapsed milliseconds: 160 ms gives 62.5. Zero elapsed would divide by zero,
    // so a fixed 2000 stands in.
    fpsRing[fpsRingIndex] = elapsed ? 10000.0 / elapsed : 2000.0;
    fpsRingIndex = (fpsRingIndex + 1) & 7;
    double sum = 0;
    for (double r : fpsRing) sum += r;
    // The sum is divided by 8 even before the ring is full, so the reading climbs at first: a
    // single 62.5 shows as 7.8.
    std::snprintf(text, sizeof text, "%.1f", sum / 8.0);
    OsdFrameRateText = text;
  }
}

}  // namespace

// Needs x in 0-3 and y in 0-6. Codes below 32 use the glyph of the space and codes above 127 that
// of '?', the same choice as in DrawOsdText.
bool OsdGlyphPixel(unsigned char ch, int x, int y) {
  int g = ch < 32 || ch > 127 ? 0 : ch - 32;
  if (ch > 127) g = '?' - 32;
  return kFont[g][y * 4 + x] != 0;
}

void ShowMessage(const std::string& text) {
  if (!MessageEnabled) return;
  RedrawScreen();
  {
    // The lock ends with this block, before PresentFrame, so a path from there into
    // OsdDrawOverlays could take it again without blocking.
    std::lock_guard<std::mutex> hold(messageLock);
    OsdMessage.Text = text.substr(0, 1023);
    OsdMessage.Expiry = Clock().TickCount() + 4000;
    OsdMessage.Shown = true;
  }
  // During a mode change the message is only stored; a later OsdDrawOverlays shows it if it has
  // not expired by then.
  if (ModeChangeInProgress) return;
  // Before the first frame there is no game picture to draw over, so the message gets a black one.
  if (FrameCount == 0) {
    const FrameDrawing drawing = DrawOverFrame();
    std::fill_n(drawing.Pixels16(), kPixels, uint16_t{0});
    std::fill_n(drawing.Pixels32(), kPixels, 0u);
  }
  PresentFrame();
}

void ShowMessage(const std::string& text, int) { ShowMessage(text); }

// Stores the message without redrawing or presenting. With a duration of zero or less, the next
// OsdDrawOverlays finds it expired and clears it.
void OsdSetMessageTimed(const std::string& text, int durationMs) {
  if (!MessageEnabled) return;
  std::lock_guard<std::mutex> hold(messageLock);
  OsdMessage.Text = text.substr(0, 1023);
  OsdMessage.Expiry = Clock().TickCount() + static_cast<uint32_t>(durationMs);
  OsdMessage.Shown = true;
}

std::string OsdCurrentMessage() {
  std::lock_guard<std::mutex> hold(messageLock);
  return OsdMessage.Shown ? OsdMessage.Text : std::string();
}

// Shortens the caller's string when it would reach the limit, so pass a copy if the full text is
// still needed.
void DrawOsdText(std::string& text, int x, int y, int style) {
  bool twice = style & kStyleDouble;
  int cell = twice ? 8 : 4;
  int limit = ((style & kStyleCut256) && PictureWidth() == 256) ? 256 : 320;
  long end = x + static_cast<long>(cell) * static_cast<long>(text.size());
  if (end >= limit) {
    // Drops enough cells to end left of the limit. 80 characters at x 10 end at 330, so 10 / 4 + 1
    // = 3 go, the remaining 77 end at 318, and the last two turn into dots.
    long drop = (end - limit) / cell + 1;
    long keep = static_cast<long>(text.size()) - drop;
    if (keep < 0) keep = 0;
    text.resize(static_cast<size_t>(keep));
    for (size_t k = text.size() >= 2 ? text.size() - 2 : 0; k < text.size(); ++k) text[k] = '.';
  }
  int colour = (style >> kStyleColorShift) & 3;
  bool transparent = style & kStyleTransparent;
  const FrameDrawing to = DrawOverFrame();
  for (size_t k = 0; k < text.size(); ++k) {
    unsigned char ch = static_cast<unsigned char>(text[k]);
    int g = ch < 32 ? 0 : ch > 127 ? '?' - 32 : ch - 32;
    for (int gy = 0; gy < 7; ++gy)
      for (int gx = 0; gx < 4; ++gx) {
        uint8_t v = kFont[g][gy * 4 + gx];
        if (!v) continue;
        // The shade is lifted, by 3 here and by 6 for 16-bit colour, and capped at 15 to stay
        // within the range the colour functions can take.
        uint32_t c32 = TextColor32(colour, v + 3 > 15 ? 15 : v + 3);
        uint16_t c16 = TextColor16(colour, v + 6 > 15 ? 15 : v + 6);
        int px = x + static_cast<int>(k) * cell + gx * (twice ? 2 : 1);
        int py = y + gy * (twice ? 2 : 1);
        for (int sy = 0; sy < (twice ? 2 : 1); ++sy)
          for (int sx = 0; sx < (twice ? 2 : 1); ++sx) {
            int cx = px + sx, cy = py + sy;
            // Clipped by column and row before the linear index is formed, since InBuffer would
            // let a pixel beyond the row's edge through onto a neighbouring row.
            if (cx < 0 || cx >= 328 || cy < 0 || cy >= kLineBufferLines) continue;
            PutPixel(to, static_cast<long>(cy) * kW + 8 + cx, c32, c16, transparent);
          }
      }
  }
}

// Splits at newlines first, then wraps at spaces. Empty text gives one empty line, and a trailing
// newline adds an empty line at the end. maxLines must be at least 1, because the cut below uses
// the last line kept.
std::vector<std::string> OsdMessageLines(const std::string& text, int x, int style, size_t maxLines) {
  const int cell = (style & kStyleDouble) ? 8 : 4;
  const int limit = ((style & kStyleCut256) && PictureWidth() == 256) ? 256 : 320;
  // The characters that fit: x + cell * n stays left of the limit.
  const size_t width = static_cast<size_t>(std::max(1, (limit - x - 1) / cell));
  std::vector<std::string> lines;
  size_t at = 0;
  // Collects up to one line more than allowed, which is how the code below learns that text was
  // left over.
  while (at <= text.size() && lines.size() < maxLines + 1) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string rest = text.substr(at, end - at);
    do {
      size_t take = rest.size();
      if (take > width) {
        // The search includes index width itself, so a word that exactly fills the line stays
        // whole. With no usable space the line breaks mid-word, and take is never 0, so the loop
        // ends.
        take = rest.rfind(' ', width);
        if (take == std::string::npos || take == 0) take = width;
      }
      lines.push_back(rest.substr(0, take));
      rest = rest.substr(take);
      if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    } while (!rest.empty());
    at = end + 1;
  }
  if (lines.size() > maxLines) {
    lines.resize(maxLines);
    std::string& last = lines.back();
    if (last.size() + 2 > width) last.resize(width - 2);
    last += "..";
  }
  return lines;
}

// Weight 0 gives a and 256 gives b; values outside are clamped. Each 5-6-5 field is blended in
// place and masked again to drop fractions: 0x0000 and 0xFFFF at 128 give 0x7BEF.
uint16_t BlendPixel16(uint16_t a, uint16_t b, int w) {
  uint32_t iw = static_cast<uint32_t>(std::clamp(w, 0, 256)), aw = 256 - iw;
  auto field = [&](uint32_t mask) { return ((((a & mask) * aw + (b & mask) * iw) >> 8) & mask); };
  return static_cast<uint16_t>(field(0xF800) | field(0x07E0) | field(0x001F));
}

uint32_t BlendPixel32(uint32_t a, uint32_t b, int w) {
  uint32_t iw = static_cast<uint32_t>(std::clamp(w, 0, 256)), aw = 256 - iw, r = 0;
  // Blends all four bytes alike, the top one included: 0x00 and 0xFF at weight 64 give 0x3F.
  for (int s = 0; s < 32; s += 8) r |= ((((a >> s & 0xFF) * aw + (b >> s & 0xFF) * iw) >> 8) & 0xFF) << s;
  return r;
}

std::string OsdCounterText(uint32_t frames, bool timeForm, bool pal) {
  char text[32];
  if (!timeForm) {
    std::snprintf(text, sizeof text, "%d", static_cast<int>(frames));
  } else {
    uint32_t rate = pal ? 50 : 60;
    // 3723 frames are 62 seconds and 3 frames at rate 60, giving 1:02:03, and 1:14:23 at rate 50.
    // The last part counts frames, not hundredths.
    uint32_t seconds = frames / rate;
    std::snprintf(text, sizeof text, "%d:%02d:%02d", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60),
                  static_cast<int>(frames % rate));
  }
  return text;
}

void OsdResetFrameRate() {
  // Zero makes the next UpdateFrameRate choose its clock and starting time afresh.
  fpsFrequency = 0;
  fpsLast = 0;
  fpsCalls = 0;
  fpsRingIndex = 0;
  std::fill(std::begin(fpsRing), std::end(fpsRing), 0.0);
  OsdFrameRateText.clear();
}

void OsdDrawOverlays() {
  // The CD LED comes with the CD add-on.
  if (ShellLinks.MovieStatus() == kMovieRecording) {
    int old = recordBlink++;
    // Bit 5 of the count blinks the mark: shown for 32 calls, hidden for the next 32.
    if (!(old & 32)) DrawRecordMark();
  }
  int base = FrameCounterPosition;
  if (FrameCounterEnabled) {
    bool timeForm = FrameCounterFrames == 0;
    std::string text = OsdCounterText(FrameCount, timeForm, SystemFlags.Pal != 0);
    if (ShellLinks.MovieStatus() != kMovieNone && ShellLinks.MovieStatus() != kMovieRecording) text += "/" + OsdCounterText(ShellLinks.MovieLengthFrames(), timeForm, SystemFlags.Pal != 0);
    DrawCounter(text, CounterPosition(base, 0, text.size()), false);
  }
  if (LagCounterEnabled) {
    std::string text = OsdCounterText(LagCount, LagCounterFrames == 0, SystemFlags.Pal != 0);
    // The lag counter and the input display use equal and opposite offsets, placing them below and
    // above the frame counter. The input display passes length 0, so long counters do not shift
    // it.
    DrawCounter(text, CounterPosition(base, 2352, text.size()), true);
  }
  if (ShowInputEnabled) DrawInputDisplay(CounterPosition(base, -2352, 0));
  uint32_t now = Clock().TickCount();
  std::string message;
  bool show = false;
  {
    std::lock_guard<std::mutex> hold(messageLock);
    if (OsdMessage.Shown) {
      // The signed difference stays correct when the tick count wraps: expiry 0x100 at time
      // 0xFFFFFF00 still leaves 512 ms.
      if (static_cast<int32_t>(OsdMessage.Expiry - now) > 0) {
        // Copied out so that wrapping and drawing happen without the lock.
        message = OsdMessage.Text;
        show = true;
      } else {
        OsdMessage.Shown = false;
        OsdMessage.Text.clear();
      }
    }
  }
  if (show) {
    int style = MessageStyle;
    // A message too long for one line goes on in lines above it, the last
    // line where a one-line message stands.
    const bool twice = style & kStyleDouble;
    const int step = twice ? 16 : 9;
    std::vector<std::string> lines = OsdMessageLines(message, 10, style, twice ? 5 : 10);
    for (size_t i = 0; i < lines.size(); ++i) {
      // Counts up from the bottom: three single-size lines stand at 192, 201 and 210. The step
      // exceeds the glyph height by 2, so the shadow of one line does not touch the text above it.
      const int y = 210 - step * static_cast<int>(lines.size() - 1 - i);
      if (!(style & kStyleTransparent)) {
        static const int dx[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
        static const int dy[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
        int colour = (style >> kStyleColorShift) & 3;
        // The outline is blue, or red under blue text, and blends with the picture. It is drawn
        // before the text so that the text stays on top.
        int shadow = (style & (kStyleDouble | kStyleCut256)) | kStyleTransparent |
                     ((colour == 1 ? 3 : 1) << kStyleColorShift);
        for (int k = 0; k < 8; ++k) {
          std::string copy = lines[i];
          DrawOsdText(copy, 10 + dx[k], y + dy[k], shadow);
        }
      }
      DrawOsdText(lines[i], 10, y, style);
    }
  } else if (FpsEnabled) {
    UpdateFrameRate();
    std::string text = OsdFrameRateText;
    DrawOsdText(text, 10, 210, FpsStyle);
  }
}

namespace {
// Pressed buttons of one pad record in display order (Up, Down, Left,
// Right, A, B, C, Start, X, Y, Z, Mode); button words hold 0 when pressed.
template <typename Pad>
uint16_t PressedMask(const Pad& p) {
  const uint32_t words[12] = {p.Up, p.Down, p.Left, p.Right, p.A, p.B, p.C, p.Start, p.X, p.Y, p.Z, p.Mode};
  uint16_t mask = 0;
  for (int i = 0; i < 12; ++i)
    if (words[i] == 0) mask = static_cast<uint16_t>(mask | 1u << i);
  return mask;
}
}  // namespace

uint16_t OsdPadPressedMask(int pad) {
  const ControllerPortBlockRecord& b = ControllerPortBlock;
  if (pad == 0) return PressedMask(b.Port1);
  if (pad == 1) return PressedMask(b.Port2);
  // Pads 2-7 map to Pads[0] to Pads[5]; a number outside 0-7 reads as nothing pressed.
  if (pad >= 2 && pad < 8) return PressedMask(b.Pads[pad - 2]);
  return 0;
}

bool OsdPort1Multitap() { return (ControllerPortBlock.Port1.PadType & 0x10) != 0; }
