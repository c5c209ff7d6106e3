// The reference line renderer and composition for the differential tests:
// the renderer as it stood before its speed work, under names of its own.
#pragma once
#include <cstdint>

namespace vdp_reference {

void BuildSpriteList();
void BuildSpriteListInterlaced();
void UpdateSpriteListX();
void SpriteListUpkeep(bool interlacedBuild);
void DrawLineLayers(uint16_t* line, uint32_t lineNum, bool shadowHighlight, bool interlace);
void ConvertLineColors(uint16_t* line);
void RenderLine();
void ComposeFrame32();
void ComposeFrame16();

}  // namespace vdp_reference
