// The memory tools' windows on the interface layer.
#pragma once

// Draws the open tool windows in every interface frame and connects the
// watch list's name prompt.
void InstallToolWindows();
