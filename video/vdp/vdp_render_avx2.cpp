// The layers built for AVX2 hosts (vector level 2): the templates of
// vdp_render_layers.h over the AVX2 traits of vdp_render_avx2.h, compiled
// for the AVX2 level. Every header that other files share is included
// before the region, so that only the layers' own code (internal to this
// file) is built for AVX2.
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/target_isa.h"
#include "video/vdp/vdp.h"
#include "video/vdp/vdp_internal.h"
#include "video/vdp/vdp_render.h"
#include "video/vdp/vdp_render_parts.h"

#if defined(KIVO_VDP_AVX2)
KIVO_TARGET_AVX2_BEGIN
#include "video/vdp/vdp_render_avx2.h"
#include "video/vdp/vdp_render_layers.h"

void vdp_parts::DrawLineLayersAvx2(uint16_t* line, uint32_t lineNum, bool shadowHighlight, bool interlace,
                                   bool spritesChosen) {
  DrawLineLayers<Avx2Isa>(line, lineNum, shadowHighlight, interlace, spritesChosen);
}
void vdp_parts::DrawChosenSpritesAvx2(uint16_t* line, uint32_t lineNum, bool shadowHighlight, bool interlace) {
  DrawChosenSprites<Avx2Isa>(line, lineNum, shadowHighlight, interlace);
}
void vdp_parts::SelectLineSpritesAvx2(uint32_t lineNum) { SelectLineSprites<Avx2Isa>(lineNum); }
KIVO_TARGET_AVX2_END
#endif
