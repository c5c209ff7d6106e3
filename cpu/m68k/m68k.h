// The 68000 interpreter: the interface that the rest of the machine sees.
// One interpreter serves the main CPU (M68k* operations) and, later, the CD
// sub CPU (Sub68k* operations) as a second instance with its own options.
#pragma once
#include <cstddef>
#include <cstdint>

// One fetch region: instructions at addresses First..Last (inclusive, low 24
// bits of the PC) are read from host position HostOffset + address. A list
// ends with an entry whose First is 0xFFFFFFFF.
struct FetchRegion {
  uint32_t First;
  uint32_t Last;
  uintptr_t HostOffset;
};

// Data-region list entry used by the map builders (carried, not consulted).
struct M68kDataRegion {
  uint32_t First;
  uint32_t Last;
  void* Handler;
  void* Data;
};

struct M68kMapSet {
  const FetchRegion* FetchList;
  const M68kDataRegion* ReadByteList;
  const M68kDataRegion* ReadWordList;
  const M68kDataRegion* WriteByteList;
  const M68kDataRegion* WriteWordList;
};

// The state of one 68000 instance. Field order is an interface; pointer fields
// are host-wide. Save states never store this record as a block.
struct M68kContext {
  M68kMapSet CurrentMaps;
  M68kMapSet SupervisorMaps;
  M68kMapSet UserMaps;
  void (*ResetCallback)();
  uint32_t D[8];
  uint32_t A[8];
  uint32_t OtherSp;
  uint32_t Pc;
  uint32_t Odometer;
  uint8_t Interrupts[8];
  uint16_t Sr;
  uint32_t CyclesAsked;
  int32_t Leftover;
  uint32_t FetchLow;
  uint32_t FetchHigh;
  uint8_t XFlag;
  uint8_t RunState;
  uint8_t TraceFlag;
  int32_t SavedCount;
  uintptr_t SavedBase;
  uintptr_t SavedPointer;
  uint32_t LastAccessAddress;
  uint32_t Reserved[2];
};

// Run status codes.
constexpr uint32_t M68K_RUN_SLICE_OUT = 0x80000000u;
constexpr uint32_t M68K_RUN_FETCH_FAULT = 0x80000001u;
constexpr uint32_t M68K_RUN_TARGET_NOT_AHEAD = 0x80000003u;
constexpr uint32_t M68K_RUN_STOPPED = 0x80000004u;
constexpr uint32_t M68K_RUN_HALTED = 0xFFFFFFFFu;

// Main instance.
// Shortcuts of the main instance that change no result, each of which can
// be switched off (to prove that). SkipWaitLoops: a short loop that only
// polls one location (a TST, MOVE, CMPI or BTST and a branch back) and comes
// back to the same registers and flags runs to its slice's end in one step,
// with the cycles, registers and flags running it would give. Work RAM
// polls qualify by themselves (nothing but the 68000 changes it during a
// run); any other location only where PollableRead (set by the machine)
// says a read of it neither depends on time nor changes anything but the
// Watch bytes, which the loop must bring back as well. SkipDelayLoops: a
// DBcc that branches to itself, or back over NOPs alone, counts off the
// passes that fit in its slice in one step.
// A loop proven to repeat is taken again in one step when it is back in a
// state of its proof in a later slice and what its read depends on besides
// the Watch bytes is as it was: the work RAM read, or PollKey's value of the
// location; so is a pass seen to lead from a state outside the proof into it
// (the first of a slice, say, after the line's start changed the Watch
// bytes): its cycles, the registers and flags it leaves and the Watch bytes
// its read leaves are set in one step; and so are the instructions of a pass
// inside which the slice ends.
// SkipPollingLoops: a longer loop (a branch back over up to 128 bytes) of any
// instructions is watched pass by pass; a pass that writes nothing, reads
// only work RAM or PollableRead locations and comes back to the whole state
// (registers, flags, X, the other stack pointer, the Watch bytes) of the pass
// before it repeats, and the passes that fit in the slice are taken in one
// step; again in a later slice while the state and every location read are
// as they were. The instructions of a proven pass inside which the slice
// ends are taken in one step too.
// RepeatSlices: a slice that starts where a wait went on in the slice before
// is run once with every access watched; when it wrote nothing, read only
// work RAM or PollableRead locations, took no exception and ran no RESET or
// STOP, how it ended is kept with what it started from (registers, SR, the
// pending interrupts, the last access, the Watch bytes, its cycles, its code
// and the keys of the locations it read); a later slice that starts from
// the same ends the same in one step.
// SkipCounterPolls: a short loop that reads a counter moving with the cycle
// count alone (CounterAt names it: the VDP's H and V counters), compares it
// and branches back, is crossed to the pass whose read ends it (or in which
// the slice ends); the passes before it change nothing but the cycles.
// CounterAt gives what a read of size bytes at address would return at the
// odometer value odometer, or kNotACounter for any other location; with
// steady not null also the cycles from odometer on (at least 1) through
// which that value stays.
constexpr uint32_t kNotACounter = 0xFFFFFFFFu;
struct M68kShortcutsRecord {
  bool SkipWaitLoops = true;
  bool SkipDelayLoops = true;
  bool SkipPollingLoops = true;
  bool RepeatSlices = true;
  bool SkipCounterPolls = true;
  uint32_t (*CounterAt)(uint32_t address, uint32_t size, uint32_t odometer, uint32_t* steady) = nullptr;
  bool (*PollableRead)(uint32_t address, uint32_t size) = nullptr;
  uint32_t (*PollKey)(uint32_t address, uint32_t size) = nullptr;
  // PollableRead and PollKey in one call: false when the read may not be
  // repeated, else true with its key in *key (null: the two are asked).
  bool (*PollableKey)(uint32_t address, uint32_t size, uint32_t* key) = nullptr;
  void* Watch = nullptr;
  uint32_t WatchSize = 0;
};
extern M68kShortcutsRecord M68kShortcuts;

uint32_t M68kInit();
uint32_t M68kRun(uint32_t target);
uint32_t M68kReset();
// Drops every loop, pass and slice record of the shortcuts (at a system start
// or reset: each record is checked against the code, registers and reads it
// was made from before it is used, and dropping them changes no result).
void M68kForgetShortcutRecords();
// What the shortcuts took since the program started: passes of loops taken
// in one step, passes of counter polls counted off, slices repeated.
uint64_t M68kLoopPassesSkipped();
uint64_t M68kCounterPassesSkipped();
uint64_t M68kSlicesRepeated();
uint32_t M68kSetIrq(uint32_t level, int32_t vector);
void M68kFlushIrq();
uint32_t M68kStateSize();
uint32_t M68kGetState(M68kContext* destination);
uint32_t M68kSetState(const M68kContext* source);
uint32_t M68kFetchWord(uint32_t address);
uint32_t M68kReadOdometer();
uint32_t M68kTakeOdometer();
uint32_t M68kOdometerControl(uint32_t take);
uint32_t M68kEndSlice();
void M68kBurnCycles(int32_t cycles);
void M68kAddCycles(int32_t cycles);
uint32_t M68kReadPc();

// The main instance's pending-interrupt byte (Interrupts[0]), which the VDP
// reads and clears directly: bits 0-2 level, bit 4 stopped.
uint8_t& M68kMainInterruptByte();
