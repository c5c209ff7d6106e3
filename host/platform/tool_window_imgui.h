// Opening tool windows beside the game picture, where they cover neither it
// nor another open tool window (host/tool_places.h): PlaceToolWindow before
// the window's ImGui::Begin, ToolWindowShown right after it. The windows are
// opaque. The main window grows to hold them and shrinks back as they close
// (ToolWindowsEndFrame, at the end of every interface frame).
#pragma once
#include <string>

// A window whose place the user gives is remembered under its name.
void PlaceToolWindow(const std::string& name, float width, float height);
// A window that keeps its place itself (the hex editors): it opens at the
// place given, moved off the picture.
void PlaceToolWindowFrom(const std::string& name, float x, float y, float width, float height);
// A window whose place is not kept from one opening to the next (the script
// windows).
void PlaceToolWindowUnremembered(const std::string& name, float width, float height);
void ToolWindowShown(const std::string& name);
void ToolWindowsEndFrame();
