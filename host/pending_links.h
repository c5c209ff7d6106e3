// Services of neighbouring subsystems that the host calls and that are not
// on the main line yet. Each one is replaced by its owner's declaration as
// the owner lands; host/pending_links.cpp holds do-nothing bodies until then.
#pragma once
#include <cstdint>

#include "core/tables.h"  // RedrawScreen, BuildColorTables

#include "core/controller.h"
#include "core/services.h"
#include "core/settings.h"
// The controller-port block's lag flag: no port read this frame.
inline uint8_t& LagFlag = ControllerPortBlock.LagFlag;
#include "debug/hooks.h"  // DebugScreenMode
uint32_t MovieLengthFrames();        // frames of the open movie
bool MovieRecordedSinceOpen();       // something was recorded since the movie opened
void MoviePlayFrame();               // sets the pads from the playing movie
void MovieRecordFrame();             // records the pads into frame FrameCount
#include "host/pads.h"               // InputUpdatePads
bool RamToolsOpen();                 // the RAM search or RAM watch window is open
#include "host/avi.h"               // AviCaptureFrame
// AVI capture runs, and "Sync AVI with movie": the same settings the frame
// end consults (core/services.h).
inline int& AviDumping = AviCaptureRunning;
inline int& AviSyncWithMovieFlag = AviSyncWithMovie;

constexpr int CALL_BEFOREEMULATION = 0;
constexpr int CALL_AFTEREMULATION = 1;
constexpr int CALL_AFTEREMULATIONGUI_KIND = 2;
extern int MenuDirty;                // the menu must be rebuilt
