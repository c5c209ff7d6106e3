/*
 * Describes the speed shortcuts in one constant table and treats any combination of them as a
 * 64-bit set, where a row's position in the table is its bit number. The table holds no switch
 * state: each row points at the live bool in its chip's record, which Current reads and Apply
 * writes. Building or changing a ShortcutSwitches therefore has no effect on the machine until
 * Apply runs. Rows name the row they work inside of, and Only, AllBut and the environment parser
 * follow those names, while Set and SetChip do not.
 */
#include "core/shortcuts.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "cpu/m68k/m68k.h"
#include "cpu/sh2/sh2.h"
#include "cpu/z80/z80.h"
#include "sound/sound.h"
#include "video/vdp/vdp.h"

namespace {

// What the loop records of a CPU are forgotten by: checked against their
// code, registers and reads at every use, dropped at a start and a reset.
constexpr const char* kM68kRecordsForgotten =
    "checked against its code words, registers and the keys of its reads at each use; dropped by "
    "M68kForgetShortcutRecords (a start or reset)";
constexpr const char* kZ80RecordsForgotten =
    "checked against its code, registers and memory at each use; dropped by Z80ForgetShortcutRecords "
    "(a start or reset)";
// Shared by the rows that keep some form of a drawn line. These texts only travel to callers in
// the forgets field; nothing here acts on them.
constexpr const char* kVdpLinesForgotten =
    "compared with the line state it was drawn from; VdpVramWrittenOutside, VdpStateWrittenOutside and "
    "VdpLineCacheForget (a state load of the VDP)";

// One row per switch; the order of the records and of their fields.
const ShortcutRow kRows[] = {
    {"M68kShortcuts.SkipWaitLoops", ShortcutChip::kM68k, &M68kShortcuts.SkipWaitLoops,
     "a site per short polling branch: its code words, the passes of its proof, the passes that lead "
     "into it, the instructions of a proven pass",
     kM68kRecordsForgotten, "tests/m68k/polling_loops_test.cpp", nullptr, M68kLoopPassesSkipped},
    {"M68kShortcuts.SkipDelayLoops", ShortcutChip::kM68k, &M68kShortcuts.SkipDelayLoops, "nothing",
     "nothing kept", "tests/m68k/polling_loops_test.cpp", nullptr, nullptr},
    {"M68kShortcuts.SkipPollingLoops", ShortcutChip::kM68k, &M68kShortcuts.SkipPollingLoops,
     "a site per longer loop: its proof (the whole state, the keys of its reads), its rest after "
     "declined probes, the instructions of a proven pass",
     kM68kRecordsForgotten, "tests/m68k/polling_loops_test.cpp", nullptr, M68kLoopPassesSkipped},
    {"M68kShortcuts.RepeatSlices", ShortcutChip::kM68k, &M68kShortcuts.RepeatSlices,
     "the ends of waiting slices with what they started from", kM68kRecordsForgotten, "tests/m68k/polling_loops_test.cpp",
     "M68kShortcuts.SkipWaitLoops", M68kSlicesRepeated},
    {"M68kShortcuts.SkipCounterPolls", ShortcutChip::kM68k, &M68kShortcuts.SkipCounterPolls,
     "a site per counter poll: the cycles of its pass", kM68kRecordsForgotten, "tests/m68k/counter_polls_test.cpp", nullptr,
     M68kCounterPassesSkipped},

    {"Z80Shortcuts.SkipWaitLoops", ShortcutChip::kZ80, &Z80Shortcuts.SkipWaitLoops,
     "the loop sites declined by the probe", kZ80RecordsForgotten, "tests/z80/shortcuts_test.cpp", nullptr, nullptr},
    {"Z80Shortcuts.SkipNopRuns", ShortcutChip::kZ80, &Z80Shortcuts.SkipNopRuns, "nothing", "nothing kept", "tests/z80/shortcuts_test.cpp",
     nullptr, nullptr},
    {"Z80Shortcuts.ResumeWaitLoops", ShortcutChip::kZ80, &Z80Shortcuts.ResumeWaitLoops,
     "proven loop passes with the registers before each instruction and the memory they touch",
     kZ80RecordsForgotten, "tests/z80/shortcuts_test.cpp", nullptr, nullptr},
    {"Z80Shortcuts.TrustUntouchedPasses", ShortcutChip::kZ80, &Z80Shortcuts.TrustUntouchedPasses,
     "the mark of a slice that ended inside a kept pass",
     "Z80MemoryWrittenOutside (Z80OutsideChanges) and any run of the Z80 in between", "tests/z80/shortcuts_test.cpp",
     "Z80Shortcuts.ResumeWaitLoops", nullptr},
    {"Z80Shortcuts.PollBankWindow", ShortcutChip::kZ80, &Z80Shortcuts.PollBankWindow,
     "nothing (the 68000's memory through the bank window counts as pollable)", "nothing kept", "tests/speed_slow/shortcuts_test.cpp",
     "Z80Shortcuts.SkipWaitLoops", nullptr},

    {"Sh2Shortcuts.SkipIdleLoops", ShortcutChip::kSh2, &Sh2Shortcuts.SkipIdleLoops, "nothing",
     "nothing kept", "tests/sh2/branch_test.cpp", nullptr, nullptr},
    {"Sh2Shortcuts.SkipPollLoops", ShortcutChip::kSh2, &Sh2Shortcuts.SkipPollLoops, "nothing",
     "nothing kept", "tests/sh2/branch_test.cpp", nullptr, nullptr},
    {"Sh2Shortcuts.CopyLoops", ShortcutChip::kSh2, &Sh2Shortcuts.CopyLoops,
     "the loop last met with its bulk form and its pass step by step (Sh2Context::CopyLoop, never saved)",
     "its code bytes compared again at each use (pure)", "tests/sh2/branch_test.cpp", nullptr, nullptr},
    {"Sh2Shortcuts.CopySpans", ShortcutChip::kSh2, &Sh2Shortcuts.CopySpans,
     "the span form of the loop's bulk form (in Sh2Context::CopyLoop)", "as CopyLoops", "tests/sh2/branch_test.cpp",
     "Sh2Shortcuts.CopyLoops", nullptr},

    {"VdpShortcuts.ComposeAtLine", ShortcutChip::kVdp, &VdpShortcuts.ComposeAtLine,
     "the line output's byte tables per palette", "made again when the line's palette changed", "tests/vdp/render_differential_test.cpp", nullptr,
     nullptr},
    {"VdpShortcuts.LineCache", ShortcutChip::kVdp, &VdpShortcuts.LineCache,
     "each line's drawing with the line state it was drawn from", kVdpLinesForgotten, "tests/vdp/line_cache_test.cpp",
     "VdpShortcuts.ComposeAtLine", nullptr},
    {"VdpShortcuts.KeptPlanes", ShortcutChip::kVdp, &VdpShortcuts.KeptPlanes,
     "each line's planes and window before the sprites", kVdpLinesForgotten, "tests/vdp/line_cache_test.cpp", "VdpShortcuts.LineCache",
     nullptr},
    {"VdpShortcuts.SharedDigitTables", ShortcutChip::kVdp, &VdpShortcuts.SharedDigitTables,
     "the byte tables made once from the colour tables", "ColorTablesEpoch (the colour tables made again)", "tests/vdp/render_differential_test.cpp",
     "VdpShortcuts.ComposeAtLine", nullptr},
    {"VdpShortcuts.CountedStateChanges", ShortcutChip::kVdp, &VdpShortcuts.CountedStateChanges,
     "the VDP's change count at the last comparison of the line state",
     "VdpStateWrittenOutside, the frame's first line", "tests/vdp/line_cache_test.cpp", "VdpShortcuts.LineCache", nullptr},
    {"VdpShortcuts.RecoloredLines", ShortcutChip::kVdp, &VdpShortcuts.RecoloredLines,
     "each line's layers before the colours", kVdpLinesForgotten, "tests/vdp/line_cache_test.cpp", "VdpShortcuts.LineCache", nullptr},
    {"VdpShortcuts.RecoloredParts", ShortcutChip::kVdp, &VdpShortcuts.RecoloredParts,
     "the colours each stretch of a kept line shows", kVdpLinesForgotten, "tests/vdp/line_cache_test.cpp", "VdpShortcuts.RecoloredLines",
     nullptr},
    {"VdpShortcuts.KeptParts", ShortcutChip::kVdp, &VdpShortcuts.KeptParts,
     "a line's other kept drawing, stretch by stretch", kVdpLinesForgotten, "tests/vdp/line_cache_test.cpp", "VdpShortcuts.RecoloredLines",
     nullptr},
    {"VdpShortcuts.KeptFrameRows", ShortcutChip::kVdp, &VdpShortcuts.KeptFrameRows,
     "which frame-buffer rows still hold their line's pixels",
     "VdpFrameBufferWrittenOutside (VdpFrameBufferOutsideWrites)", "tests/vdp/line_cache_test.cpp", "VdpShortcuts.LineCache", nullptr},
    {"VdpShortcuts.KeptBorders", ShortcutChip::kVdp, &VdpShortcuts.KeptBorders,
     "which frame-buffer rows a reuse left black from column 264",
     "VdpFrameBufferWrittenOutside, the frame end", "tests/vdp/line_cache_test.cpp", "VdpShortcuts.KeptFrameRows", nullptr},
    {"VdpShortcuts.VectorLayers", ShortcutChip::kVdp, &VdpShortcuts.VectorLayers, "nothing", "nothing kept",
     "tests/vdp/render_differential_test.cpp", nullptr, nullptr},

    {"Ym2612Shortcuts.RenderBlocks", ShortcutChip::kFm, &Ym2612Shortcuts.RenderBlocks, "nothing",
     "nothing kept", "tests/sound/ym2612_blocks_test.cpp", nullptr, nullptr},
    {"Ym2612Shortcuts.SkipSilentOperators", ShortcutChip::kFm, &Ym2612Shortcuts.SkipSilentOperators,
     "nothing", "nothing kept", "tests/sound/ym2612_blocks_test.cpp", "Ym2612Shortcuts.RenderBlocks", nullptr},
};
// Taken from the table, so a new row widens the loops and AllOn by itself. Inserting a row shifts
// the bit numbers after it, which is harmless while sets are built and used within one run.
constexpr size_t kRowCount = std::size(kRows);
// A 65th row would make Bit shift by 64, which is undefined for a 64-bit value.
static_assert(kRowCount <= 64, "ShortcutSwitches holds 64 switches");

// The one must be 64 bits wide: a plain int could not be shifted to the rows from 32 up. The index
// must stay below 64.
constexpr uint64_t Bit(size_t i) { return uint64_t{1} << i; }

// The row that row acts inside of, or null.
const ShortcutRow* Needed(const ShortcutRow& row) {
  // The link is a name, not a pointer, so it must match a row's name exactly. A misspelt one also
  // gives null, and the row would then count as needing nothing.
  return row.needs == nullptr ? nullptr : FindShortcut(row.needs);
}
// True when the row needs other, in turn.
bool Needs(const ShortcutRow& row, const ShortcutRow& other) {
  // The walk starts at the needed row, so a row never counts as needing itself and callers test
  // that case separately. It ends only at a null link, so the needs names must not form a ring.
  // VdpShortcuts.KeptBorders, for example, needs ComposeAtLine by way of KeptFrameRows and
  // LineCache.
  for (const ShortcutRow* r = Needed(row); r != nullptr; r = Needed(*r))
    if (r == &other) return true;
  return false;
}

}  // namespace

// The span views a static table, so it and references to its rows stay valid for the whole run.
// The rows are constant, but the bool behind on can still be written.
std::span<const ShortcutRow> ShortcutRows() { return kRows; }

// The match is on the whole name and its case, and the first hit wins, so names must be unique for
// every row to be reachable.
const ShortcutRow* FindShortcut(std::string_view name) {
  for (const ShortcutRow& r : kRows)
    if (name == r.name) return &r;
  return nullptr;
}

// The index is the distance between addresses, so the row must be an element of the table itself.
// A copied ShortcutRow has no meaningful index, and Set and operator[] inherit that rule.
size_t ShortcutIndex(const ShortcutRow& row) { return static_cast<size_t>(&row - kRows); }

ShortcutSwitches ShortcutSwitches::AllOff() { return {}; }

ShortcutSwitches ShortcutSwitches::AllOn() {
  ShortcutSwitches s;
  // Bit(n) - 1 sets the n lowest bits: 27 rows give bits 0 to 26. A full table of 64 is handled
  // apart because Bit(64) would be an undefined shift. Bits past the last row stay clear, so this
  // compares equal to Current when every switch is on.
  s.bits_ = kRowCount == 64 ? ~uint64_t{0} : Bit(kRowCount) - 1;
  return s;
}

ShortcutSwitches ShortcutSwitches::Current() {
  ShortcutSwitches s;
  for (size_t i = 0; i < kRowCount; ++i)
    if (*kRows[i].on) s.bits_ |= Bit(i);
  return s;
}

ShortcutSwitches ShortcutSwitches::Only(const ShortcutRow& row) {
  ShortcutSwitches s;
  // Switches on the row and then each link up its chain, since a row alone would lack what it acts
  // inside of. Only for VdpShortcuts.KeptFrameRows sets three bits: its own, LineCache and
  // ComposeAtLine.
  for (const ShortcutRow* r = &row; r != nullptr; r = Needed(*r)) s.Set(*r, true);
  return s;
}

ShortcutSwitches ShortcutSwitches::AllBut(const ShortcutRow& row) {
  ShortcutSwitches s = AllOn();
  // The opposite direction to Only: the rows that depend on this one go off with it, and those it
  // needs stay on. Leaving out VdpShortcuts.LineCache also drops KeptBorders, two links away, but
  // keeps ComposeAtLine.
  for (const ShortcutRow& r : kRows)
    if (&r == &row || Needs(r, row)) s.Set(r, false);
  return s;
}

// Changes one bit and returns the set itself so that calls can be chained. Keeping needed rows
// consistent is left to the caller.
ShortcutSwitches& ShortcutSwitches::Set(const ShortcutRow& row, bool on) {
  const uint64_t bit = Bit(ShortcutIndex(row));
  bits_ = on ? bits_ | bit : bits_ & ~bit;
  return *this;
}

ShortcutSwitches& ShortcutSwitches::SetChip(ShortcutChip chip, bool on) {
  // Each needs name in the table stays within its own chip, so switching a whole chip off strands
  // no row of another chip.
  for (const ShortcutRow& r : kRows)
    if (r.chip == chip) Set(r, on);
  return *this;
}

void ShortcutSwitches::Apply() const {
  // Writes every switch, the off ones too, so the result does not depend on how they stood before.
  // ShortcutSwitchesKept relies on this to restore them.
  for (size_t i = 0; i < kRowCount; ++i) *kRows[i].on = (bits_ & Bit(i)) != 0;
}

// Only fills out; the caller must call Apply. On false, out is still all on except for the names
// read before the unknown one, so it should not be taken as the requested setting.
bool ShortcutSwitchesFromEnvironment(ShortcutSwitches& out, std::string* unknown) {
  out = ShortcutSwitches::AllOn();
  const char* v = std::getenv("KIVO_SHORTCUTS_OFF");
  // A variable set to nothing counts as unset.
  if (v == nullptr || *v == 0) return true;
  const std::string_view list = v;
  // "all" works only as the entire value; inside a list it is looked up as a row name and fails.
  if (list == "all") {
    out = ShortcutSwitches::AllOff();
    return true;
  }
  size_t start = 0;
  while (start <= list.size()) {
    // Without a further comma find returns npos, the largest size_t, and min brings it down to the
    // end of the list.
    const size_t end = std::min(list.find(',', start), list.size());
    const std::string_view name = list.substr(start, end - start);
    // Empty names, as from a doubled or trailing comma, are skipped. Spaces are not trimmed, so a
    // name with one beside it is unknown.
    if (!name.empty()) {
      const ShortcutRow* row = FindShortcut(name);
      if (row == nullptr) {
        if (unknown != nullptr) *unknown = std::string(name);
        return false;
      }
      // The same rule as AllBut, but applied to the set built so far, so several names add up.
      for (const ShortcutRow& r : kRows)
        if (&r == row || Needs(r, *row)) out.Set(r, false);
    }
    // Steps past the comma. After the last name this is size + 1, which ends the loop; after a
    // trailing comma it equals size, where substr is still valid and gives an empty name.
    start = end + 1;
  }
  return true;
}
