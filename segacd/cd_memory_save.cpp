// The gate array's groups of the CD part: the communication flags and words,
// the DMNA/RET table, the timer and interrupt words, the write protect and
// priority mode, the word-RAM mode and the LED; program RAM and word RAM (the
// 2M image or the two 1M banks, by mode); the backup RAM and the RAM
// cartridge; the BIOS word that the H-interrupt vector register overwrites.
#include <algorithm>

#include "core/memory.h"
#include "segacd/cd_memory.h"
#include "segacd/cd_state.h"
#include "segacd/cd_timers.h"
#include "segacd/segacd.h"

namespace cl = cd_state_layout;

namespace {

void CommFields(StateIo& io, size_t at) {
  CdGateMainRegsRecord& g = CdGateMainRegs;
  io.Seek(at);
  uint32_t flags = uint32_t{g.MainFlags} | uint32_t{g.SubFlags} << 8;
  io.Field(flags);
  io.Array(g.Command);
  io.Array(g.Status);
  if (io.Loading()) {
    g.MainFlags = static_cast<uint8_t>(flags);
    g.SubFlags = static_cast<uint8_t>(flags >> 8);
  }
}

}  // namespace

void CdGateStateFields(StateIo& io) {
  CdGateMainRegsRecord& g = CdGateMainRegs;
  CdGateSubRegsRecord& s = CdGateSubRegs;

  // The mode first: it decides how word RAM is laid out below.
  io.Seek(cl::kWordRamMode);
  io.Masked<4>(WordRamMode, 3u);
  io.Seek(cl::kWordRamModeAgain);
  io.Out<4>(WordRamMode);
  io.Seek(cl::kLed);
  io.Masked<4>(s.Led, 3);

  CommFields(io, cl::kComm);
  io.Seek(cl::kCommAgain);
  if (io.Saving()) {
    CommFields(io, cl::kCommAgain);
  }
  io.Seek(cl::kModeBits);
  for (uint8_t& b : g.ModeBits) io.Masked(b, 7);

  io.Seek(cl::kGateWords);
  io.Masked<4>(s.TimerReload, 0xFF0000u);
  io.Masked<4>(s.TimerCounter, 0xFFFFFFu);
  io.Clamped<4>(CdTimerStep, 0u, 0xFFFFFFu);
  io.Field<4>(s.InterruptMask);
  uint32_t font = uint32_t{s.FontBits} | uint32_t{s.FontColor0} << 16 | uint32_t{s.FontColor1} << 20;
  io.Field(font);
  uint32_t cartWrite = BackupRam.CartEnable & 0xFFu;
  io.Masked(cartWrite, 0xFFu);
  io.Clamped<4>(CdDriveTickInterval, 1u, 0xFFFFu);
  if (io.Loading()) {
    s.FontBits = static_cast<uint16_t>(font);
    s.FontColor0 = static_cast<uint8_t>((font >> 16) & 0xF);
    s.FontColor1 = static_cast<uint8_t>((font >> 20) & 0xF);
    BackupRam.CartEnable = static_cast<uint16_t>((BackupRam.CartEnable & 0x100) | cartWrite);
  }

  io.Seek(cl::kProtectPriority);
  io.Field<4>(g.WriteProtect);
  io.Masked<4>(s.PriorityMode, 0x18);

  io.Seek(cl::kPrgRam);
  io.Bytes(PrgRam, kPrgRamSize);
  io.Seek(cl::kWordRam);
  if (WordRamMode < 2) {
    io.Bytes(WordRam.Image2M, kWordRam2MSize);
  } else {
    io.Bytes(WordRam.Bank[0], kWordRam1MSize);
    io.Bytes(WordRam.Bank[1], kWordRam1MSize);
  }

  // The internal backup RAM, and the RAM cartridge as far as the plugged one
  // holds.
  io.Seek(cl::kBackupRam);
  io.Bytes(BackupRam.Internal, kBackupRamSize);
  io.Seek(cl::kRamCart);
  if (RamCartPlugged) io.Bytes(BackupRam.Cart, kRamCartMaxSize >> (3 - std::clamp(RamCartSizeCode, 0, 3)));

  io.Seek(cl::kBiosHIntWord);
  uint16_t vector = static_cast<uint16_t>(RomBuffer[0x73] << 8 | RomBuffer[0x72]);
  io.Field(vector);
  if (io.Loading() && io.Ok()) {
    RomBuffer[0x72] = static_cast<uint8_t>(vector);
    RomBuffer[0x73] = static_cast<uint8_t>(vector >> 8);
  }
}
