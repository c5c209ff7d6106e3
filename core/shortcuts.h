// Every speed shortcut of the machine, one row each: its name, its switch,
// what it keeps, what forgets what it keeps, the shortcut it works inside of
// and its counter. Each shortcut is exact (a run with it off gives the same
// frames, sound, memory and states as one with it on); the tests and
// benchmarks take their settings ("all off", "each off", "all on", "this
// one alone") from these rows, so a shortcut added as a row is tested and
// measured with the others. The switches stay in their chips' records
// (M68kShortcuts, Z80Shortcuts, Sh2Shortcuts, VdpShortcuts,
// Ym2612Shortcuts); a row points at its field.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The part of the machine a shortcut belongs to.
enum class ShortcutChip { kM68k, kZ80, kSh2, kVdp, kFm };

struct ShortcutRow {
  const char* name;       // the record and field, as "VdpShortcuts.LineCache"
  ShortcutChip chip;
  bool* on;               // the switch
  const char* keeps;      // what it keeps between uses (nothing: "nothing")
  const char* forgets;    // what drops or checks again what it keeps
  const char* test;       // the test of its behaviour, off against on
  const char* needs;      // the row it acts inside of (null: none)
  // How often it took its step since the counter was last cleared (null:
  // it counts nothing).
  uint64_t (*count)();
};

// The rows, in the order of their records.
std::span<const ShortcutRow> ShortcutRows();
// The row of that name, or null.
const ShortcutRow* FindShortcut(std::string_view name);
// The index of a row in ShortcutRows().
size_t ShortcutIndex(const ShortcutRow& row);

// A setting of every switch.
class ShortcutSwitches {
 public:
  static ShortcutSwitches AllOff();
  static ShortcutSwitches AllOn();
  // As the switches stand.
  static ShortcutSwitches Current();
  // All off but the row and the rows it needs, in turn.
  static ShortcutSwitches Only(const ShortcutRow& row);
  // All on but the row and the rows that need it, in turn.
  static ShortcutSwitches AllBut(const ShortcutRow& row);

  bool operator[](const ShortcutRow& row) const { return (bits_ >> ShortcutIndex(row) & 1) != 0; }
  // The row switched, alone (no row it needs or that needs it follows).
  ShortcutSwitches& Set(const ShortcutRow& row, bool on);
  // Every row of the chip switched.
  ShortcutSwitches& SetChip(ShortcutChip chip, bool on);
  // Puts the setting into the switches.
  void Apply() const;
  bool operator==(const ShortcutSwitches&) const = default;

 private:
  uint64_t bits_ = 0;
};

// Keeps the switches as they stand and puts them back when it goes.
class ShortcutSwitchesKept {
 public:
  ShortcutSwitchesKept() : kept_(ShortcutSwitches::Current()) {}
  ~ShortcutSwitchesKept() { kept_.Apply(); }
  ShortcutSwitchesKept(const ShortcutSwitchesKept&) = delete;
  ShortcutSwitchesKept& operator=(const ShortcutSwitchesKept&) = delete;

 private:
  ShortcutSwitches kept_;
};

// The setting the environment variable KIVO_SHORTCUTS_OFF asks for (for the
// benchmarks: "all", or names of rows separated by commas, each switched off
// with the rows that need it); all on when it is unset. False with the
// unknown name in *unknown when one is not a row.
bool ShortcutSwitchesFromEnvironment(ShortcutSwitches& out, std::string* unknown);
