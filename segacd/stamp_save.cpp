// The stamp unit's groups of the CD part: its eight registers and a spare
// word (written twice), then the fields fixed at the start of an operation.
// The positions are word-RAM byte offsets and the renderer a variant number,
// so a loaded state can only point into word RAM.
#include "segacd/cd_memory.h"
#include "segacd/cd_state.h"
#include "segacd/stamp.h"

namespace cl = cd_state_layout;

namespace {

constexpr uint32_t kWordRamMask = kWordRam2MSize - 1;

void RegisterFields(StateIo& io, size_t at) {
  StampGfxStateRecord& g = StampGfxState;
  io.Seek(at);
  io.Masked(g.Control, 0x8007u);
  io.Masked(g.MapBase, 0xFFE0u);
  io.Masked(g.VCellSize, 0x1Fu);
  io.Masked(g.ImageStart, 0xFFF8u);
  io.Masked(g.ImageOffset, 0x3Fu);
  io.Masked(g.HDotSize, 0x1FFu);
  io.Masked(g.VDotSize, 0xFFu);
  io.Masked(g.TraceBase, 0xFFFEu);
  io.Skip(4);
}

}  // namespace

void StampStateFields(StateIo& io) {
  StampGfxStateRecord& g = StampGfxState;
  if (io.Saving()) RegisterFields(io, cl::kStampRegisters);
  RegisterFields(io, cl::kStampRecord);
  io.Seek(cl::kStampInternal);
  io.Masked(g.MapPosition, kWordRamMask);
  io.Out<4>((g.ImageStart * 4 + g.VPosition * 4) & kWordRamMask);  // the image row's position
  io.Masked(g.TracePosition, kWordRamMask);
  io.Clamped(g.Renderer, 0u, 23u);
  io.Field(g.Accumulator);
  io.Field(g.Rate);
  io.Skip(4 * 5);  // two spare words, the dot steps and the dot column: found again for every line
  io.Masked(g.VPosition, 0xFFFFu);
  io.Skip(4 * 2);  // column stride, dots left
}
