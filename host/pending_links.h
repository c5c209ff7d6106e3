// Services of neighbouring subsystems that the host calls and that are not
// on the main line yet. Each one is replaced by its owner's declaration as
// the owner lands; host/pending_links.cpp holds do-nothing bodies until then.
#pragma once
#include <cstdint>

extern uint8_t LagFlag;              // controller-port block: no port read this frame
void RedrawScreen();                 // re-renders and composes the last frame
void FastBlur();                     // blurs the 16-bit frame buffer
void BuildColorTables();             // rebuilds the colour tables
extern int IntroStyle;               // "Intro Style"
#include "debug/hooks.h"  // DebugScreenMode
int SoundOutputRate();               // the effective "Rate"
extern int MovieStatus;              // 0 none, 1 playing, 2 recording, 3 finished
uint32_t MovieLengthFrames();        // frames of the open movie
bool MovieRecordedSinceOpen();       // something was recorded since the movie opened
void MoviePlayFrame();               // sets the pads from the playing movie
void MovieRecordFrame();             // records the pads into frame FrameCount
void InputUpdatePads();              // sets the pads from the devices (runs the callbacks)
void LuaCallRegistered(int kind);    // script callbacks of a kind
void UpdateRamTools();               // per-frame refresh of the RAM tools
bool RamToolsOpen();                 // the RAM search or RAM watch window is open
void AviCaptureFrame();              // captures the AVI picture
extern int AviDumping;               // AVI capture runs
extern int AviSyncWithMovieFlag;     // "Sync AVI with movie"
void BuildMainMenu();                // rebuilds the menu
int StateBuildToBuffer();            // the state block into the scratch buffer
int StateImportFromBuffer();         // the scratch buffer into the machine

constexpr int CALL_BEFOREEMULATION = 0;
constexpr int CALL_AFTEREMULATION = 1;
constexpr int CALL_AFTEREMULATIONGUI_KIND = 2;
bool StatesAvailable();              // the state block can be built and imported
extern int MenuDirty;                // the menu must be rebuilt
