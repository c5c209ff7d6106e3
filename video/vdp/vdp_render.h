// The line renderer's reusable units: the Genesis layers of one line and the
// sprite-list upkeep, shared by the Genesis line renderer and (later) the 32X
// composite line renderer, which ends in the same tail.
#pragma once
#include <cstdint>

// Runs the sprite-list builder that SpriteDirty asks for and clears it; with
// interlacedBuild the full rebuild halves Y (interlace mode 2).
void VdpSpriteListUpkeep(bool interlacedBuild);

// Draws plane B, plane A, the window and the sprites of line `lineNum` into
// the 336 pixel words at `line`, with the shadow/highlight rules and/or the
// interlace mode 2 geometry; the V-scroll path follows Set3 bit 2.
void VdpDrawLineLayers(uint16_t* line, uint32_t lineNum, bool shadowHighlight, bool interlace);
// The same with the line's sprites already chosen (VdpSelectLineSprites).
void VdpDrawLineLayersChosen(uint16_t* line, uint32_t lineNum, bool shadowHighlight, bool interlace);
// Chooses the sprites of line lineNum into VdpLineSprites (and sets the
// overflow bit) as the layers do.
void VdpSelectLineSprites(uint32_t lineNum);

// The three sprite-list builders (each a step of the line renderer).
void VdpBuildSpriteList();
void VdpBuildSpriteListInterlaced();
void VdpUpdateSpriteListX();

// The widest vector instructions that the renderer and the composition use:
// 0 portable code (the only level of a build without the x86 forms), 1 SSE2
// (the x86-64 baseline), 2 AVX2. Set at start to the host's level
// (VdpHostSimdLevel, which is HostVectorLevel of core/target_isa.h); tests
// lower it to check every form against the others.
extern int VdpSimdLevel;
int VdpHostSimdLevel();
