// The script windows and the "Input Prompt" dialog on the interface layer.
#pragma once

// Draws the script windows in every interface frame and connects the
// script library's prompt, cursor and lock-key state to SDL.
void InstallScriptWindows();

#include <string>
#include <vector>

// Where each script window was drawn in the last interface frame (window
// client coordinates): the window and the centres of its Stop and Run
// buttons. Files dropped inside a window go to it.
struct ScriptWindowPlace {
  int Id = 0;
  float Left = 0, Top = 0, Right = 0, Bottom = 0;
  float StopX = 0, StopY = 0, RunX = 0, RunY = 0;
  bool Focused = false;
};
const std::vector<ScriptWindowPlace>& ScriptWindowPlaces();
// The script window at a point, frontmost first; 0 when none.
int ScriptWindowAt(float x, float y);
