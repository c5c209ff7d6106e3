// The line cache: a wrapper around the picture line (vdp_line.cpp) that
// takes each line again from what it kept of it, or draws it as the line
// does and keeps it.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#include "core/system.h"
#include "video/vdp/color_tables.h"
#include "video/vdp/vdp.h"
#include "video/vdp/vdp_internal.h"
#include "video/vdp/vdp_render.h"
#include "video/vdp/vdp_render_parts.h"

using namespace vdp_parts;

namespace {

// The line cache: each picture line drawn is kept with everything its
// drawing read, and drawn again only when one of those changed. A kept line
// holds its final line-buffer words, and is reused while
// - the registers, V-scroll words, colours (as the tail uses them),
//   renderer switches and frame depth it read (the line state) are the
//   same, compared by value,
// - its H-scroll words and its number of chosen sprites are the same,
// - its chosen sprites are the same and their records did not change since,
// - no VRAM block that its name-table rows and pattern rows lie in changed
//   since (the VRAM watch's block clock),
// - and the columns of the line-buffer row that no layer writes (right of
//   what plane B, plane A and the sprites reach, which keep what the row
//   held before; the drawing clears the others) hold what they held when it
//   was drawn.
// It also holds its frame pixels, made again from its words (the
// colour-table entry of each colour code, as the drawing wrote them) when the
// colour tables were rebuilt since.
//
// The lookup reads little. The line state is compared once per line with
// the one seen last, which carries a serial number (a new one at every
// change, never handed out twice); a kept line whose serial is the current
// one has that state without a compare, one with an older serial compares
// its copy once (only when the fingerprints of the two states agree) and
// takes the current serial when equal. The sprite list's change count and
// the VRAM clock are taken over the same way. What every lookup reads lies
// in one 64-byte record per kept line, the words and the copies for those
// compares apart; and a row that still holds the kept words (nothing else
// wrote it since) is not copied again, nor are its edges compared when the
// drawing left them as they were.
//
// Each line also keeps the row as its planes and window left it, before the
// sprites (the kept planes), under the same conditions less the sprites: a
// line drawn again whose planes are as they were (its sprites moved, or came
// or went) takes those words and draws only its sprites over them. Lines
// that rest take them too.
struct LineState {
  uint32_t set2, set3, set4, bgColor;
  uint32_t scrA, scrB, win, hScr, hScrMask;
  uint32_t hCells, hTrim, widthShift, colMask, rowMask;
  uint32_t winRowShift, winHCells, winVCells, winHPos, winVPos;
  uint32_t depth32;
  VdpRenderOptionsRecord options;
  uint16_t vsram[64];
  uint16_t pal[64];
};
static_assert(sizeof(LineState) == 20 * 4 + sizeof(VdpRenderOptionsRecord) + 256);
static_assert(offsetof(LineState, pal) + sizeof(LineState::pal) == sizeof(LineState));

void BuildState(LineState& k, bool depth32) {
  // (Every member is set: the record has no padding, see its size check.)
  k.set2 = Vdp.Set2, k.set3 = Vdp.Set3, k.set4 = Vdp.Set4, k.bgColor = Vdp.BG_Color;
  k.scrA = Vdp.ScrA_Table, k.scrB = Vdp.ScrB_Table, k.win = Vdp.Win_Table;
  k.hScr = Vdp.H_Scr_Table, k.hScrMask = Vdp.H_Scr_Mask;
  k.hCells = Vdp.H_Cells, k.hTrim = Vdp.H_Trim, k.widthShift = Vdp.Scr_Width_Shift;
  k.colMask = Vdp.Scr_Col_Mask, k.rowMask = Vdp.Scr_Row_Mask;
  k.winRowShift = Vdp.Win_Row_Shift, k.winHCells = Vdp.Win_H_Cells, k.winVCells = Vdp.Win_V_Cells;
  k.winHPos = Vdp.Win_H_Pos, k.winVPos = Vdp.Win_V_Pos;
  k.depth32 = depth32 ? 1 : 0;
  k.options = VdpRenderOptions;
  std::memcpy(k.vsram, CramVsram.Vsram, sizeof k.vsram);
  LinePalette(k.pal);
}

typedef uint16_t Words8 __attribute__((vector_size(16)));
inline Words8 LoadWords8(const void* p) {
  Words8 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline bool AnyBits(Words8 v) {
  uint64_t h[2];
  std::memcpy(h, &v, sizeof h);
  return (h[0] | h[1]) != 0;
}

// The first words of the VDP record, and those of them that the line state
// reads (registers and the fields made from them).
constexpr uint32_t kStateRegWords = 48;
static_assert(sizeof(VdpState) >= 4 * kStateRegWords);
alignas(16) constexpr std::array<uint32_t, kStateRegWords> kStateRegMask = [] {
  std::array<uint32_t, kStateRegWords> m{};
  for (size_t at : {offsetof(VdpState, Set2), offsetof(VdpState, Set3), offsetof(VdpState, Set4),
                    offsetof(VdpState, BG_Color), offsetof(VdpState, ScrA_Table),
                    offsetof(VdpState, ScrB_Table), offsetof(VdpState, Win_Table),
                    offsetof(VdpState, H_Scr_Table), offsetof(VdpState, H_Scr_Mask),
                    offsetof(VdpState, H_Cells), offsetof(VdpState, H_Trim),
                    offsetof(VdpState, Scr_Width_Shift), offsetof(VdpState, Scr_Col_Mask),
                    offsetof(VdpState, Scr_Row_Mask), offsetof(VdpState, Win_Row_Shift),
                    offsetof(VdpState, Win_H_Cells), offsetof(VdpState, Win_V_Cells),
                    offsetof(VdpState, Win_H_Pos), offsetof(VdpState, Win_V_Pos)})
    m[at / 4] = ~0u;
  return m;
}();

// The line state seen last and its serial (0: none since the cache started),
// with the VDP record's first words as they were then.
struct StateWatchRecord {
  alignas(16) uint32_t regs[kStateRegWords];
  LineState state;
  uint64_t serial;
  uint64_t hash;  // StateHash(state)
  // VdpStateChanges when state was last found current in this frame, and
  // whether it was (cleared at each frame's first line).
  uint64_t changes;
  bool counted;
};

// What each lookup of a kept line reads.
struct alignas(64) KeptLine {
  uint64_t drawing;       // the number of the drawing it holds (0: none)
  uint64_t stamp;         // a VRAM clock at which its blocks were as drawn
  uint64_t blocks;        // the VRAM blocks it read
  uint64_t stateSerial;   // a serial of its line state
  uint64_t stateHash;     // the fingerprint of its line state
  uint64_t spriteSerial;  // a change count of the list its sprites were found in
  uint64_t spriteClock;   // spriteRecordClock when drawn
  uint32_t hscroll;       // the line's plane A word, plane B word above it
  uint8_t spriteCount;
  bool collided;  // its sprites set the collision bit
  // Its words hold the row's columns that plane B leaves as they were before
  // drawing (no sprite reached them): a row holding its words holds its
  // edges.
  bool keepsEdges;
};
static_assert(sizeof(KeptLine) == 64);

// A kept line's frame pixels and words (what a reuse copies), and the rest.
struct KeptPixels {
  alignas(64) uint32_t colorEpoch;  // ColorTablesEpoch of its frame pixels
  // A number given to these pixels whenever they are made (never handed out
  // twice): what a frame-buffer row holds is noted by it.
  uint64_t serial;
  union {  // frame columns 8-335, at the depth of its line state
    alignas(32) uint32_t frame32[kLineBufferWidth - 8];
    uint16_t frame16[kLineBufferWidth - 8];
  };
};
struct KeptWords {
  alignas(32) uint16_t words[kLineBufferWidth];  // the row after the tail
};
struct KeptBulk {
  uint16_t moreEdges[64];  // 32-cell lines: the row's columns 272-335 before drawing
  LineState state;         // the line state of stateSerial
  uint32_t index[80];
};

// The kept pixels each frame-buffer row holds in its columns 8 to 335
// (pixels 0: none known), written there by the line output in era `era`.
// The era advances by one at each pass over the picture and at each frame
// end, and by kOutsideEraStep at each write of the frame buffer from
// outside (VdpFrameBufferWrittenOutside). A row written in the pass before
// holds its pixels still where the era moved by one since (a pass began:
// nothing wrote the row) or by two (a pass began and a frame end cleared
// the row's right border, from frameEndClearedFrom on; or two passes began
// without touching the row); a reuse then writes only those columns again.
// Undrawn frames write no frame row; every other writer of a row in a pass
// (a line drawn, blank or resting, a line left to the frame end's
// composition) drops its note (VdpLineRowWritten, DrawToFrame, a line drawn
// unkept).
struct FrameRow {
  uint64_t pixels, era;
};
// With VdpShortcuts.KeptBorders, a reuse after a frame end that cleared the
// row from 264, in a frame whose end clears from 264 too, leaves those
// columns black instead of writing its pixels there. It notes so here,
// beside the row's note: the mark holds while the row's note is the one it
// copies. The frame end finds the columns black and leaves them: the row is
// the same after it. Until a frame end clears them, a reuse of the row (a
// pass with no frame end between) writes them again.
struct LeftBlack {
  uint64_t pixels = 0, era = 0;  // the row's note when its border was left black
  bool depth32 = false;
};
constexpr uint64_t kOutsideEraStep = uint64_t{1} << 32;

// Something kept that keeps changing (a line, or its planes) is drawn
// without the cache's bookkeeping for a while: misses counts its draws
// since it was last reused, frames the frames it still skips the cache,
// next the length of its next rest. After a rest it gets as many draws to
// be reused again (its kept drawings are old by then: the first one
// misses); missing them all makes the next rest twice as long.
constexpr uint8_t kMissesBeforeRest = 3;
constexpr uint8_t kFirstRest = 4, kLongestRest = 32;
struct Rest {
  uint8_t misses = 0, frames = 0, next = kFirstRest;
  bool Awake() const { return frames == 0; }
  // False while it rests (one frame of the rest taken).
  bool Wake() {
    if (frames == 0) return true;
    --frames;
    return false;
  }
  void Reused() {
    misses = 0;
    next = kFirstRest;
  }
  void Missed() {
    if (++misses < kMissesBeforeRest) return;
    frames = next;
    next = static_cast<uint8_t>(std::min<uint32_t>(2u * next, kLongestRest));
    misses = 0;
  }
};

// The kept planes of each line, as KeptLine and KeptBulk less the sprites;
// planes that keep changing rest (and are then drawn plainly, unkept).
struct KeptPlanes {
  uint64_t stamp, blocks, stateSerial, stateHash;
  uint32_t hscroll;
  bool valid;
  Rest rest;
};
struct KeptPlanesBulk {
  uint16_t moreEdges[64];
  LineState state;
};

// Each line's rest, and slot the kept drawing that its next draw replaces.
struct LineRest {
  Rest rest;
  uint8_t slot = 0;
};

// The sprites each line chose last, with what the choice read besides the
// line number: the list (by its change count), the limit switch and the
// width; and whether the choice set the overflow bit.
struct LineChoice {
  uint64_t serial;  // 0: none
  uint32_t limit, cells, count;
  bool overflowed;
  uint32_t index[80];
};

// The kept drawing each line took last (reused or drawn and kept), with
// what it was found current against: while the line state (the watched one,
// its serial), the sprite list (its change count), VRAM (the watch's clock)
// and the line's H-scroll words are as they were, that drawing is the one
// the lookup would take again (the one reused last is tried first), and it
// is taken without the lookup. Its row must still hold its words and edges.
struct SteadyLine {
  uint64_t drawing;  // 0: none
  uint64_t stateSerial, spriteSerial, vramClock;
  uint32_t hscroll;
  uint8_t slot;
};

// ---------------------------------------------------------------------------
// The cache's record: everything it keeps, in one place. VdpLineCacheForget
// drops it (cacheLive false) and its next use starts afresh (StartAfresh).

// False until the cache is first used, and after it was dropped: the next
// use then starts from nothing. The line it last looked up.
bool cacheLive = false;
uint32_t lastCachedLine = 0;

StateWatchRecord stateWatch;
uint64_t stateSerials = 0;  // the last serial handed out

// Two kept drawings per line: a line whose drawing changes the columns
// that the next drawing reads again (sprites past the edges) alternates
// between two.
// The pixels and words lie by slot, line after line, as the lines are
// looked up.
alignas(64) KeptLine keptLines[kLineBufferLines][2];
KeptPixels keptPixels[2][kLineBufferLines];
KeptWords keptWords[2][kLineBufferLines];
KeptBulk keptBulk[kLineBufferLines][2];
// Each kept drawing's row as the layers left it, before the colour step
// (RecoloredLines), and the drawing it belongs to (0: none).
KeptWords keptRaw[2][kLineBufferLines];
uint64_t rawDrawing[2][kLineBufferLines];
uint64_t drawings = 0;  // the last drawing number handed out
// The drawing whose words each line-buffer row holds (0: not known). Every
// writer of a row other than the cache clears it (this file, and the 32X
// line through VdpLineRowWritten); a reset or state load drops the cache.
uint64_t rowDrawing[kLineBufferLines];

// What each frame-buffer row holds, and the era.
FrameRow frameRows[kLineBufferLines];
uint64_t frameEra = 1;
uint64_t pixelSerials = 0;   // the last serial handed out
uint64_t outsideWritesSeen = 0;  // VdpFrameBufferOutsideWrites as last seen
// The first column that the last frame end cleared (264 or 328), the era it
// left, the rows it cleared and their depth.
uint32_t frameEndClearedFrom = 264;
uint64_t frameEndEra = 0;
uint32_t frameEndLines = 0;
bool frameEndDepth32 = false;
// The rows whose border a reuse left black, and whether some may be.
LeftBlack leftBlack[kLineBufferLines];
bool rowsLeftBlack = false;
inline bool LeftBlackNow(uint32_t L) {
  const FrameRow& r = frameRows[L];
  return leftBlack[L].pixels == r.pixels && leftBlack[L].era == r.era && r.pixels != 0;
}

// Each line's kept planes and its words.
KeptPlanes keptPlanes[kLineBufferLines];
KeptPlanesBulk keptPlanesBulk[kLineBufferLines];
alignas(32) uint16_t keptPlaneWords[kLineBufferLines][kLineBufferWidth];

LineRest lineRests[kLineBufferLines];

// The VRAM blocks that kept lines read. Only their copies are brought up to
// date at a frame's start: a block that no kept line reads may differ from
// its copy, and is brought up to date when a drawing first reads it again
// (before the drawing takes the clock), so that the watched writes compare
// with what the drawing read.
uint64_t watchedBlocks = 0;
// Whether a kept line or kept planes changed what they read since
// watchedBlocks was last made.
bool keptBlocksMoved = true;

LineChoice lineChoices[kLineBufferLines];
SteadyLine steadyLines[kLineBufferLines];

// ---------------------------------------------------------------------------

// Whether BuildState would make w.state now, compared in place, sixteen
// words at a time (in two vectors without AVX). The vectors go by reference:
// by value their calling convention would change with the instruction set.
typedef uint16_t Words16 __attribute__((vector_size(32)));
__attribute__((always_inline)) inline void OrDiff16(Words16& d, const void* a, const void* b,
                                                    const void* mask = nullptr) {
  Words16 x, y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  if (mask == nullptr) {
    d |= x ^ y;
  } else {
    Words16 m;
    std::memcpy(&m, mask, sizeof m);
    d |= (x ^ y) & m;
  }
}
__attribute__((always_inline)) inline bool SameLineStateIn(const StateWatchRecord& w, bool depth32) {
  const auto* regs = reinterpret_cast<const uint8_t*>(&Vdp);
  Words16 d = {};
  static_assert(kStateRegWords % 8 == 0);
#pragma GCC unroll 16
  for (uint32_t k = 0; k < kStateRegWords; k += 8) OrDiff16(d, regs + 4 * k, w.regs + k, kStateRegMask.data() + k);
  const auto* options = reinterpret_cast<const uint8_t*>(&VdpRenderOptions);
  const auto* kept = reinterpret_cast<const uint8_t*>(&w.state.options);
  constexpr uint32_t kOptionBytes = sizeof(VdpRenderOptionsRecord);
  static_assert(kOptionBytes % 16 == 0);
#pragma GCC unroll 16
  for (uint32_t k = 0; k + 32 <= kOptionBytes; k += 32) OrDiff16(d, options + k, kept + k);
  Words8 d8 = {};
  if constexpr (kOptionBytes % 32 != 0)
    d8 = LoadWords8(options + kOptionBytes - 16) ^ LoadWords8(kept + kOptionBytes - 16);
#pragma GCC unroll 16
  for (uint32_t k = 0; k < 64; k += 16) OrDiff16(d, CramVsram.Vsram + k, w.state.vsram + k);
  // The palette as LinePalette makes it: entry 0 the backdrop.
  const uint16_t* p = On(VdpRenderOptions.LockPalette) ? LockedCram : CramVsram.Cram;
  constexpr uint16_t kKeep = 0x0EEE;
  alignas(32) static constexpr uint16_t kKeepFirst[16] = {0,     kKeep, kKeep, kKeep, kKeep, kKeep,
                                                          kKeep, kKeep, kKeep, kKeep, kKeep, kKeep,
                                                          kKeep, kKeep, kKeep, kKeep};
  alignas(32) static constexpr uint16_t kKeepAll[16] = {kKeep, kKeep, kKeep, kKeep, kKeep, kKeep,
                                                        kKeep, kKeep, kKeep, kKeep, kKeep, kKeep,
                                                        kKeep, kKeep, kKeep, kKeep};
  // (The kept palette has those bits only: masking the difference is masking
  // the colours.)
  OrDiff16(d, p, w.state.pal, kKeepFirst);
#pragma GCC unroll 16
  for (uint32_t k = 16; k < 64; k += 16) OrDiff16(d, p + k, w.state.pal + k, kKeepAll);
  Words8 halves[2];
  std::memcpy(halves, &d, sizeof halves);
  return !AnyBits(halves[0] | halves[1] | d8) && (p[Vdp.BG_Color & 0x3F] & kKeep) == w.state.pal[0] &&
         w.state.depth32 == (depth32 ? 1u : 0u);
}
#if defined(KIVO_VDP_AVX2)
__attribute__((target("avx2"))) bool SameLineStateAvx2(const StateWatchRecord& w, bool depth32) {
  return SameLineStateIn(w, depth32);
}
#endif
bool SameLineState(const StateWatchRecord& w, bool depth32) {
#if defined(KIVO_VDP_AVX2)
  if (VdpSimdLevel >= 2) return SameLineStateAvx2(w, depth32);
#endif
  return SameLineStateIn(w, depth32);
}

// A fingerprint of a line state: states of different fingerprints differ
// (a kept line's copy is compared only when the fingerprints are equal).
// (Sixteen bytes at a time, xor-folded and summed in two 64-bit lanes, then
// mixed: a state differs from another of the same fingerprint rarely enough.)
uint64_t StateHash(const LineState& k) {
  typedef uint64_t Lanes2 __attribute__((vector_size(16)));
  constexpr uint32_t kChunks = (sizeof k + 15) / 16;
  alignas(16) uint8_t bytes[16 * kChunks] = {};
  std::memcpy(bytes, &k, sizeof k);
  Lanes2 folded = {}, summed = {};
#pragma GCC unroll 32
  for (uint32_t c = 0; c < kChunks; ++c) {
    Lanes2 x;
    std::memcpy(&x, bytes + 16 * c, sizeof x);
    folded ^= x;
    summed += x ^ (summed >> 7);
  }
  uint64_t h = (folded[0] ^ summed[1]) * 0x9E3779B97F4A7C15ull;
  h = (h ^ (h >> 31) ^ folded[1] ^ summed[0]) * 0xC2B2AE3D27D4EB4Full;
  return h ^ (h >> 29);
}

// Whether the switches are those of kept and the palette is not locked.
inline bool SameOptions(const VdpRenderOptionsRecord& kept) {
  constexpr uint32_t kBytes = sizeof(VdpRenderOptionsRecord);
  static_assert(kBytes % 16 == 0);
  const auto* a = reinterpret_cast<const uint8_t*>(&VdpRenderOptions);
  const auto* b = reinterpret_cast<const uint8_t*>(&kept);
  Words8 d = LoadWords8(a) ^ LoadWords8(b);
#pragma GCC unroll 16
  for (uint32_t k = 16; k < kBytes; k += 16) d |= LoadWords8(a + k) ^ LoadWords8(b + k);
  return !AnyBits(d) && !On(VdpRenderOptions.LockPalette);
}

// Whether the line state seen last is known to be the current one without
// a compare.
inline bool StateStillCurrent(bool depth32) {
  return stateWatch.counted && stateWatch.changes == VdpStateChanges &&
         stateWatch.state.depth32 == (depth32 ? 1u : 0u) && SameOptions(stateWatch.state.options);
}

void WatchLineState(bool depth32) {
  if (stateWatch.serial != 0) {
    // (Nothing the state holds changed since it was last found current: the
    // VDP's writes count their changes, the switches are compared (read
    // afresh at every line), and the rest the shell sets is compared at the
    // frame's first line.)
    if (StateStillCurrent(depth32)) return;
    if (SameLineState(stateWatch, depth32)) {
      stateWatch.changes = VdpStateChanges;
      stateWatch.counted = VdpShortcuts.CountedStateChanges;
      return;
    }
  }
  BuildState(stateWatch.state, depth32);
  std::memcpy(stateWatch.regs, &Vdp, sizeof stateWatch.regs);
  stateWatch.serial = ++stateSerials;
  stateWatch.hash = StateHash(stateWatch.state);
  stateWatch.changes = VdpStateChanges;
  stateWatch.counted = VdpShortcuts.CountedStateChanges;
}

// Advances the era past every write of the frame buffer from outside.
inline void SeeOutsideWrites() {
  if (VdpFrameBufferOutsideWrites != outsideWritesSeen) {
    outsideWritesSeen = VdpFrameBufferOutsideWrites;
    frameEra += kOutsideEraStep;
  }
}

// Finds those of the VRAM blocks `which` that changed without passing
// through the watch and advances their clocks.
void SyncVramWatch(uint64_t which) {
  for (; which; which &= which - 1) {
    const uint32_t b = static_cast<uint32_t>(std::countr_zero(which));
    uint8_t* copy = VdpVramWatch.Copy + 1024 * b;
    const uint8_t* now = Vram + 1024 * b;
    if (std::memcmp(copy, now, 1024) != 0) {
      std::memcpy(copy, now, 1024);
      VdpVramWatch.BlockStamp[b] = ++VdpVramWatch.Clock;
    }
  }
}

void WatchKeptBlocks() {
  if (!keptBlocksMoved) {
    SyncVramWatch(watchedBlocks);
    return;
  }
  keptBlocksMoved = false;
  uint64_t blocks = 0;
  for (const auto& pair : keptLines)
    for (const KeptLine& m : pair)
      if (m.drawing != 0) blocks |= m.blocks;
  for (const KeptPlanes& k : keptPlanes)
    if (k.valid) blocks |= k.blocks;
  watchedBlocks = blocks;
  SyncVramWatch(blocks);
}

// What a kept drawing (or kept planes) holds of the line state: a serial, a
// fingerprint and a copy (state). Whether it is the one watched now (the
// serial taken over when the copy is found equal).
inline bool SameState(uint64_t& serial, uint64_t hash, const LineState& state) {
  if (serial == stateWatch.serial) return true;
  if (hash != stateWatch.hash || std::memcmp(&state, &stateWatch.state, sizeof state) != 0) return false;
  serial = stateWatch.serial;
  return true;
}
// The watched line state kept (copied only when the serial differs).
inline void KeepState(uint64_t& serial, uint64_t& hash, LineState& state, bool known) {
  if (known && serial == stateWatch.serial) return;
  state = stateWatch.state;
  serial = stateWatch.serial;
  hash = stateWatch.hash;
}
// Whether none of the VRAM blocks changed since the VRAM clock was at stamp
// (then the stamp is moved to now).
inline bool BlocksAsAt(uint64_t& stamp, uint64_t blocks) {
  if (VdpVramWatch.Clock == stamp) return true;
  for (uint64_t k = blocks; k; k &= k - 1)
    if (VdpVramWatch.BlockStamp[std::countr_zero(k)] > stamp) return false;
  stamp = VdpVramWatch.Clock;
  return true;
}
// The VRAM blocks a drawing just read, watched from now on: the VRAM
// clock at which they are as it read them.
inline uint64_t WatchBlocks(uint64_t blocks) {
  keptBlocksMoved = true;
  if (const uint64_t fresh = blocks & ~watchedBlocks) {
    SyncVramWatch(fresh);
    watchedBlocks |= fresh;
  }
  return VdpVramWatch.Clock;
}

// The drawing writes or clears every column of the row up to 8 * cells + 16
// before it reads any; 32-cell lines keep the columns [272, 336) as they
// were (the frame's right part shows them).
constexpr uint32_t kMoreEdgesFrom = 8 * 33 + 8;
static_assert(kLineBufferWidth - kMoreEdgesFrom == 64);

// Whether the row's columns that the drawing leaves hold the kept ones.
inline bool SameEdges(const uint16_t* moreEdges, const uint16_t* row) {
  return stateWatch.state.hCells >= 40 || std::memcmp(row + kMoreEdgesFrom, moreEdges, 2 * 64) == 0;
}
inline void KeepEdges(uint16_t* moreEdges, const uint16_t* row) {
  if (stateWatch.state.hCells < 40) std::memcpy(moreEdges, row + kMoreEdgesFrom, 2 * 64);
}

// Whether kept drawing m (its bulk b) is what drawing the line now would
// make. With AnyPalette: what the layers would make (the line state the same
// but for the palette, which only the colour step reads).
template <bool AnyPalette = false>
bool Reusable(KeptLine& m, const KeptBulk& b, uint32_t hscroll, uint32_t count,
              const uint16_t* row, uint64_t rowHolds) {
  if (m.drawing == 0 || m.hscroll != hscroll || m.spriteCount != count) return false;
  if constexpr (AnyPalette) {
    if (std::memcmp(&b.state, &stateWatch.state, offsetof(LineState, pal)) != 0) return false;
  } else if (!SameState(m.stateSerial, m.stateHash, b.state)) {
    return false;
  }
  // (The same list and line state choose the same sprites.)
  if (m.spriteSerial != spriteListSerial) {
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t index = VdpLineSprites.Index[i];
      if (b.index[i] != index || spriteRecordStamp[SpriteSlot(index)] > m.spriteClock)
        return false;
    }
    m.spriteSerial = spriteListSerial;
  }
  if (!BlocksAsAt(m.stamp, m.blocks)) return false;
  return (rowHolds == m.drawing && m.keepsEdges) || SameEdges(b.moreEdges, row);
}

// N bytes (a multiple of 16) from src to dst, 32 at a time where the host
// has AVX (these mid-size copies run at every reused line).
#if defined(KIVO_VDP_AVX2)
template <uint32_t N>
__attribute__((target("avx2"))) void CopyAvx2(void* dst, const void* src) {
  static_assert(N % 16 == 0);
  auto* d = static_cast<uint8_t*>(dst);
  const auto* p = static_cast<const uint8_t*>(src);
#pragma GCC unroll 64
  for (uint32_t i = 0; i + 32 <= N; i += 32)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)));
  if constexpr (N % 32 != 0)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + N - 16),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + N - 16)));
}
#endif
template <uint32_t N>
inline void CopyKept(void* dst, const void* src) {
#if defined(KIVO_VDP_AVX2)
  if (VdpSimdLevel >= 2) {
    CopyAvx2<N>(dst, src);
    return;
  }
#endif
  std::memcpy(dst, src, N);
}

// VdpSelectLineSprites(L), or what it chose the last time from the same.
__attribute__((always_inline)) inline void ChooseLineSprites(uint32_t L) {
  LineChoice& c = lineChoices[L];
  const uint32_t limit = VdpRenderOptions.SpriteLimit & 1, cells = Vdp.H_Cells >= 40 ? 40 : 32;
  if (c.serial == spriteListSerial && c.limit == limit && c.cells == cells) {
    VdpLineSprites.Count = c.count;
    std::memcpy(VdpLineSprites.Index, c.index, sizeof(uint32_t) * c.count);
    if (c.overflowed) Vdp.Status |= kVdpStatusOverflow;
    return;
  }
  const uint32_t had = Vdp.Status & kVdpStatusOverflow;
  Vdp.Status &= ~kVdpStatusOverflow;
  VdpSelectLineSprites(L);
  c.overflowed = (Vdp.Status & kVdpStatusOverflow) != 0;
  Vdp.Status |= had;
  c.serial = spriteListSerial;
  c.limit = limit;
  c.cells = cells;
  c.count = std::min<uint32_t>(VdpLineSprites.Count, 80);
  std::memcpy(c.index, VdpLineSprites.Index, sizeof(uint32_t) * c.count);
}

// Whether line L's planes go through its kept planes this time (else they
// rest for one more frame).
inline bool PlanesAwake(uint32_t L) { return VdpShortcuts.KeptPlanes && keptPlanes[L].rest.Wake(); }

// Whether line L's kept planes are those it would draw now (the line state
// watched, the line's sprites chosen).
bool PlanesReusable(uint32_t L, uint32_t hscroll, const uint16_t* row) {
  KeptPlanes& k = keptPlanes[L];
  if (!k.valid || k.hscroll != hscroll || !SameState(k.stateSerial, k.stateHash, keptPlanesBulk[L].state) ||
      !BlocksAsAt(k.stamp, k.blocks))
    return false;
  return SameEdges(keptPlanesBulk[L].moreEdges, row);
}

// Line L's layers, its sprites chosen and its line state watched, with
// lineReads tracking: the planes and window from its kept planes where they
// serve (else drawn and kept), then the sprites (their blocks tracked when
// trackSprites is set).
void DrawLayersThroughPlanes(uint32_t L, uint16_t* line, bool shadowHighlight, bool interlace,
                             uint32_t hscroll, bool trackSprites) {
  KeptPlanes& k = keptPlanes[L];
  const bool reused = PlanesReusable(L, hscroll, line);
  if (reused) {
    k.rest.Reused();
    CopyKept<sizeof keptPlaneWords[L]>(line, keptPlaneWords[L]);
    lineReads.blocks |= k.blocks;
    ++VdpLineCacheCounts.PlanesReused;
  } else {
    k.rest.Missed();
    KeptPlanesBulk& b = keptPlanesBulk[L];
    KeepEdges(b.moreEdges, line);
    const uint64_t before = lineReads.blocks;
    lineReads.blocks = 0;
    // (No sprite drawn: the planes and window alone.)
    const uint32_t count = VdpLineSprites.Count;
    VdpLineSprites.Count = 0;
    VdpDrawLineLayersChosen(line, L, shadowHighlight, interlace);
    VdpLineSprites.Count = count;
    k.blocks = lineReads.blocks;
    lineReads.blocks |= before;
    k.stamp = WatchBlocks(k.blocks);
    KeepState(k.stateSerial, k.stateHash, b.state, k.valid);
    k.hscroll = hscroll;
    k.valid = true;
    CopyKept<sizeof keptPlaneWords[L]>(keptPlaneWords[L], line);
  }
  lineReads.track = trackSprites;
  DrawLineChosenSprites(line, L, shadowHighlight, interlace);
}

inline uint32_t HScrollWords(uint32_t L) {
  const uint32_t entry = Vdp.H_Scr_Table + ((L & Vdp.H_Scr_Mask) << 2);
  return VramWord(entry) | VramWord(entry + 2) << 16;
}

// How the cache draws line L's layers: as a resting line, or as one that
// it keeps (its sprites chosen, its line state watched and its H-scroll
// words read before; its reads noted in lineReads).
struct PlanesDraw {
  uint32_t line;
  bool kept;
  bool depth32;
  uint32_t hscroll;
  bool throughPlanes;  // false: the planes rest (or are switched off)
};

// The layers of the current line with the display on, as the line draws
// them (its sprite list brought up to date first); with `through`, by
// DrawLayersThroughPlanes.
void DrawCachedLayers(uint16_t* line, const PlanesDraw* through) {
  const bool interlace = Vdp.InterlaceMode2();
  if (Vdp.SpriteDirty != 0) VdpSpriteListUpkeep(interlace);
  const bool shadowHighlight = Vdp.ShadowHighlight();
  if (through == nullptr) {
    VdpDrawLineLayers(line, Vdp.Line_Num, shadowHighlight, interlace);
    return;
  }
  const PlanesDraw& d = *through;
  const uint32_t L = d.line;
  uint32_t hscroll = d.hscroll;
  if (!d.kept) {
    ChooseLineSprites(L);
    WatchLineState(d.depth32);
    hscroll = HScrollWords(L);
  }
  lineReads = {true, false, 0};
  if (d.throughPlanes)
    DrawLayersThroughPlanes(L, line, shadowHighlight, interlace, hscroll, d.kept);
  else
    VdpDrawLineLayersChosen(line, L, shadowHighlight, interlace);
  lineReads.track = false;
}

// DrawLineToFrame for a line whose frame row the cache no longer vouches
// for.
inline void DrawToFrame(uint32_t L, bool depth32, uint16_t* line) {
  frameRows[L].pixels = 0;
  DrawLineToFrame(L, depth32, line);
}

// Columns From to 335 of b's frame pixels into row L of the frame.
template <uint32_t From>
inline void CopyFrameColumns(uint32_t L, bool depth32, const KeptPixels& b) {
  constexpr uint32_t k = From - 8;
  if (depth32)
    CopyKept<sizeof b.frame32 - 4 * k>(FrameBuffer32 + LineOffsetTable[L] + From, b.frame32 + k);
  else
    CopyKept<sizeof b.frame16 - 2 * k>(FrameBuffer16 + LineOffsetTable[L] + From, b.frame16 + k);
}

// A kept line's frame pixels into the frame (line L reuses m), with what its
// drawing left in the status: only the columns that its row lost since, when
// the row still holds them (VdpShortcuts.KeptFrameRows).
__attribute__((always_inline)) inline void ReuseToFrame(uint32_t L, bool depth32, const KeptLine& m,
                                                        const KeptPixels& b) {
  FrameRow& r = frameRows[L];
  SeeOutsideWrites();
  const uint64_t since = frameEra - r.era;
  bool leaveBlack = false;
  if (r.pixels == b.serial && since - 1 <= 1 && VdpShortcuts.KeptFrameRows) {
    if (since == 2) {
      if (frameEndClearedFrom >= 328) {
        if (rowsLeftBlack && LeftBlackNow(L)) [[unlikely]] {
          CopyFrameColumns<264>(L, depth32, b);  // its border left black, the frame end cleared less
        } else {
          // (The last eight pixels: two plain vector copies at most.)
          constexpr uint32_t k = 328 - 8;
          if (depth32)
            std::memcpy(FrameBuffer32 + LineOffsetTable[L] + 328, b.frame32 + k, 4 * 8);
          else
            std::memcpy(FrameBuffer16 + LineOffsetTable[L] + 328, b.frame16 + k, 2 * 8);
        }
      } else if (frameEndEra == r.era + 1 && L < frameEndLines && frameEndDepth32 == depth32 &&
                 VdpShortcuts.KeptBorders && !SystemFlags.RenderPending &&
                 !VdpState::H40Bit0In(*VdpFrameStartSet4Copy())) {
        // The frame end right after the row's pass cleared it from 264, and
        // this frame's end clears from 264 too: the border stays black.
        leaveBlack = true;
        rowsLeftBlack = true;
        ++VdpLineCacheCounts.BordersLeft;
      } else {
        CopyFrameColumns<264>(L, depth32, b);
      }
    } else if (rowsLeftBlack && LeftBlackNow(L)) [[unlikely]] {
      CopyFrameColumns<264>(L, depth32, b);  // its border left black in the pass before, no frame end since
    }
    ++VdpLineCacheCounts.RowsKept;
  } else if (depth32) {
    CopyKept<sizeof b.frame32>(FrameBuffer32 + LineOffsetTable[L] + 8, b.frame32);
  } else {
    CopyKept<sizeof b.frame16>(FrameBuffer16 + LineOffsetTable[L] + 8, b.frame16);
  }
  r = {b.serial, frameEra};
  if (leaveBlack) leftBlack[L] = {b.serial, frameEra, depth32};
  if (m.collided) Vdp.Status |= kVdpStatusCollision;
  composedAtLine[L] = true;
  ++VdpLineCacheCounts.Reused;
}

// Row L of the frame buffer holds b's pixels, as the line output just wrote
// them.
inline void NoteFrameRow(uint32_t L, const KeptPixels& b) {
  SeeOutsideWrites();
  frameRows[L] = {b.serial, frameEra};
}

inline void NoteSteady(uint32_t L, const KeptLine& m, uint32_t slot, uint32_t hscroll) {
  SteadyLine& s = steadyLines[L];
  s.drawing = (VdpShortcuts.CountedStateChanges && m.keepsEdges && rowDrawing[L] == m.drawing) ? m.drawing : 0;
  s.stateSerial = stateWatch.serial;
  s.spriteSerial = spriteListSerial;
  s.vramClock = VdpVramWatch.Clock;
  s.hscroll = hscroll;
  s.slot = static_cast<uint8_t>(slot);
}

// Line L (display enabled, not resting) as its steady drawing, when it has
// one that holds: true when taken.
inline bool TakeSteadyLine(uint32_t L, bool depth32) {
  const SteadyLine& s = steadyLines[L];
  if (s.vramClock != VdpVramWatch.Clock || s.drawing == 0 || rowDrawing[L] != s.drawing ||
      s.stateSerial != stateWatch.serial || stateWatch.changes != VdpStateChanges)
    return false;
  if (Vdp.SpriteDirty != 0) VdpSpriteListUpkeep(Vdp.InterlaceMode2());
  const KeptLine& m = keptLines[L][s.slot];
  const KeptPixels& b = keptPixels[s.slot][L];
  const LineChoice& c = lineChoices[L];
  // (StateStillCurrent less the change count, compared above.)
  if (s.spriteSerial != spriteListSerial || m.drawing != s.drawing || c.serial != spriteListSerial ||
      b.colorEpoch != ColorTablesEpoch || HScrollWords(L) != s.hscroll || !stateWatch.counted ||
      stateWatch.state.depth32 != (depth32 ? 1u : 0u) || !SameOptions(stateWatch.state.options))
    return false;
  if (c.overflowed) Vdp.Status |= kVdpStatusOverflow;
  lineRests[L].slot = static_cast<uint8_t>(s.slot ^ 1);
  ReuseToFrame(L, depth32, m, b);
  return true;
}

// Whether line L's kept drawing in slot j can serve a drawing of the line
// beside it (VdpShortcuts.KeptParts): it holds its row as the layers left
// it, and frame pixels of the current colour tables, depth and width; if
// so, what the line output reads of it into from.
bool BesideKept(uint32_t L, uint32_t j, bool depth32, KeptSource& from) {
  const KeptLine& m = keptLines[L][j];
  const KeptBulk& b = keptBulk[L][j];
  const KeptPixels& px = keptPixels[j][L];
  if (!VdpShortcuts.KeptParts || !VdpShortcuts.RecoloredLines || m.drawing == 0 || rawDrawing[j][L] != m.drawing ||
      px.colorEpoch != ColorTablesEpoch || b.state.depth32 != (depth32 ? 1u : 0u) || b.state.hTrim != Vdp.H_Trim)
    return false;
  from = {keptRaw[j][L].words, keptWords[j][L].words,
          depth32 ? static_cast<const void*>(px.frame32) : static_cast<const void*>(px.frame16), b.state.pal};
  return true;
}

// Line L (display enabled) through the cache; false when it was drawn.
bool RenderCachedLine(uint32_t L, bool depth32, uint16_t* line) {
  const bool interlace = Vdp.InterlaceMode2();
  VdpSpriteListUpkeep(interlace);
  ChooseLineSprites(L);
  WatchLineState(depth32);
  const uint32_t hscroll = HScrollWords(L);
  const uint32_t count = std::min<uint32_t>(VdpLineSprites.Count, 80);
  LineRest& rest = lineRests[L];
  KeptLine* kept = keptLines[L];
  KeptBulk* bulk = keptBulk[L];
  // The drawing reused last (the one the next draw does not replace) first.
  const uint32_t last = (rest.slot & 1) ^ 1;
  const uint64_t holds = rowDrawing[L];
  const uint32_t hit = Reusable(kept[last], bulk[last], hscroll, count, line, holds)             ? last
                       : Reusable(kept[last ^ 1], bulk[last ^ 1], hscroll, count, line, holds) ? last ^ 1
                                                                                                : 2;
  if (hit < 2) {
    const KeptLine& m = kept[hit];
    KeptPixels& b = keptPixels[hit][L];
    rest.slot = static_cast<uint8_t>(hit ^ 1);
    if (rowDrawing[L] != m.drawing) {
      const KeptWords& w = keptWords[hit][L];
      CopyKept<sizeof w.words>(line, w.words);
      rowDrawing[L] = m.drawing;
    }
    if (b.colorEpoch != ColorTablesEpoch) {
      for (int c = 8; c < kFrameEndKeeps; ++c) {  // (black beyond, as drawn)
        if (depth32)
          b.frame32[c - 8] = ColorTable32[line[c] & 0x7FFF];
        else
          b.frame16[c - 8] = ColorTable16[line[c] & 0x7FFF];
      }
      b.colorEpoch = ColorTablesEpoch;
      b.serial = ++pixelSerials;
    }
    ReuseToFrame(L, depth32, m, b);
    NoteSteady(L, m, hit, hscroll);
    return true;
  }
  if (VdpShortcuts.RecoloredLines) {
    // A kept drawing whose layers are those of now (only the palette
    // differs) goes through the colour step again and becomes the drawing
    // of the current line state.
    for (const uint32_t j : {last, last ^ 1}) {
      KeptLine& m = kept[j];
      if (rawDrawing[j][L] != m.drawing || m.stateSerial == stateWatch.serial ||
          !Reusable<true>(m, bulk[j], hscroll, count, line, holds))
        continue;
      rest.slot = static_cast<uint8_t>(j ^ 1);
      KeptPixels& px = keptPixels[j][L];
      KeptWords& kw = keptWords[j][L];
      if (VdpShortcuts.RecoloredParts && px.colorEpoch == ColorTablesEpoch) {
        // (Its words and frame pixels made again where their colours
        // changed, then taken as a reuse takes them.)
        const uint32_t n = 2 * (160 - std::min<uint32_t>(Vdp.H_Trim, 32));
        RecolorParts(L, depth32, keptRaw[j][L].words, kw.words,
                     depth32 ? static_cast<void*>(px.frame32) : static_cast<void*>(px.frame16), bulk[j].state.pal,
                     n);
        CopyKept<sizeof kw.words>(line, kw.words);
        if (depth32)
          CopyKept<sizeof px.frame32>(FrameBuffer32 + LineOffsetTable[L] + 8, px.frame32);
        else
          CopyKept<sizeof px.frame16>(FrameBuffer16 + LineOffsetTable[L] + 8, px.frame16);
        composedAtLine[L] = true;
      } else {
        CopyKept<sizeof(KeptWords::words)>(line, keptRaw[j][L].words);
        LineOutput(L, depth32, line, kFrameEndKeeps);
        if (depth32)
          CopyKept<sizeof px.frame32>(px.frame32, FrameBuffer32 + LineOffsetTable[L] + 8);
        else
          CopyKept<sizeof px.frame16>(px.frame16, FrameBuffer16 + LineOffsetTable[L] + 8);
        px.colorEpoch = ColorTablesEpoch;
        CopyKept<sizeof(KeptWords::words)>(kw.words, line);
      }
      px.serial = ++pixelSerials;
      NoteFrameRow(L, px);
      if (m.collided) Vdp.Status |= kVdpStatusCollision;
      KeepState(m.stateSerial, m.stateHash, bulk[j].state, false);
      m.drawing = ++drawings;
      rawDrawing[j][L] = m.drawing;
      rowDrawing[L] = m.drawing;
      ++VdpLineCacheCounts.Recolored;
      NoteSteady(L, m, j, hscroll);
      return true;
    }
  }
  ++VdpLineCacheCounts.Drawn;
  const uint32_t slot = rest.slot & 1;
  rest.slot ^= 1;
  KeptLine& m = kept[slot];
  KeptBulk& b = bulk[slot];
  KeptPixels& px = keptPixels[slot][L];
  KeptWords& w = keptWords[slot][L];
  KeepEdges(b.moreEdges, line);
  const PlanesDraw through{L, true, depth32, hscroll, PlanesAwake(L)};
  // (DrawLineToFrame's steps for a line of the display on, the row as the
  // layers leave it kept between.)
  DrawCachedLayers(line, &through);
  if (VdpShortcuts.RecoloredLines) CopyKept<sizeof(KeptWords::words)>(keptRaw[slot][L].words, line);
  KeptSource from;
  if (BesideKept(L, slot ^ 1, depth32, from))
    LineOutputBeside(L, depth32, line, kFrameEndKeeps, from);
  else
    LineOutput(L, depth32, line, kFrameEndKeeps);
  rawDrawing[slot][L] = 0;
  if (depth32)
    CopyKept<sizeof px.frame32>(px.frame32, FrameBuffer32 + LineOffsetTable[L] + 8);
  else
    CopyKept<sizeof px.frame16>(px.frame16, FrameBuffer16 + LineOffsetTable[L] + 8);
  px.colorEpoch = ColorTablesEpoch;
  px.serial = ++pixelSerials;
  NoteFrameRow(L, px);
  CopyKept<sizeof w.words>(w.words, line);
  KeepState(m.stateSerial, m.stateHash, b.state, m.drawing != 0);
  std::memcpy(b.index, VdpLineSprites.Index, sizeof(uint32_t) * count);
  m.spriteSerial = spriteListSerial;
  m.spriteClock = spriteRecordClock;
  m.spriteCount = static_cast<uint8_t>(count);
  m.hscroll = hscroll;
  m.blocks = lineReads.blocks;
  m.stamp = WatchBlocks(m.blocks);
  m.collided = lineReads.collided;
  m.keepsEdges = SameEdges(b.moreEdges, line);
  m.drawing = ++drawings;
  rowDrawing[L] = m.drawing;
  if (VdpShortcuts.RecoloredLines) rawDrawing[slot][L] = m.drawing;
  NoteSteady(L, m, slot, hscroll);
  return false;
}

// Line L through the cache while it does not rest; a kept line stays valid
// through a rest (everything it depends on is checked when it is next
// looked up).
void CachedOrRestingLine(uint32_t L, bool depth32, uint16_t* line) {
  LineRest& e = lineRests[L];
  if (!e.rest.Wake()) {
    ++VdpLineCacheCounts.Rested;
    rowDrawing[L] = 0;
    frameRows[L].pixels = 0;
    const PlanesDraw through{L, false, depth32, 0, true};
    KeptSource from;
    const bool beside = BesideKept(L, (e.slot & 1) ^ 1, depth32, from);
    DrawCachedLayers(line, PlanesAwake(L) ? &through : nullptr);
    if (beside)
      LineOutputBeside(L, depth32, line, kFrameEndKeeps, from);
    else
      LineOutput(L, depth32, line, kFrameEndKeeps);
    return;
  }
  if (RenderCachedLine(L, depth32, line))
    e.rest.Reused();
  else
    e.rest.Missed();
}
}  // namespace

VdpLineCacheCountsRecord VdpLineCacheCounts;

void VdpVramWrittenOutside(uint32_t hostOffset, uint32_t length) {
  for (uint32_t i = 0; i < length && i < kVramSize; ++i) VdpWatchVramByte(hostOffset + i);
  VdpStateWrittenOutside();
}

void VdpLineCacheFrameEnd(uint32_t clearedFrom, uint32_t lines, bool depth32) {
  ++frameEra;
  frameEndClearedFrom = clearedFrom;
  frameEndEra = frameEra;
  frameEndLines = lines;
  frameEndDepth32 = depth32;
  if (rowsLeftBlack) {
    rowsLeftBlack = false;
    for (uint32_t l = 0; l < static_cast<uint32_t>(kLineBufferLines); ++l) rowsLeftBlack |= LeftBlackNow(l);
  }
}

bool VdpLineCacheRowsLeftBlack() { return rowsLeftBlack; }

bool VdpFrameEndRowBlack(uint32_t l, uint32_t from, bool depth32) {
  if (l >= static_cast<uint32_t>(kLineBufferLines)) return false;
  if (!LeftBlackNow(l)) return false;
  const FrameRow& r = frameRows[l];
  const bool left32 = leftBlack[l].depth32;
  leftBlack[l] = {};
  SeeOutsideWrites();
  if (r.era != frameEra) return false;  // written since: cleared as usual
  if (from < 328 && depth32 == left32) return true;
  // A frame end that keeps more of the row (or clears the other depth): the
  // columns left black take the kept pixels first.
  for (const auto& slots : keptPixels)
    if (slots[l].serial == r.pixels) {
      CopyFrameColumns<264>(l, left32, slots[l]);
      break;
    }
  return false;
}

void VdpLineRowWritten(uint32_t l) {
  if (l >= static_cast<uint32_t>(kLineBufferLines)) return;
  rowDrawing[l] = 0;
  // (The frame end composes the row into the frame.)
  frameRows[l].pixels = 0;
}

void VdpLineCacheForget() {
  cacheLive = false;
  // (Until the cache is used again every rebuild of the sprite list counts.)
  spriteListCompared = false;
}

namespace {
// CachedFrameLine past its steady lines.
__attribute__((noinline)) void LookUpFrameLine(uint32_t L, bool depth32);

// The cache's first use after it was forgotten: nothing kept, VRAM written
// from outside the VDP since shows now.
void StartAfresh() {
  for (auto& pair : keptLines) pair[0].drawing = pair[1].drawing = 0;
  for (KeptPlanes& k : keptPlanes) {
    k.valid = false;
    k.rest = {};
  }
  for (uint64_t& d : rowDrawing) d = 0;
  for (FrameRow& r : frameRows) r.pixels = 0;
  for (SteadyLine& l : steadyLines) l.drawing = 0;
  for (auto& r : rawDrawing) std::fill(std::begin(r), std::end(r), 0);
  stateWatch.serial = 0;
  stateWatch.counted = false;
  for (LineChoice& c : lineChoices) c.serial = 0;
  ForgetPartsRests();
  ++spriteListSerial;
  spriteListCompared = true;
  for (LineRest& e : lineRests) e = {};
  cacheLive = true;
  SyncVramWatch(~0ull);
  watchedBlocks = 0;
  keptBlocksMoved = true;
}
}  // namespace

void vdp_parts::CachedFrameLine(uint32_t L, bool depth32) {
  // A picture line after the frame's first that takes its steady drawing
  // (as CachedOrRestingLine would), before anything else.
  if (cacheLive && L > lastCachedLine && Vdp.DisplayEnabled() && lineRests[L].rest.Awake() &&
      TakeSteadyLine(L, depth32)) {
    lastCachedLine = L;
    lineRests[L].rest.Reused();
    return;
  }
  LookUpFrameLine(L, depth32);
}

namespace {
void LookUpFrameLine(uint32_t L, bool depth32) {
  uint16_t* line = VdpLineBuffer + LineOffsetTable[L];
  if (!cacheLive) {
    StartAfresh();
  } else if (L == 0 || L <= lastCachedLine) {
    // A new pass over the picture.
    WatchKeptBlocks();
    stateWatch.counted = false;
    ++frameEra;
  }
  lastCachedLine = L;
  if (Vdp.DisplayEnabled()) {
    CachedOrRestingLine(L, depth32, line);
    return;
  }
  rowDrawing[L] = 0;
  DrawToFrame(L, depth32, line);
}
}  // namespace
