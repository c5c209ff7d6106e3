// The SH2 processors of the 32X: the interface that the rest of the machine
// sees.
//
// One interpreter serves the master and the slave: each CPU is one
// `Sh2Context`, and both share the two opcode tables (ordinary instructions
// and instructions in a delay slot) and the SR table. Every data access goes
// through six per-CPU tables of memory handlers indexed by the top byte of the
// address (the bus seam: the 32X memory map fills them, tests fill them with a
// flat bus); instruction fetch reads host memory through a per-CPU list of
// fetch regions and never calls a handler.
//
// The program counter is held as an emulated address in the form the CPU sees
// it: the address of the next instruction plus 4. Instruction fetch is bounded
// by the current fetch region's memory; a fetch that would leave it looks the
// regions up again, and stops the CPU (OutsideFetch) when none holds the
// address, so guest code never makes the core read outside the memory it was
// given.
#pragma once
#include <cstddef>
#include <cstdint>

struct Sh2Context;

// Memory handlers. A read gets the address and the context and returns the
// byte, word or long zero-extended; a write gets the address, the data (in the
// low bits) and the context. Handlers do their own alignment masking and may
// charge wait cycles by lowering ctx->CycleCounter.
using Sh2ReadHandler = uint32_t (*)(uint32_t address, Sh2Context* ctx);
using Sh2WriteHandler = void (*)(uint32_t address, uint32_t data, Sh2Context* ctx);

// Asked by the poll-loop shortcut about a read of `size` bytes at `address`
// that the CPU is about to make: true promises that, until the running
// Sh2Exec returns, every read of those bytes gives the same value, charges
// the same wait cycles and changes nothing, as long as the CPU itself writes
// nothing. False is always safe (the shortcut then leaves the loop alone).
using Sh2StableReadQuery = bool (*)(uint32_t address, int size, Sh2Context* ctx);

// Asked by the copy-loop shortcut about a write of `size` bytes at `address`
// that the CPU is about to make: true promises that the slot's write handler
// only changes memory outside the current fetch region (ctx->FetchHost's
// block), charges no cycles and neither reads nor changes anything of the
// CPU (its count included), and that the
// answer is the same for every address of the slot (top byte) and size until
// the running Sh2Exec returns. False is always safe.
using Sh2PlainWriteQuery = bool (*)(uint32_t address, int size, Sh2Context* ctx);

// Asked by the copy-loop shortcut to make, in one call, the `bytes / size`
// stores of `size` bytes that a run of passes makes at `address`,
// `address + size`, ... ascending: the values are at `source` in SH2 byte
// order. Only asked for stores that PlainWrite allowed, that all fall in the
// slot of `address`, and whose source is the memory of a direct read, which
// the slot's write handlers never change. True: done exactly as those
// handlers would do it one store after the other. False (always safe):
// nothing done, the stores go through the handlers.
using Sh2CopyWriteQuery = bool (*)(uint32_t address, const uint8_t* source, uint32_t bytes, int size, Sh2Context* ctx);

constexpr int kSh2MaxLoopBody = 40;

// The copy loop the CPU last met (kept between runs): the address of its
// first instruction, its code (the body up to its closing BF/S, Len
// instructions with the DT last, then the BF/S and its slot), and its bulk
// form, worked out from that code alone: every use compares Code with the
// memory the CPU fetches from.
// The bulk form of a pass, when every access of it is a load from, or a
// store of a value it loaded to, a register plus a constant: the accesses
// in order, the registers that move by a constant each pass, the accesses
// grouped by base register.
struct Sh2LoopMove {
  uint8_t Store;  // 0 load, 1 store
  uint8_t Size;
  uint8_t Base;
  uint8_t Load;  // a store: the load whose value it writes
  uint8_t Group;  // its index in Groups
  int32_t Offset;
};
// What a register that does not move by a constant ends a pass as: a
// register that does plus a constant (at the top of the pass), the value of
// a load of the pass (sign-extended or not, as its handler leaves it), or a
// constant.
struct Sh2LoopReg {
  uint8_t Reg;
  uint8_t Kind;  // 0 Base + Value, 1 the value of load Value, 2 Value, 3 none of these
  uint8_t Base;
  uint8_t SignExtends;
  uint32_t Value;
};
// The accesses of a pass at one base register, loads or stores: the range
// of their offsets, the sizes stored (bit size), and the base's step each
// pass.
struct Sh2LoopGroup {
  uint8_t Base;
  uint8_t Store;
  uint8_t StoreSizes;
  int32_t MinOffset, MaxOffset;
  int32_t Step;
};
struct Sh2CopyLoopRecord {
  uint32_t Top;
  int32_t Len;  // 0: none
  uint8_t Code[2 * (kSh2MaxLoopBody + 2)];  // in SH2 byte order
  int32_t MoveCount;   // -1: no bulk form
  uint8_t DtReg;
  int32_t GroupCount;
  Sh2LoopMove Moves[kSh2MaxLoopBody];
  Sh2LoopGroup Groups[kSh2MaxLoopBody];
  int32_t StepCount;
  uint8_t StepRegs[16];  // the registers that move by a constant each pass
  int32_t Steps[16];     // ... and by how much
  int32_t SetCount;
  Sh2LoopReg Sets[16];   // the other registers a pass sets
  // The pass step by step (a step: an instruction of the body, or the BF/S
  // with its slot), for the parts of passes that slice ends cut: after k
  // steps, the accesses made (Moves[0] up to MovesBefore[k]), the cycles
  // without the waits of the loads, and what each register is, as a form of
  // the registers at the top of the pass (At[k][r], Reg unused; At[0] the
  // top itself, At[Len + 1] the end of the pass).
  uint8_t MovesBefore[kSh2MaxLoopBody + 2];
  int32_t CyclesBefore[kSh2MaxLoopBody + 2];
  Sh2LoopReg At[kSh2MaxLoopBody + 2][16];
  // ... and at each boundary, from At: whether every register has a form
  // there, the registers not at their top values, the registers their
  // forms add to and the loads whose values they hold.
  uint8_t AtComplete[kSh2MaxLoopBody + 2];
  uint16_t AtChanged[kSh2MaxLoopBody + 2];
  uint16_t AtBases[kSh2MaxLoopBody + 2];
  uint64_t AtLoads[kSh2MaxLoopBody + 2];
  // The loads before each boundary, when all loads of the pass are of one
  // size in one group (LoadsUniform; their waits are then the same).
  uint8_t LoadsUniform, UniformGroup, UniformSize;
  uint8_t LoadsBefore[kSh2MaxLoopBody + 2];
  // The span form of the bulk form, when the passes copy one run of memory
  // to another: every pass loads SpanBytes / SpanSize values of SpanSize
  // bytes from SpanLoadBase + SpanLoadOffset on, each once, and stores each
  // at the same distance from SpanStoreBase + SpanStoreOffset, and both
  // bases move by SpanBytes. SpanSize 0: no span form.
  int32_t SpanSize, SpanBytes;
  uint8_t SpanLoadBase, SpanStoreBase;
  int32_t SpanLoadOffset, SpanStoreOffset;
  // SpanOrdered: the pass loads its values and stores them in the order of
  // their addresses, so that what any steps of passes in a row store of the
  // values they load is one run; StoresBefore: the stores before each
  // boundary.
  uint8_t SpanOrdered;
  uint8_t StoresBefore[kSh2MaxLoopBody + 2];
  // At boundary k: the stores after it of values loaded before it all come
  // before the loads after it (SpanFrom); the loads before it of values
  // stored after it all come after the stores before it (SpanTo). A run
  // from or to k may then make those stores first and those loads last.
  uint8_t SpanFrom[kSh2MaxLoopBody + 2], SpanTo[kSh2MaxLoopBody + 2];
};

// A slot whose three read handlers only read host memory and charge fixed
// waits: the copy loops' whole passes read it straight, as the handlers would (byte order of
// the SH2, the address masked with Mask and then aligned to the size, Wait[0]
// Wait[1] Wait[2] cycles for a byte, word, long). Host null: the handlers.
struct Sh2DirectRead {
  const uint8_t* Host;
  uint32_t Mask;
  int32_t Wait[3];
};

// An instruction handler: the context (whose Pc is the instruction's address
// + 4) and the opcode.
using Sh2OpHandler = void (*)(Sh2Context* ctx, uint32_t opcode);

// Status bits.
constexpr uint8_t kSh2Running = 0x01;       // inside Sh2Exec
constexpr uint8_t kSh2Sleeping = 0x02;      // SLEEP, illegal slot instruction
constexpr uint8_t kSh2Halted = 0x04;        // illegal instruction, Sh2Halt
constexpr uint8_t kSh2OutsideFetch = 0x10;  // the PC lies in no fetch region

// Kinds of fetch-region list entries.
constexpr uint8_t kSh2FetchUnused = 0;  // never written since Sh2Init
constexpr uint8_t kSh2FetchUsed = 1;
constexpr uint8_t kSh2FetchEnd = 2;     // ends the list

// One entry of a fetch-region list: emulated addresses First..Last are held
// in host memory starting at Host, which is the byte of address (First & ~1).
// The memory holds Last - (First & ~1) + 1 bytes in SH2 byte order.
struct Sh2FetchRegion {
  uint32_t First;
  uint32_t Last;
  uint8_t* Host;
  uint8_t Kind;
};

constexpr int kSh2FetchRegionCount = 256;

struct Sh2Context {
  // ---- Cleared by reset (from CacheData through Stopping) ----
  uint8_t CacheData[4096];  // cache array used as RAM at 0xC0000000, big-endian
  uint32_t R[16];           // R15 is the stack pointer
  uint8_t SrT;              // T, 0 or 1
  uint8_t SrS;              // S, 0 or 1
  uint8_t SrImask;          // interrupt mask 0..15
  uint8_t SrMq;             // bit 0 Q, bit 1 M
  uint8_t PendingVector;    // vector of the highest waiting request; 0 = none
  uint8_t PendingLevel;     // its level; 0 = none
  uint32_t Gbr;
  uint32_t Vbr;
  uint8_t LevelVectors[32];  // waiting request per level 0..31; 0 = none
  uint32_t Mach;
  uint32_t Macl;
  uint32_t Pr;
  uint32_t Pc;          // address of the next instruction + 4
  uint8_t Status;       // kSh2Running, kSh2Sleeping, kSh2Halted, kSh2OutsideFetch
  uint8_t Stopping;     // a handler stopped the run (leaves the slice end out)
  // The current fetch region: First/Last as in the list entry, and the host
  // memory FetchHost holding the bytes from FetchBase on; an instruction at
  // address a is fetched from it when a - FetchBase < FetchLimit.
  uint32_t FetchFirst;
  uint32_t FetchLast;
  uint32_t FetchBase;
  uint32_t FetchLimit;
  uint8_t* FetchHost;
  uint32_t BranchTarget;  // target of the delayed branch whose slot runs, + 4
  int32_t BranchRegion;   // region list index to make current after the slot; -1 keeps it
  uint32_t Odometer;      // cycles run since it was last cleared
  int32_t CyclesAsked;    // the count at the start of the current or last run
  int32_t CycleCounter;   // the count: cycles left in the slice minus one
  int32_t ParkedCycles;   // count set aside by an interrupt request or SR write

  // ---- Kept by reset ----
  Sh2ReadHandler ReadByteHandlers[256];
  Sh2ReadHandler ReadWordHandlers[256];
  Sh2ReadHandler ReadLongHandlers[256];
  Sh2WriteHandler WriteByteHandlers[256];
  Sh2WriteHandler WriteWordHandlers[256];
  Sh2WriteHandler WriteLongHandlers[256];
  Sh2FetchRegion FetchRegions[kSh2FetchRegionCount];
  uint8_t IoRegisters[512];  // image of 0xFFFFFE00..0xFFFFFFFF, big-endian
  Sh2StableReadQuery StableRead;  // set by the owner of the map; null: no read is stable
  Sh2DirectRead DirectReads[256];  // per slot; cleared when its read handlers are mapped
  Sh2PlainWriteQuery PlainWrite;   // set by the owner of the map; null: no copy-loop shortcut
  Sh2CopyLoopRecord CopyLoop;      // never saved; see Sh2CopyLoopRecord
  Sh2CopyWriteQuery CopyWrite;     // set by the owner of the map; null: stores one by one

  // ---- On-chip peripherals ----
  uint32_t Dvcr, Dvsr, Dvdnth, Dvdntl;
  uint8_t Dreq0Line, Dreq1Line;
  uint32_t Dmaor;
  uint32_t Sar0, Dar0, Tcr0, Chcr0;
  uint32_t Sar1, Dar1, Tcr1, Chcr1;
  uint32_t Vcrdiv, Vcrdma0, Vcrdma1;
  uint32_t WdtVector, DivuLevel, DmacLevel, WdtLevel;
  uint32_t Bara, Bamra;
  uint8_t WdtShiftTable[8];
  uint32_t Wtcnt;  // WTCNT x 65536
  uint8_t WdtShift, Wtcsr, Rstcsr;
  uint8_t FrtShiftTable[4];
  uint32_t Frc, Ocra, Ocrb;  // each value x 256
  uint8_t Tier, Ftcsr, Tcr, Tocr;
  uint32_t Icr;  // x 256
  uint8_t FrtShift;
  uint32_t Bcr1;

  // ---- Free for the owner of the memory map (never touched by the core) ----
  void* BusUser;
};

// The shared tables: [0] ordinary instructions, [1] instructions in a delay
// slot, indexed by the opcode.
extern Sh2OpHandler Sh2OpcodeTable[2][65536];
// SR table: entry k holds T | S << 8 | IMASK << 16 | MQ << 24 for SR = k.
extern uint32_t Sh2SrTable[1024];

// One entry of the descriptor lists the opcode tables are built from.
struct Sh2OpcodeDescriptor {
  uint32_t Format;  // operand format 0..11
  uint32_t Opcode;  // the instruction with its operand fields 0
  Sh2OpHandler Handler;
};
// The two lists, each ended by an entry whose handler is null.
extern const Sh2OpcodeDescriptor Sh2NormalDescriptors[];
extern const Sh2OpcodeDescriptor Sh2SlotDescriptors[];

// The speed shortcuts of the interpreter, each exact: a CPU runs the same
// with it as without it (the same registers, SR, PC, count and memory at
// every slice end, so interrupts are taken at the same instruction
// boundaries with the same saved SR and PC), only in fewer dispatches.
// SkipIdleLoops: a BRA to itself with NOP in its slot, or a NOP, a BRA back
// to it and a NOP, turns in one step until the slice ends.
// SkipPollLoops: a loop of at most 8 instructions that only load, move,
// test and compare, closed by a BT or BF back to its start, skips the passes
// that repeat the one before exactly (the same registers and T, every load
// from a place that ctx->StableRead calls stable), as far as the slice
// reaches; the last passes run as usual.
// CopyLoops: a loop closed by DT Rn and a BF/S back, whose body only moves
// data between registers and memory (loads from direct-read slots, stores
// where ctx->PlainWrite allows them) and adds, makes at once the whole
// passes that the slice and its count leave room for, from what one pass
// does as the opcode handlers run it on a probe CPU, and likewise the steps
// of the passes that slice ends cut, up to the cut and from it in the next
// slice.
// CopySpans: whole passes of such a loop that copy one run of memory to
// another hand their stores to ctx->CopyWrite in one call.
struct Sh2ShortcutsRecord {
  bool SkipIdleLoops = true;
  bool SkipPollLoops = true;
  bool CopyLoops = true;
  bool CopySpans = true;
};
extern Sh2ShortcutsRecord Sh2Shortcuts;

// ---- Context, execution and cycle accounting ----
void Sh2Init(Sh2Context* ctx, int isSlave);
int32_t Sh2Exec(Sh2Context* ctx, uint32_t target);
uint32_t Sh2GetOdometer(const Sh2Context* ctx);
void Sh2SetOdometer(Sh2Context* ctx, uint32_t value);
void Sh2ClearOdometer(Sh2Context* ctx);
void Sh2AddCycles(Sh2Context* ctx, uint32_t cycles);

// ---- Registers ----
uint32_t Sh2GetRegister(const Sh2Context* ctx, int n);
void Sh2SetRegister(Sh2Context* ctx, int n, uint32_t value);
uint32_t Sh2GetPc(const Sh2Context* ctx);
void Sh2SetPc(Sh2Context* ctx, uint32_t pc);
uint32_t Sh2GetSr(const Sh2Context* ctx);
void Sh2SetSr(Sh2Context* ctx, uint32_t sr);
uint32_t Sh2GetGbr(const Sh2Context* ctx);
uint32_t Sh2GetVbr(const Sh2Context* ctx);
uint32_t Sh2GetPr(const Sh2Context* ctx);
uint32_t Sh2GetMach(const Sh2Context* ctx);
uint32_t Sh2GetMacl(const Sh2Context* ctx);
void Sh2SetGbr(Sh2Context* ctx, uint32_t value);
void Sh2SetVbr(Sh2Context* ctx, uint32_t value);
void Sh2SetPr(Sh2Context* ctx, uint32_t value);
void Sh2SetMach(Sh2Context* ctx, uint32_t value);
void Sh2SetMacl(Sh2Context* ctx, uint32_t value);

// ---- Bus access for callers outside the core ----
uint32_t Sh2ReadByte(Sh2Context* ctx, uint32_t address);
uint32_t Sh2ReadWord(Sh2Context* ctx, uint32_t address);
uint32_t Sh2ReadLong(Sh2Context* ctx, uint32_t address);
void Sh2WriteByte(Sh2Context* ctx, uint32_t address, uint32_t data);
void Sh2WriteWord(Sh2Context* ctx, uint32_t address, uint32_t data);
void Sh2WriteLong(Sh2Context* ctx, uint32_t address, uint32_t data);

// ---- Cache-as-RAM and null handlers ----
uint32_t Sh2CacheReadByte(uint32_t address, Sh2Context* ctx);
uint32_t Sh2CacheReadWord(uint32_t address, Sh2Context* ctx);
uint32_t Sh2CacheReadLong(uint32_t address, Sh2Context* ctx);
void Sh2CacheWriteByte(uint32_t address, uint32_t data, Sh2Context* ctx);
void Sh2CacheWriteWord(uint32_t address, uint32_t data, Sh2Context* ctx);
void Sh2CacheWriteLong(uint32_t address, uint32_t data, Sh2Context* ctx);
uint32_t Sh2NullReadByte(uint32_t address, Sh2Context* ctx);
uint32_t Sh2NullReadWord(uint32_t address, Sh2Context* ctx);
uint32_t Sh2NullReadLong(uint32_t address, Sh2Context* ctx);
void Sh2NullWriteByte(uint32_t address, uint32_t data, Sh2Context* ctx);
void Sh2NullWriteWord(uint32_t address, uint32_t data, Sh2Context* ctx);
void Sh2NullWriteLong(uint32_t address, uint32_t data, Sh2Context* ctx);

// ---- Handler tables and fetch regions ----
void Sh2MapReadByte(Sh2Context* ctx, uint8_t first, uint8_t last, Sh2ReadHandler handler);
void Sh2MapReadWord(Sh2Context* ctx, uint8_t first, uint8_t last, Sh2ReadHandler handler);
void Sh2MapReadLong(Sh2Context* ctx, uint8_t first, uint8_t last, Sh2ReadHandler handler);
void Sh2MapWriteByte(Sh2Context* ctx, uint8_t first, uint8_t last, Sh2WriteHandler handler);
void Sh2MapWriteWord(Sh2Context* ctx, uint8_t first, uint8_t last, Sh2WriteHandler handler);
void Sh2MapWriteLong(Sh2Context* ctx, uint8_t first, uint8_t last, Sh2WriteHandler handler);
// Reads of the slot may be made from host memory, as its three read handlers
// (which stay mapped) make them; promised by the caller. Mapping a read
// handler to the slot withdraws it.
void Sh2MapDirectRead(Sh2Context* ctx, uint8_t slot, const uint8_t* host, uint32_t mask, int32_t waitByte,
                      int32_t waitWord, int32_t waitLong);
// Slots 0x20-0x2F of all six tables (and of the direct reads) := slots 0x00-0x0F.
void Sh2MirrorCacheThrough(Sh2Context* ctx);
// Entry index := {first, last, host}; host is the host byte of address
// (first & ~1) and must hold last - (first & ~1) + 1 bytes. A null host makes
// the entry the end of the list.
void Sh2SetFetchRegion(Sh2Context* ctx, int index, uint32_t first, uint32_t last, uint8_t* host);
// Makes entry index the end of the list.
void Sh2SetFetchEnd(Sh2Context* ctx, int index);
// The same as Sh2SetFetchRegion in the first entry never used since Sh2Init;
// nothing when all are in use. The end entry is not moved.
void Sh2AddFetchRegion(Sh2Context* ctx, uint32_t first, uint32_t last, uint8_t* host);

// ---- Interrupts, reset and run state ----
void Sh2RequestInterrupt(Sh2Context* ctx, uint32_t level);
void Sh2RequestInternalInterrupt(Sh2Context* ctx, uint32_t level, uint32_t vector);
void Sh2Nmi(Sh2Context* ctx);
void Sh2Reset(Sh2Context* ctx, uint32_t manual);
void Sh2Enable(Sh2Context* ctx);
void Sh2Halt(Sh2Context* ctx);
void Sh2SetDreq0(Sh2Context* ctx, uint8_t level);
void Sh2SetDreq1(Sh2Context* ctx, uint8_t level);
void Sh2FrtInputCapture(Sh2Context* ctx);

// ---- On-chip register block (slot 0xFF) ----
uint32_t Sh2IoReadByte(uint32_t address, Sh2Context* ctx);
uint32_t Sh2IoReadWord(uint32_t address, Sh2Context* ctx);
uint32_t Sh2IoReadLong(uint32_t address, Sh2Context* ctx);
void Sh2IoWriteByte(uint32_t address, uint32_t data, Sh2Context* ctx);
void Sh2IoWriteWord(uint32_t address, uint32_t data, Sh2Context* ctx);
void Sh2IoWriteLong(uint32_t address, uint32_t data, Sh2Context* ctx);
// The timer steps run at the end of a run by n cycles (exposed for tests).
void Sh2WdtStep(Sh2Context* ctx, uint32_t n);
void Sh2FrtStep(Sh2Context* ctx, uint32_t n);
