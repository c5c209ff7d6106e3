/*
 * Works out where tool windows open around the game picture, as plain geometry on float
 * rectangles. A place kept as text comes in through a strict parser and goes back out through its
 * formatter. A window without a remembered place goes through a search over candidate spots, while
 * a remembered one is only moved off the picture and fitted. Both paths grow the caller's
 * ToolArea, so windows are placed one after another on the same area. Once windows close, the
 * smaller area is only returned, and the caller has to store it.
 */
#include "host/tool_places.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

std::map<std::string, ToolWindowPlace> ToolWindowPlaces;
const std::vector<std::string> kToolWindowNames = {"RamSearch", "RamWatch", "Patch",  "m68kdebug",
                                                   "z80debug",  "VdpRam",   "VdpSprites"};

bool ParseToolWindowPlace(const std::string& text, ToolWindowPlace& out) {
  int x = 0, y = 0, w = 0, h = 0, used = 0;
  // %n gives the number of characters read, so anything after the fourth number is refused:
  // "10,20,300,200" reads 13 of 13, but with a trailing space 13 of 14.
  if (std::sscanf(text.c_str(), "%d,%d,%d,%d%n", &x, &y, &w, &h, &used) != 4 ||
      used != static_cast<int>(text.size()))
    return false;
  if (w < 1 || h < 1 || w > 100000 || h > 100000 || std::abs(x) > 100000 || std::abs(y) > 100000) return false;
  out = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
  return true;
}

std::string ToolWindowPlaceText(const ToolWindowPlace& p) {
  // Rounded to whole pixels because the parser reads integers only and would refuse a decimal
  // point.
  char text[64];
  std::snprintf(text, sizeof text, "%ld,%ld,%ld,%ld", std::lround(p.X), std::lround(p.Y), std::lround(p.Width),
                std::lround(p.Height));
  return text;
}

ToolWindowPlace FitToolWindowPlace(const ToolWindowPlace& area, ToolWindowPlace p) {
  // The size is cut before the position, since std::clamp needs an upper bound no lower than its
  // lower one. In an area 800 wide at X 0, a place at X 700 with width 300 moves to X 500.
  p.Width = std::min(p.Width, area.Width);
  p.Height = std::min(p.Height, area.Height);
  p.X = std::clamp(p.X, area.X, area.X + area.Width - p.Width);
  p.Y = std::clamp(p.Y, area.Y, area.Y + area.Height - p.Height);
  return p;
}

namespace {

float Overlap(const ToolWindowPlace& a, const ToolWindowPlace& b) {
  const float w = std::min(a.X + a.Width, b.X + b.Width) - std::max(a.X, b.X);
  const float h = std::min(a.Y + a.Height, b.Y + b.Height) - std::max(a.Y, b.Y);
  // Both extents are tested because two negative ones would multiply to a positive area. Windows
  // that merely touch share nothing.
  return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

ToolWindowPlace ChooseToolWindowPlace(const ToolWindowPlace& area, float width, float height,
                                      const std::vector<ToolWindowPlace>& open) {
  const float w = std::min(width, area.Width), h = std::min(height, area.Height);
  const float right = area.X + area.Width - w, bottom = area.Y + area.Height - h;
  // The order is the preference: the corners, then right of, below, left of and above each open
  // window. Among equally covered spots the earlier one is kept.
  std::vector<ToolWindowPlace> candidates = {
      {area.X, area.Y, w, h}, {right, area.Y, w, h}, {area.X, bottom, w, h}, {right, bottom, w, h}};
  for (const ToolWindowPlace& o : open) {
    candidates.push_back({o.X + o.Width, o.Y, w, h});
    candidates.push_back({o.X, o.Y + o.Height, w, h});
    candidates.push_back({o.X - w, o.Y, w, h});
    candidates.push_back({o.X, o.Y - h, w, h});
  }
  ToolWindowPlace best{};
  float bestOverlap = -1;
  for (const ToolWindowPlace& c : candidates) {
    // Only spots that lie inside the area count.
    if (c.X < area.X || c.Y < area.Y || c.X > right || c.Y > bottom) continue;
    float covered = 0;
    for (const ToolWindowPlace& o : open) covered += Overlap(c, o);
    if (covered == 0) return c;
    if (bestOverlap < 0 || covered < bestOverlap) {
      best = c;
      bestOverlap = covered;
    }
  }
  return best;
}

namespace {

// ChooseToolWindowPlace also returns a covered spot when it finds no better one, so its result
// needs this test before it counts as free.
bool Free(const ToolWindowPlace& c, const std::vector<ToolWindowPlace>& taken) {
  for (const ToolWindowPlace& o : taken)
    if (Overlap(c, o) > 0) return false;
  return true;
}

}  // namespace

ToolWindowPlace PlaceBesidePicture(ToolArea& a, float width, float height, const std::vector<ToolWindowPlace>& open) {
  // The picture counts as a window the new one must not cover.
  std::vector<ToolWindowPlace> taken = open;
  taken.push_back(a.Picture);
  const float maxW = std::max(a.MaxWidth, a.Whole.Width), maxH = std::max(a.MaxHeight, a.Whole.Height);
  const ToolWindowPlace whole = a.Whole;
  ToolWindowPlace right = whole, down = whole;
  right.Width = whole.Width + width;
  right.Height = std::max(whole.Height, height);
  down.Width = std::max(whole.Width, std::min(width, maxW));
  down.Height = whole.Height + height;
  ToolWindowPlace largest = whole;
  largest.Width = maxW;
  largest.Height = maxH;
  // With a 320x240 picture filling Whole and a 200x300 window, the unchanged area has no free
  // spot. The area grown to the right is 520x300, its top-right corner at X 320 is free, and Whole
  // becomes that area.
  for (const ToolWindowPlace& area : {whole, right, down}) {
    if (area.Width > maxW || area.Height > maxH) continue;
    const ToolWindowPlace p = ChooseToolWindowPlace(area, width, height, taken);
    if (p.Width == std::min(width, area.Width) && p.Height == std::min(height, area.Height) && Free(p, taken)) {
      a.Whole = area;
      return p;
    }
  }
  // No free spot on this screen: the least covering one in the largest area,
  // and of those spots the one that covers the picture least.
  ToolWindowPlace p = ChooseToolWindowPlace(largest, width, height, taken);
  if (Overlap(p, a.Picture) > 0) {
    ToolWindowPlace beside = p;
    // Right of the picture, or as far right as the largest area allows. Only the cover of the
    // picture is compared, not that of the other windows.
    beside.X = std::min(a.Picture.X + a.Picture.Width, largest.X + largest.Width - p.Width);
    if (Overlap(beside, a.Picture) < Overlap(p, a.Picture)) p = beside;
  }
  a.Whole.Width = std::max(a.Whole.Width, std::min(maxW, p.X + p.Width - a.Whole.X));
  a.Whole.Height = std::max(a.Whole.Height, std::min(maxH, p.Y + p.Height - a.Whole.Y));
  return p;
}

ToolWindowPlace PlaceRememberedBesidePicture(ToolArea& a, ToolWindowPlace p) {
  if (Overlap(p, a.Picture) > 0) p.X = a.Picture.X + a.Picture.Width;
  p.Y = std::max(p.Y, a.Whole.Y);
  const float maxW = std::max(a.MaxWidth, a.Whole.Width), maxH = std::max(a.MaxHeight, a.Whole.Height);
  // Whole never shrinks here and never passes the screen limit. The final fit has the last word:
  // with a picture 320 wide, a limit of 400 and a window 200 wide, X goes from 320 back to 200,
  // over the picture.
  a.Whole.Width = std::clamp(p.X + p.Width - a.Whole.X, a.Whole.Width, maxW);
  a.Whole.Height = std::clamp(p.Y + p.Height - a.Whole.Y, a.Whole.Height, maxH);
  return FitToolWindowPlace(a.Whole, p);
}

ToolWindowPlace ToolAreaHolding(const ToolArea& a, const std::vector<ToolWindowPlace>& open) {
  // Starting from the picture's edges means that with no window open the area falls back to the
  // picture alone.
  float right = a.Picture.X + a.Picture.Width, bottom = a.Picture.Y + a.Picture.Height;
  for (const ToolWindowPlace& o : open) {
    right = std::max(right, o.X + o.Width);
    bottom = std::max(bottom, o.Y + o.Height);
  }
  ToolWindowPlace w = a.Whole;
  w.Width = std::min(a.Whole.Width, right - a.Whole.X);
  w.Height = std::min(a.Whole.Height, bottom - a.Whole.Y);
  return w;
}
