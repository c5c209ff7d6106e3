// The script windows and the "Input Prompt" dialog on the interface layer.
#pragma once

// Draws the script windows in every interface frame and connects the
// script library's prompt, cursor and lock-key state to SDL.
void InstallScriptWindows();
