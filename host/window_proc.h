// The main window's handlers: what each window event does, and the dispatch
// of command identifiers (menu items, hotkeys, other parts sending commands).
#pragma once
#include <string>
#include <vector>

extern int PaintAllowed;
extern int FullScreenLeftForDialog;
extern int ModalDialogDepth;
extern int AutoPause;  // "Auto Pause"
extern int WindowX;    // "Window X"
extern int WindowY;    // "Window Y"

void OnWindowCreated();
void OnActivate(bool active, bool minimized);
void OnMoved(int x, int y);
void OnPaint();
// The close message: runs the closing sequence; returns 0.
int OnClose();
// Entering a menu, a move or a size loop (the sound would loop meanwhile).
void OnEnterModalLoop();
void OnExitMoveSizeLoop();
// Sizing: the window's outer size before the step, its corner.
void OnSizing(int outerWidth, int outerHeight, int x, int y);
void OnRightButtonDown();
void OnDropFiles(const std::vector<std::string>& files);

// A command action registered by the part that owns it; returns the
// command's result.
using CommandAction = int (*)(int id);
void RegisterCommand(int first, int last, CommandAction action);
// Dispatches one command identifier (the high 16 bits of a word parameter
// are ignored); returns the command's result, 0 for unknown identifiers.
int DispatchCommand(int id);
// Queues a command from the user interface; the queue is dispatched after
// the interface frame ends.
void PostCommand(int id);
void DispatchQueuedCommands();
// The window-size command: scale 1-4 (also used by tests).
void SetWindowScale(float scale);
// Opens a dropped file (the command-line layer supplies it).
extern void (*OpenDroppedFileHook)(const std::string& path);
// Asked first about every drop: true when it took the files (a script
// window under the pointer).
extern bool (*DropFilesHook)(const std::vector<std::string>& files);
