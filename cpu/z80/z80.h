// The Z80 sound CPU: the interface that the rest of the machine sees.
//
// One record, `Z80Context`, holds the registers, the interrupt and run state,
// the cycle accounting and the five 256-entry page tables through which every
// memory access outside the fast RAM window goes. The first part of the record
// is the register block whose 92-byte little-endian image save states store
// (`Z80SaveRegisterBlock` / `Z80LoadRegisterBlock` write and read it field by
// field; the image never holds a host pointer).
#pragma once
#include <cstddef>
#include <cstdint>

// Page handlers: a read gets the 16-bit Z80 address and returns 8 bits (byte)
// or a little-endian 16-bit word; a write gets the address and the data.
using Z80ReadHandler = uint32_t (*)(uint32_t address);
using Z80WriteHandler = void (*)(uint32_t address, uint32_t data);

// Size of the register block image in a save state.
constexpr size_t kZ80RegisterBlockSize = 92;

// Status bits.
constexpr uint32_t kZ80Running = 1;  // set only inside Z80Exec
constexpr uint32_t kZ80Halted = 2;   // set by HALT, cleared by interrupt acceptance

// Pending request codes in ILine.
constexpr uint8_t kZ80LineNmi = 0x80;
constexpr uint8_t kZ80LineIrq = 0x04;

struct Z80Context {
  // ---- Register block (image offsets in brackets) ----
  uint8_t A;         // [0]
  uint8_t F;         // [1] S Z . H . P/V N C; bits 5 and 3 carry no meaning
  uint8_t FlagsXY;   // [3] bits 5 and 3 are F's bits 5 and 3
  uint16_t BC;       // [4]
  uint16_t DE;       // [8]
  uint16_t HL;       // [12]
  uint16_t IX;       // [16]
  uint16_t IY;       // [20]
  // [24] The program counter. It is kept as a 16-bit number; every fetch goes
  // through the fetch page of the address it reads, so crossing into a page
  // with another mapping (the RAM mirror, the fallback memory, the wrap at
  // 0xFFFF) needs no re-basing. The image stores this value in the slot that
  // loading ignores.
  uint32_t Pc;
  uint16_t SP;       // [28]
  uint8_t A2;        // [32] A'
  uint8_t F2;        // [33] F'
  uint8_t FlagsXY2;  // [35]
  uint16_t BC2;      // [36]
  uint16_t DE2;      // [40]
  uint16_t HL2;      // [44]
  uint8_t IFF1;      // [48] 4 when set, 0 when clear
  uint8_t IFF2;      // [49] 4 when set, 0 when clear (the one acceptance tests)
  uint8_t R;         // [52] as last loaded by LD R,A
  uint8_t I;         // [56]
  uint8_t IM;        // [57] 0, 1 or 2
  uint8_t IVect;     // [58] vector byte of the request
  uint8_t ILine;     // [59] 0x80 NMI, 0x04 maskable, 0 none
  uint32_t Status;   // [60] kZ80Running, kZ80Halted
  uint32_t Odometer;     // [76] cycles since the frame loop last cleared or set it
  int32_t SliceCycles;   // [80] the running slice's budget less one
  int32_t SavedCycles;   // [84] the running cycle count (valid while a slice runs)
  int32_t ParkedCycles;  // [88] cycles set aside until the next slice-end check

  // ---- Page tables, indexed by the high byte of the address ----
  Z80ReadHandler ReadBytePages[256];
  Z80WriteHandler WriteBytePages[256];
  // Host address of the first byte of each 256-byte page for instruction fetch.
  uint8_t* FetchPages[256];
  Z80ReadHandler ReadWordPages[256];
  Z80WriteHandler WriteWordPages[256];
  Z80ReadHandler InHandler;   // never called: port input reads 0
  Z80WriteHandler OutHandler; // never called: port output is dropped
  uint32_t Reserved[2];       // saved with the state; the core never reads them

  // ---- Not saved ----
  // Fast RAM window: addresses 0..FastRamLimit read and write
  // FastRam[address & FastRamMask] without the page tables. The console
  // uses Z80Ram, 0x1FFF, 0x3FFF; tests use a flat 64 KB buffer with 0xFFFF.
  uint8_t* FastRam;
  uint32_t FastRamMask;
  uint32_t FastRamLimit;
  uint32_t Flow;          // handler-to-loop signal inside a slice
  uint32_t InExec;        // set while Z80Exec runs (nested calls do nothing)
  uint32_t PendingReset;  // a reset requested from inside Z80Exec (1 reset, 2 clear)
};

// Shortcuts that change no result, each of which can be switched off (to
// prove that); none is taken while the hook point is active.
// SkipWaitLoops: a short loop taken back to its start is run once more with
// every access watched; when that pass wrote nothing, read only RAM or
// locations PollableRead (set by the machine) names as fixed for the rest of
// the slice, and brought every register back, every further pass is the
// same, and the passes that fit in the slice are taken in one step. The
// watched pass runs DI or EI and the instruction after it as one step, as
// the slice does (no slice ends between them); it leaves HALT, a DI or EI
// before an instruction that signals, a block repeat that may leave the RAM
// window, and what follows them to the interpreter, and never takes a pass
// that reads R (LD A,R counts the cycles) as repeating. A loop
// of DEC r and JR NZ back to it, or a DJNZ to itself, counts down in one
// step as far as the slice reaches.
// SkipNopRuns: a run of NOPs (zero bytes, as in an empty RAM) is crossed in
// one step as far as the slice reaches.
// ResumeWaitLoops: a loop pass that one watched pass proved to repeat itself
// (it brought the registers back and wrote only RAM, with the values that the
// RAM it read and wrote holds afterwards) is kept with the registers before
// each of its instructions; a later slice that starts on one of them with the
// same registers, the same code and the same values in the RAM and the
// PollableRead locations that the pass touches runs to its end in one step.
// Slices shorter than a pass still lose the loop this way.
// TrustUntouchedPasses: a slice that ended inside a kept pass leaves a mark;
// when the next slice starts with nothing run in between (the odometer where
// that slice left it), no change from outside since (Z80OutsideChanges as
// it stood) and the registers of that instruction, the RAM bytes and the code
// of the pass (when it lies in the RAM window) are known to be those it left
// and are not compared again; the registers and the PollableRead locations
// still are.
struct Z80ShortcutsRecord {
  bool SkipWaitLoops = true;
  bool SkipNopRuns = true;
  bool ResumeWaitLoops = true;
  bool TrustUntouchedPasses = true;
  // Reads named here must also leave everything as it was (they are read
  // again to check a kept pass).
  bool (*PollableRead)(uint32_t address, uint32_t size) = nullptr;
  // The machine's PollableRead names the 68000's work RAM and cartridge
  // read through the bank window too (loops polling a flag the 68000 sets).
  bool PollBankWindow = true;
};
extern Z80ShortcutsRecord Z80Shortcuts;
// How often the loop shortcuts took their step since the program started
// (the tests' coverage figures; nothing reads them to decide), counted where
// a step is rare beside its own work: whole passes crossed after a probe
// (SkipWaitLoops), kept passes run to a slice's end from the branch that
// probed them or found them holding, from a slice start checked against
// them (ResumeWaitLoops) and from the mark the last slice left
// (TrustUntouchedPasses), and NOP runs crossed out of line (SkipNopRuns).
struct Z80ShortcutStepCounts {
  uint64_t passesCrossed = 0;
  uint64_t keptFromBranch = 0;
  uint64_t keptFromSliceStart = 0;
  uint64_t keptFromMark = 0;
  uint64_t nopRuns = 0;
};
extern Z80ShortcutStepCounts Z80ShortcutSteps;
// Drops the loop sites and kept passes of the shortcuts (at a system start
// or reset: a kept pass is checked against its code, registers and memory
// before it is used, and dropping them changes no result).
void Z80ForgetShortcutRecords();
// Moved by every change to a Z80 or to the memory behind its RAM window and
// fetch pages that its own run does not make: the other CPU's writes through
// the bus window, state loads, resets, the tools' and debuggers' raw writes,
// register and odometer changes from outside a slice, interrupts taken (and
// the shortcuts' own kept loop passes made or dropped).
extern uint32_t Z80OutsideChanges;
inline void Z80MemoryWrittenOutside() { ++Z80OutsideChanges; }

// The one Z80 of the console.
extern Z80Context MainZ80;
// 64 KB behind the default handlers and the default fetch pages.
extern uint8_t Z80FallbackMemory[0x10000];

void Z80Init(Z80Context* z);
void Z80Reset(Z80Context* z);
void Z80SetFetch(Z80Context* z, uint32_t firstPage, uint32_t lastPage, uint8_t* hostBuffer);
void Z80SetReadByte(Z80Context* z, uint32_t firstPage, uint32_t lastPage, Z80ReadHandler h);
void Z80SetReadWord(Z80Context* z, uint32_t firstPage, uint32_t lastPage, Z80ReadHandler h);
void Z80SetWriteByte(Z80Context* z, uint32_t firstPage, uint32_t lastPage, Z80WriteHandler h);
void Z80SetWriteWord(Z80Context* z, uint32_t firstPage, uint32_t lastPage, Z80WriteHandler h);
void Z80SetIn(Z80Context* z, Z80ReadHandler h);
void Z80SetOut(Z80Context* z, Z80WriteHandler h);
// Fast RAM window (see the record). mask + 1 must be a power of two and the
// buffer at least mask + 1 bytes long; limit is the last address it serves.
void Z80SetFastRam(Z80Context* z, uint8_t* buffer, uint32_t mask, uint32_t limit);
void Z80ClearOdometer(Z80Context* z);
uint32_t Z80ReadOdometer(const Z80Context* z);
void Z80SetOdometer(Z80Context* z, uint32_t value);
void Z80AddCycles(Z80Context* z, int32_t cycles);
// Runs the Z80 up to the absolute cycle target. -1 when the target is not
// ahead of the odometer; 0 otherwise.
int32_t Z80Exec(Z80Context* z, uint32_t target);
void Z80Nmi(Z80Context* z);
void Z80Irq(Z80Context* z, uint32_t vector);
// Get operations answer -1 and set operations do nothing while a slice runs.
int32_t Z80GetPc(const Z80Context* z);
void Z80SetPc(Z80Context* z, uint32_t pc);
int32_t Z80GetAf(const Z80Context* z);
void Z80SetAf(Z80Context* z, uint32_t value);
int32_t Z80GetAf2(const Z80Context* z);
void Z80SetAf2(Z80Context* z, uint32_t value);
// Zeroes the register block and the two reserved words (emulation-state reset).
void Z80ClearState(Z80Context* z);

// The 92-byte register block image of a save state.
void Z80SaveRegisterBlock(const Z80Context* z, uint8_t out[kZ80RegisterBlockSize]);
// Loads an image over the register block, keeping the PC (placed before with
// Z80SetPc); every field is masked to its range. Ignored while a slice runs.
void Z80LoadRegisterBlock(Z80Context* z, const uint8_t in[kZ80RegisterBlockSize]);

// Default handlers on Z80FallbackMemory.
uint32_t Z80DefaultReadByte(uint32_t address);
uint32_t Z80DefaultReadWord(uint32_t address);
void Z80DefaultWriteByte(uint32_t address, uint32_t data);
void Z80DefaultWriteWord(uint32_t address, uint32_t data);
