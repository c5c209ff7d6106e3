// Where the tool windows open: beside the game picture, never over it. The
// picture keeps its area at the main window's top-left corner (below the
// menu bar); the tool windows take an area to its right and below it, and
// the main window grows to hold them (within the screen) and shrinks back as
// they close. A window opens where the user last put it (kept in Kivo.cfg,
// section "Tool Windows", "<name> Place" = "x,y,width,height" in window
// pixels), moved off the picture if it lay over it; else at the first spot
// of the tool area that covers no other open tool window.
#pragma once
#include <map>
#include <string>
#include <vector>

struct ToolWindowPlace {
  float X = 0, Y = 0, Width = 0, Height = 0;
  bool operator==(const ToolWindowPlace& o) const {
    return X == o.X && Y == o.Y && Width == o.Width && Height == o.Height;
  }
};

// The places the user gave the tool windows, by window name.
extern std::map<std::string, ToolWindowPlace> ToolWindowPlaces;
// The tool windows whose places are kept (RAM Search, RAM Watch, the patch
// window, the debuggers and VDP viewers).
extern const std::vector<std::string> kToolWindowNames;

// "x,y,width,height" and back; false (out unchanged) on anything else or a
// size below 1.
bool ParseToolWindowPlace(const std::string& text, ToolWindowPlace& out);
std::string ToolWindowPlaceText(const ToolWindowPlace& p);

// The place a window of the wanted size opens at inside area: its size
// fitted to the area; the first of the candidate spots (the area's corners,
// then beside and below each open window) that overlaps none of the open
// windows, else the candidate that overlaps them least.
ToolWindowPlace ChooseToolWindowPlace(const ToolWindowPlace& area, float width, float height,
                                      const std::vector<ToolWindowPlace>& open);
// A remembered place moved and shrunk to lie inside the area.
ToolWindowPlace FitToolWindowPlace(const ToolWindowPlace& area, ToolWindowPlace p);

// The main window's layout around the picture, in window pixels: the
// picture's area and the whole area below the menu bar (the picture's and
// the tool windows'), which may grow to at most MaxWidth x MaxHeight (what
// the screen holds).
struct ToolArea {
  ToolWindowPlace Picture;
  ToolWindowPlace Whole;
  float MaxWidth = 0, MaxHeight = 0;
};

// A new window of the wanted size beside the picture and the open windows:
// the first free spot of the whole area, else of the area grown to the right
// (when the screen holds it), else grown downwards, else the spot of the
// largest area that covers the open windows least. Whole is grown as used.
ToolWindowPlace PlaceBesidePicture(ToolArea& a, float width, float height, const std::vector<ToolWindowPlace>& open);
// A remembered place: moved right of the picture when it lay over it, Whole
// grown to hold it (within the screen), then fitted inside Whole.
ToolWindowPlace PlaceRememberedBesidePicture(ToolArea& a, ToolWindowPlace p);
// The whole area once windows have closed: the picture's and the open
// windows' extent, never more than it was.
ToolWindowPlace ToolAreaHolding(const ToolArea& a, const std::vector<ToolWindowPlace>& open);
