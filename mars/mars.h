// The 32X add-on as the rest of the machine sees it: the adapter's memories
// and registers, the two SH2s, the 32X VDP, the PWM sound, the memory maps of
// both sides, the frame function and the start.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/bus_kinds.h"
#include "cpu/sh2/sh2.h"

struct Main68kHandlerSet;

// The main 68000's handlers while the 32X is mapped in.
extern const Main68kHandlerSet MarsHandlerSet;

// Settings: "PWM State", "PWM Volume".
extern int PwmEnabled;
extern int PwmVolume;

// ---- Memories --------------------------------------------------------------
constexpr uint32_t kMarsSdramSize = 0x40000;
constexpr uint32_t kMarsRomImageSize = 0x400000;
constexpr uint32_t kMarsMasterBootSize = 2048;
constexpr uint32_t kMarsSlaveBootSize = 1024;
constexpr uint32_t kMarsVectorRomSize = 256;

extern uint8_t MarsSdram[kMarsSdramSize];          // SH2 byte order
extern uint8_t MarsRomImage[kMarsRomImageSize];    // the cartridge, SH2 byte order
struct MarsBootRomRecord {
  uint8_t Master[kMarsMasterBootSize];  // SH2 byte order
  uint8_t Slave[kMarsSlaveBootSize];    // SH2 byte order
  uint8_t Vector[kMarsVectorRomSize];   // 68000 vector ROM, host word order
};
extern MarsBootRomRecord MarsBootRoms;

extern Sh2Context MasterSh2;
extern Sh2Context SlaveSh2;

// ---- System registers --------------------------------------------------------
constexpr uint8_t kFifoEmpty = 0x40;
constexpr uint8_t kFifoFull = 0x80;

struct MarsRegisterRecord {
  uint8_t MasterImage[64];
  uint8_t SlaveImage[64];
  uint8_t VdpImage[16];
  uint8_t Comm[16];  // byte k answers to offset 0x20 + k
  uint8_t Aden;      // 0 or 1
  uint8_t Res;       // 0 or 2
  uint8_t Fm;        // 0 or 0x80
  uint8_t Rv;        // 0 or 1
  uint16_t Fifo[2][4];
  uint8_t FillBank;     // the bank the 68000 fills
  uint32_t ReadPos;     // 0-3
  uint32_t WriteCount;  // 0-3
  uint8_t Dreq68s;      // 0 or 4
  uint8_t FifoStatus;   // kFifoEmpty, kFifoFull or 0
  uint16_t DreqSrcLow;
  uint8_t DreqSrcHigh;
  uint16_t DreqDstLow;
  uint8_t DreqDstHigh;
  uint16_t DreqLength;
  uint8_t MasterMask;
  uint8_t SlaveMask;
  uint8_t HCount;
  uint8_t RomBank;  // 0-3, the bank seen at 0x900000
};
extern MarsRegisterRecord MarsRegisters;
inline uint8_t& MarsRomBank = MarsRegisters.RomBank;

// SH2 views of the system registers (offset address & 0x3F / & 0x3E).
uint32_t MarsMasterRegReadByte(Sh2Context* ctx, uint32_t address);
uint32_t MarsSlaveRegReadByte(Sh2Context* ctx, uint32_t address);
uint32_t MarsMasterRegReadWord(Sh2Context* ctx, uint32_t address);
uint32_t MarsSlaveRegReadWord(Sh2Context* ctx, uint32_t address);
void MarsMasterRegWriteByte(Sh2Context* ctx, uint32_t address, uint32_t data);
void MarsSlaveRegWriteByte(Sh2Context* ctx, uint32_t address, uint32_t data);
void MarsMasterRegWriteWord(Sh2Context* ctx, uint32_t address, uint32_t data);
void MarsSlaveRegWriteWord(Sh2Context* ctx, uint32_t address, uint32_t data);
// What an SH2 read of the register at offset (address & 0x3F) is: 0x00-0x1F
// the adapter's control registers (the FIFO moves on when read), 0x20-0x2F
// the communication ports, 0x30-0x3F the PWM. Only the other CPUs write the
// communication ports, between an SH2's slices, and reading them changes
// nothing.
inline ReadKind MarsSh2RegReadKind(uint32_t offset) {
  offset &= 0x3F;
  return offset >= 0x20 && offset < 0x30 ? ReadKind::kSteady : ReadKind::kSideEffects;
}
// The 68000 side of the same block (0xA15100-0xA1517F).
uint32_t MarsSysReadByte68k(uint32_t address);
uint32_t MarsSysReadWord68k(uint32_t address);
void MarsSysWriteByte68k(uint32_t address, uint32_t data);
void MarsSysWriteWord68k(uint32_t address, uint32_t data);
// Looks without touching anything (no FEN toggle, no FIFO read).
uint32_t MarsSysPeekWord(uint32_t offset, int slaveView);

void MarsDreqFifoWrite(uint32_t data);
uint32_t MarsDreqFifoRead();

// ---- 32X VDP -------------------------------------------------------------------
struct Vdp32xRegisterRecord {
  uint8_t Mode;
  uint8_t TvStandard;  // bit 7: NTSC
  uint8_t Shift;
  uint8_t FbControlLow;   // bit 0 FS, bit 1 FEN
  uint8_t FbControlHigh;  // bit 7 VBLK, bit 6 HBLK, bit 5 PEN
  uint8_t PendingFs;
  uint16_t FillData;
  uint16_t FillAddress;
  uint8_t FillLength;
};
extern Vdp32xRegisterRecord Vdp32xRegisters;
constexpr uint8_t kVblk = 0x80, kHblk = 0x40, kPen = 0x20;

constexpr uint32_t kMarsFrameBufferWords = 65536;
extern uint16_t MarsFrameBuffers[2][kMarsFrameBufferWords];
struct MarsPaletteRecord {
  uint16_t Raw[256];
  uint16_t Host16[256];
  uint32_t Host32[256];
};
extern MarsPaletteRecord MarsPalette;

uint32_t Vdp32xReadByte(uint32_t offset);
uint32_t Vdp32xReadWord(uint32_t offset);
void Vdp32xWriteByte(uint32_t offset, uint32_t data);
void Vdp32xWriteWord(uint32_t offset, uint32_t data);
uint32_t Vdp32xPeekWord(uint32_t offset);
uint32_t Vdp32xRegReadByte(Sh2Context* ctx, uint32_t address);
uint32_t Vdp32xRegReadWord(Sh2Context* ctx, uint32_t address);
void Vdp32xRegWriteByte(Sh2Context* ctx, uint32_t address, uint32_t data);
void Vdp32xRegWriteWord(Sh2Context* ctx, uint32_t address, uint32_t data);
void MarsPaletteWrite(uint32_t entry, uint32_t raw);
// Recomputes the host forms of all 256 entries (after the colour tables change).
void MarsPaletteRefresh();
void Vdp32xAutoFill();
void Vdp32xWriteFbControl(uint32_t value);
void Vdp32xClear();
void Vdp32xDrawDebugFrame(uint32_t buffer);

// ---- PWM ---------------------------------------------------------------------
struct PwmStateRecord {
  uint16_t RightFifo[4];
  uint16_t LeftFifo[4];
  uint32_t RightRead, RightWrite;
  uint32_t LeftRead, LeftWrite;
  uint32_t Period;
  uint32_t NextEvent;
  uint32_t TimerCount;
  uint32_t RightOut, LeftOut;
  uint16_t Control;
  uint32_t CycleTarget;
  uint32_t TimerReload;
  uint16_t CycleReg;
  uint8_t LeftLatch, RightLatch;
  int32_t ScaledLeft, ScaledRight;
};
extern PwmStateRecord PwmState;
extern const uint8_t PwmFifoStatusTable[16];

struct MixPositions;
void PwmReset();
void PwmStep(uint32_t target);
void MixPwmOutput(MixPositions buffers, int32_t count);
void PwmSetCycle(uint32_t value);
void PwmSetTimerInterval(uint32_t value);
void PwmClearNextEvent();
void PwmUpdateOutput();
void PwmScaleOutput();
// The PWM registers 0x30-0x3F; fromSh2 selects the SH2 rules of 0x30.
uint32_t PwmReadByte(uint32_t offset);
uint32_t PwmReadWord(uint32_t offset);
void PwmWriteByte(uint32_t offset, uint32_t data, bool fromSh2);
void PwmWriteWord(uint32_t offset, uint32_t data, bool fromSh2);

// ---- Maps ----------------------------------------------------------------------
int InitMasterSh2Map();
int InitSlaveSh2Map();
void PowerResetMasterSh2();
void PowerResetSlaveSh2();
void ManualResetMasterSh2();
void ManualResetSlaveSh2();
void Update32xFetchRegions();
void Map32xRomBank();
void Update32xAccessMaps();

// The 68000 handlers of the 32X set.
uint32_t Main68kMarsVectorReadByte(uint32_t address);
uint32_t Main68kMarsVectorReadWord(uint32_t address);
uint32_t Main68kMarsBootReadByte(uint32_t address);
uint32_t Main68kMarsBootReadWord(uint32_t address);
uint32_t Main68kFb0ReadByte(uint32_t address);
uint32_t Main68kFb0ReadWord(uint32_t address);
void Main68kFb0WriteByte(uint32_t address, uint32_t data);
void Main68kFb0WriteWord(uint32_t address, uint32_t data);
uint32_t Main68kFb1ReadByte(uint32_t address);
uint32_t Main68kFb1ReadWord(uint32_t address);
void Main68kFb1WriteByte(uint32_t address, uint32_t data);
void Main68kFb1WriteWord(uint32_t address, uint32_t data);
uint32_t Main68kMarsIoReadByte(uint32_t address);
uint32_t Main68kMarsIoReadWord(uint32_t address);
void Main68kMarsIoWriteByte(uint32_t address, uint32_t data);
void Main68kMarsIoWriteWord(uint32_t address, uint32_t data);
// What the 68000 would read at address in 32X mode, without side effects.
uint32_t Main68kMarsPeekWord(uint32_t address);
// The 32X I/O area (0xA00000-0xA7FFFF) without side effects.
uint32_t Main68kMarsPeekIo(uint32_t address, bool word);
// What an SH2 would read (byte, word or long by size 1, 2, 4), without side
// effects and without charging cycles.
uint32_t Sh2MarsPeek(int slave, uint32_t address, int size);

// ---- Frame, start, reset, state ----------------------------------------------
int Run32xFrame(int noRender);
int Run32xFrameRender();
int Run32xFrameNoRender();
// 1 started, 0 a boot ROM file is missing (the message is in RomLoadError and
// was shown in a message box).
int Start32xSystem();
void Reset32xSystem();

class StateIo;
// The 32X part of the state block; offsets from the part's start.
void MarsStateFields(StateIo& io);
