// Included into each instruction-set namespace of vdp_render.cpp after
// vdp_render_layers.h (no include guard): the line's chosen sprites drawn
// alone over the planes and window already in the row, as the last step of
// DrawLineLayers draws them.
inline void DrawChosenSprites(uint16_t* line, uint32_t lineNum, bool shadowHighlight, bool interlace) {
  const int32_t hPixels = Vdp.H_Cells >= 40 ? 320 : 256;
  const int32_t L = static_cast<int32_t>(lineNum);
  if (shadowHighlight) {
    if (interlace)
      DrawSprites<true, true>(line, L, hPixels);
    else
      DrawSprites<true, false>(line, L, hPixels);
  } else {
    if (interlace)
      DrawSprites<false, true>(line, L, hPixels);
    else
      DrawSprites<false, false>(line, L, hPixels);
  }
}
