// The 32X part of the state block. Offsets are from the start of the part.
// Loading cuts every value to the range the machine keeps and rebuilds the
// derived data (fetch regions, slots, the palette's host forms); the SR table
// and the ROM images are written for the record and never loaded back.
#include <cstring>

#include "core/state_io.h"
#include "core/system.h"
#include "mars/mars.h"

namespace {

// Saves and loads the 32X machine state in one shared walk: the helpers name their fields in
// layout order, and the StateIo passed in decides whether they are written or read.
// MarsStateFields drives the walk, seeking to these fixed offsets for the SH2s, memories,
// registers and PWM. Between two seeks the fields follow one another, so their order is part of
// the format. Derived maps are rebuilt last, from registers already loaded.
constexpr size_t kMasterSh2 = 0;
constexpr size_t kSlaveSh2 = 4928;
// Each SH2 block takes 4928 bytes, so the second ends here: 2 * 4928 = 9856.
constexpr size_t kSdram = 9856;
constexpr size_t kRegisterImages = 272000;
constexpr size_t kRegisterWords = 272128;
constexpr size_t kFrameBuffers = 272256;
constexpr size_t kPalette = 534400;
constexpr size_t kSrTable = 534912;
constexpr size_t kPwmWords = 539008;
constexpr size_t kRomHead = 539104;
// The boot ROM images of the two SH2s (the layout's last places).
[[maybe_unused]] constexpr size_t kMasterBoot = 540128;
[[maybe_unused]] constexpr size_t kSlaveBoot = 542176;
constexpr size_t kPartEnd = 543200;

// A field added between two seeks moves those after it, and the run must still end before the next
// seek's offset.
void Sh2Fields(StateIo& io, Sh2Context& c, size_t base) {
  io.Seek(base);
  io.Bytes(c.CacheData, sizeof c.CacheData);
  io.Seek(base + 4096);
  io.Array(c.R);
  io.Masked(c.SrT, 1);
  io.Masked(c.SrS, 1);
  io.Masked(c.SrImask, 15);
  io.Masked(c.SrMq, 3);
  io.Field(c.Gbr);
  io.Field(c.Vbr);
  io.Field(c.PendingVector);
  io.Masked(c.PendingLevel, 31);
  io.Skip(2);
  io.Seek(base + 4176);
  io.Array(c.LevelVectors);
  io.Seek(base + 4208);
  io.Field(c.Mach);
  io.Field(c.Macl);
  io.Field(c.Pr);
  // The program counter goes through a local, because a loaded value has to be installed by
  // Sh2SetPc and not stored directly.
  uint32_t pc = c.Pc;
  io.Field(pc);
  io.Field(c.Odometer);
  io.Field(c.CyclesAsked);
  io.Field(c.CycleCounter);
  io.Field(c.ParkedCycles);
  uint8_t status = c.Status;
  io.Field(status);
  io.Skip(7);
  io.Seek(base + 4272);
  io.Bytes(c.IoRegisters, sizeof c.IoRegisters);
  io.Seek(base + 4784);
  io.Field(c.Dvcr);
  io.Field(c.Dvsr);
  io.Field(c.Dvdnth);
  io.Field(c.Dvdntl);
  io.Field(c.Dmaor);
  io.Field(c.Sar0);
  io.Field(c.Dar0);
  io.Field(c.Tcr0);
  io.Field(c.Chcr0);
  io.Field(c.Sar1);
  io.Field(c.Dar1);
  io.Field(c.Tcr1);
  io.Field(c.Chcr1);
  io.Field(c.Vcrdiv);
  io.Field(c.Vcrdma0);
  io.Field(c.Vcrdma1);
  io.Field(c.WdtVector);
  io.Field(c.DivuLevel);
  io.Field(c.DmacLevel);
  io.Field(c.WdtLevel);
  io.Field(c.Bara);
  io.Field(c.Bamra);
  io.Field(c.Wtcnt);
  io.Field(c.Frc);
  io.Field(c.Ocra);
  io.Field(c.Ocrb);
  io.Field(c.Icr);
  io.Field(c.Bcr1);
  io.Flag(c.Dreq0Line);
  io.Flag(c.Dreq1Line);
  io.Masked(c.WdtShift, 31);
  io.Field(c.Wtcsr);
  io.Field(c.Rstcsr);
  io.Field(c.Tier);
  io.Field(c.Ftcsr);
  io.Field(c.Tcr);
  io.Field(c.Tocr);
  io.Masked(c.FrtShift, 31);
  // Only a good load reaches the CPU's run state: of the status just the sleeping and halted bits
  // survive, and no stop request or branch region carries over.
  if (io.Loading() && io.Ok()) {
    c.Status = static_cast<uint8_t>(status & (kSh2Sleeping | kSh2Halted));
    c.Stopping = 0;
    c.BranchRegion = -1;
    Sh2SetPc(&c, pc);
  }
}

void RegisterFields(StateIo& io) {
  MarsRegisterRecord& r = MarsRegisters;
  io.Seek(kRegisterImages);
  io.Bytes(r.MasterImage, sizeof r.MasterImage);
  io.Bytes(r.SlaveImage, sizeof r.SlaveImage);
  io.Seek(kRegisterWords);
  io.Bytes(r.VdpImage, sizeof r.VdpImage);
  io.Bytes(r.Comm, sizeof r.Comm);
  io.Masked(r.Aden, 1);
  io.Masked(r.Res, 2);
  io.Masked(r.Fm, 0x80);
  io.Masked(r.Rv, 1);
  for (auto& bank : r.Fifo) io.Array(bank);
  io.Masked(r.FillBank, 1);
  // Both positions stay within 0-3.
  io.Masked(r.ReadPos, 3);
  io.Masked(r.WriteCount, 3);
  io.Masked(r.Dreq68s, 4);
  io.Masked(r.FifoStatus, 0xC0);
  io.Field(r.DreqSrcLow);
  io.Field(r.DreqSrcHigh);
  io.Field(r.DreqDstLow);
  io.Field(r.DreqDstHigh);
  io.Field(r.DreqLength);
  io.Field(r.MasterMask);
  io.Field(r.SlaveMask);
  io.Field(r.HCount);
  io.Masked(r.RomBank, 3);
  // The cycles per line are bounded to 0-1048576, whatever the block holds.
  io.Clamped(LineTiming.CyclesPerLineMasterSh2, 0, 1 << 20);
  io.Clamped(LineTiming.CyclesPerLineSlaveSh2, 0, 1 << 20);
  io.Field(LineTiming.TargetMasterSh2);
  io.Field(LineTiming.TargetSlaveSh2);
  Vdp32xRegisterRecord& v = Vdp32xRegisters;
  io.Field(v.Mode);
  io.Masked(v.TvStandard, 0x80);
  io.Field(v.Shift);
  io.Field(v.FbControlLow);
  io.Masked(v.FbControlHigh, 0xE0);
  io.Field(v.PendingFs);
  io.Field(v.FillData);
  io.Field(v.FillAddress);
  io.Field(v.FillLength);
  // The packed words have 272256 - 272128 = 128 bytes; ending exactly on the frame buffers' offset
  // still passes.
  if (io.Ok() && io.Position() > kFrameBuffers) io.Fail("32X register group too long");
}

void PwmFields(StateIo& io) {
  PwmStateRecord& p = PwmState;
  io.Seek(kPwmWords);
  io.Array(p.RightFifo);
  io.Array(p.LeftFifo);
  io.Masked(p.RightRead, 3);
  io.Masked(p.RightWrite, 3);
  io.Masked(p.LeftRead, 3);
  io.Masked(p.LeftWrite, 3);
  io.Field(p.CycleTarget);
  io.Masked(p.Period, 0xFFF);
  io.Field(p.NextEvent);
  // The timer values stay within 1-16, so neither is loaded as zero.
  io.Clamped(p.TimerReload, 1, 16);
  io.Clamped(p.TimerCount, 1, 16);
  io.Field(p.Control);
  io.Field(p.RightOut);
  io.Field(p.LeftOut);
  io.Field(LineTiming.TargetPwm);
  // Here the room is 539104 - 539008 = 96 bytes.
  if (io.Ok() && io.Position() > kRomHead) io.Fail("PWM group too long");
}

}  // namespace

void MarsStateFields(StateIo& io) {
  Sh2Fields(io, MasterSh2, kMasterSh2);
  Sh2Fields(io, SlaveSh2, kSlaveSh2);
  io.Seek(kSdram);
  io.Bytes(MarsSdram, sizeof MarsSdram);
  RegisterFields(io);
  io.Seek(kFrameBuffers);
  for (auto& fb : MarsFrameBuffers) io.Array(fb);
  io.Seek(kPalette);
  io.Array(MarsPalette.Raw);
  io.Seek(kSrTable);
  for (uint32_t v : Sh2SrTable) io.Out<4>(v);
  PwmFields(io);
  io.Seek(kRomHead);
  // The three images follow without seeks: 539104 + 1024 = 540128 for the master's, + 2048 =
  // 542176 for the slave's.
  if (io.Saving()) {
    io.Bytes(MarsRomImage, 1024);
    io.Bytes(MarsBootRoms.Master, sizeof MarsBootRoms.Master);
    io.Bytes(MarsBootRoms.Slave, sizeof MarsBootRoms.Slave);
  }
  // Loading skipped the images, so this seek leaves both directions at the same end.
  io.Seek(kPartEnd);
  // This must come after RegisterFields: Update32xAccessMaps picks the frame-buffer handlers from
  // Fm and bit 0 of FbControlLow.
  if (io.Loading() && io.Ok()) {
    MarsPaletteRefresh();
    Update32xFetchRegions();
    Map32xRomBank();
    Update32xAccessMaps();
  }
}
