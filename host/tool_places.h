// Where the tool windows open: where the user last put each one (kept in
// Kivo.cfg, section "Tool Windows", "<name> Place" = "x,y,width,height" in
// window pixels), else at the first spot of the main window that covers no
// other open tool window, fitted inside the main window.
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
