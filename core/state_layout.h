// The Genesis part of the state block: where every group lies, and the
// functions through which each part of the machine saves and loads its own
// groups. Each function is symmetric (the same code for both directions, see
// core/state_io.h) and seeks to the offsets below itself, so that the block
// builder only lays the parts out in order. Loading masks every value to the
// range the machine keeps, and rebuilds derived data (tables, handlers,
// host positions) from the loaded fields; host pointers are never stored.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/state_io.h"

namespace state_layout {

// Sizes of the parts and of a whole block.
constexpr size_t kGenesisPartSize = 213888;
constexpr size_t kCdPartSize = 998720;
constexpr size_t kMarsPartSize = 543200;
constexpr size_t kGenesisBlockSize = kGenesisPartSize;
constexpr size_t kCdBlockSize = kGenesisPartSize + kCdPartSize;
constexpr size_t kMarsBlockSize = kGenesisPartSize + kMarsPartSize;
// Every in-memory state buffer holds the sum of the three parts.
constexpr size_t kStateBufferSize = kGenesisPartSize + kCdPartSize + kMarsPartSize;
// The block format written today.
constexpr uint8_t kCurrentVersion = 9;

// Header.
constexpr size_t kSignature = 0;        // "KST@"
constexpr size_t kMarker = 4;           // 0xE0
constexpr size_t kVersion = 80;         // version byte, then 0
// VDP command words as the control port saw them.
constexpr size_t kVdpCommand = 64;      // command long, latch flag, fill bit, access, address
constexpr size_t kPsgRegisters = 96;    // 8 x 16-bit saved PSG registers
constexpr size_t kMain68kRegisters = 128;  // D0-D7, A0-A7
constexpr size_t kMain68kPc = 200;
constexpr size_t kMain68kSr = 208;      // SR, USP, SSP
constexpr size_t kVdpRegisterBytes = 250;  // registers 0-23, low bytes
constexpr size_t kCramBytes = 274;      // low bytes of the first 128 words of the colour block
constexpr size_t kVsram = 402;          // 40 x 16-bit
constexpr size_t kYm2612Registers = 484;   // 512 register bytes
constexpr size_t kZ80Registers = 1028;  // AF .. I, IFF1
constexpr size_t kZ80Bus = 1080;        // out of reset, bus held by the 68000, (2 bytes), bank
constexpr size_t kZ80Ram = 1140;
constexpr size_t kMain68kRam = 9336;
constexpr size_t kVram = 74872;
constexpr size_t kFrameCount = 140408;
constexpr size_t kYm2612Chip = 140416;  // 5328 bytes
constexpr size_t kPsgChip = 145744;     // 96 bytes
constexpr size_t kZ80Context = 145840;  // 92-byte register block
constexpr size_t kZ80ContextTail = 145932;  // its last two words
constexpr size_t kMain68kContext = 145940;  // 84 bytes, then SR at 146024
constexpr size_t kMain68kContextSr = 146024;
constexpr size_t kControllerPorts = 146032;  // 448 bytes
constexpr size_t kVdpStatus = 146480;   // status .. visible lines, DMA bookkeeping
constexpr size_t kLagCount = 146508;
constexpr size_t kSpriteDirty = 146512;
constexpr size_t kColorScrollBlock = 146528;  // 512 bytes
constexpr size_t kSram = 147040;        // 65536 bytes
constexpr size_t kSramState = 212576;   // start, end, on, writable, mapping
constexpr size_t kSystemWords = 212596;  // 8 words
constexpr size_t kLineTiming = 212628;  // 6 + 2 words
constexpr size_t kHCounterTable = 212672;  // 1024 bytes
constexpr size_t kVdpRegisterBlock = 213696;  // 26 words
constexpr size_t kVdpCommandBlock = 213800;   // 7 words
constexpr size_t kMain68kRunWords = 213828;   // 44 bytes
constexpr size_t kLagCountTotal = 213872;
constexpr size_t kLagFlag = 213876;

}  // namespace state_layout

// The Genesis part's groups, one function per owner.
void Main68kStateFields(StateIo& io);    // core/m68k_save.cpp
void Z80StateFields(StateIo& io);        // core/z80_save.cpp
void VdpStateFields(StateIo& io);        // video/vdp/vdp_save.cpp
void Ym2612StateFields(StateIo& io);     // sound/ym2612_save.cpp
void PsgStateFields(StateIo& io);        // sound/psg_save.cpp
void ControllerStateFields(StateIo& io); // core/controller_save.cpp
// The system core: Z80 bus and bank, Z80 RAM, work RAM, SRAM and its state,
// the system words and the line timing (core/system_save.cpp).
void SystemStateFields(StateIo& io);
// Why a state's line timing (the 68000's and the Z80's cycles per line) is
// not one this machine runs, or null when it is: a line of any other length
// is refused at import, since the frame is built on these two alone.
const char* LineTimingProblem(int32_t cyclesPerLine68k, int32_t cyclesPerLineZ80);
// Why a Genesis part image cannot be a machine this program runs, or null
// when it can (or it is too short to hold the fields): its line timing as
// LineTimingProblem says, or lines per frame other than 262 or 312 (the
// frame is built on them; a part of zeros has none).
const char* SystemStateProblem(const uint8_t* image, size_t size);
