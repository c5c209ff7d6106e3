// Opening tool windows where they cover no other one (host/tool_places.h):
// PlaceToolWindow before the window's ImGui::Begin, ToolWindowShown right
// after it. The windows are opaque over the game.
#pragma once
#include <string>

void PlaceToolWindow(const std::string& name, float width, float height);
void ToolWindowShown(const std::string& name);
