// Building and importing the state block.
#include "rerecord/state_block.h"

#include <cstring>
#include <vector>

#include "core/controller.h"
#include "core/system.h"
#include "host/update.h"
#include "host/main_loop.h"
#include "rerecord/movie.h"
#include "rerecord/rerecord.h"
#include "rerecord/state_legacy.h"
#include "mars/mars.h"
#include "segacd/cd_state.h"

namespace sl = state_layout;

std::string StateImportError;

namespace {

// The counters of the shell that the block carries.
void CounterFields(StateIo& io, bool withLagTotals) {
  io.Seek(sl::kFrameCount);
  io.Field(FrameCount);
  io.Seek(sl::kLagCount);
  io.Field(LagCount);
  if (withLagTotals) {
    io.Seek(sl::kLagCountTotal);
    io.Field(LagCountTotal);
  }
}

// Every part of the Genesis machine. The order matters on load: the system
// words (region, bank windows) come first, the chips replay their registers
// before their records are set, and the 68000 comes last, since the VDP's
// register writes raise or drop its interrupt request.
void GenesisParts(StateIo& io) {
  SystemStateFields(io);
  VdpStateFields(io);
  Z80StateFields(io);
  Ym2612StateFields(io);
  PsgStateFields(io);
  ControllerStateFields(io);
  Main68kStateFields(io);
}

// Blocks of versions 7 and 8 lack three runs of zero bytes of the current
// layout and start their extension 4 bytes earlier; this widens one into the
// current layout. Each entry: first current offset of a run, its shift.
struct Shift {
  size_t from, to, by;
};
constexpr Shift kOldShifts[] = {
    {sl::kYm2612Chip, sl::kMain68kContextSr + 2, 4},
    {sl::kControllerPorts, sl::kSpriteDirty + 4, 10},
    {sl::kColorScrollBlock, sl::kLineTiming + 32, 22},
    {sl::kHCounterTable, sl::kLagFlag + 1, 34},
};
constexpr size_t kVersion7Size = 213838;
constexpr size_t kVersion8Size = 213843;

bool WidenOldBlock(const uint8_t* block, size_t size, int version, std::vector<uint8_t>& out) {
  const size_t need = version == 7 ? kVersion7Size : kVersion8Size;
  if (size < need) return false;
  out.assign(sl::kGenesisPartSize, 0);
  std::memcpy(out.data(), block, sl::kYm2612Chip - 4);
  for (const Shift& s : kOldShifts) {
    size_t end = s.to;
    if (version == 7 && s.from == sl::kHCounterTable) end = sl::kLagCountTotal;
    std::memcpy(out.data() + s.from, block + s.from - s.by, end - s.from);
  }
  return true;
}

}  // namespace

size_t StateBlockSize() {
  if (SystemFlags.Started32x) return sl::kMarsBlockSize;
  if (SystemFlags.CdStarted) return sl::kCdBlockSize;
  if (SystemFlags.GenesisStarted) return sl::kGenesisBlockSize;
  return 0;
}

int StateBlockVersion(const uint8_t* block, size_t size) {
  return size > sl::kVersion ? block[sl::kVersion] : 0;
}

size_t StateBuild(uint8_t* buffer, size_t capacity) {
  const size_t size = StateBlockSize();
  if (size == 0 || capacity < size) return 0;
  std::memset(buffer, 0, size);
  std::memcpy(buffer + sl::kSignature, "KST@", 4);
  buffer[sl::kMarker] = 0xE0;
  buffer[sl::kVersion] = sl::kCurrentVersion;
  StateIo io = StateIo::Saver(buffer, sl::kGenesisPartSize);
  GenesisParts(io);
  CounterFields(io, true);
  bool ok = io.Ok();
  if (SystemFlags.Started32x) {
    StateIo mars = StateIo::Saver(buffer + sl::kGenesisPartSize, sl::kMarsPartSize);
    MarsStateFields(mars);
    ok = ok && mars.Ok();
  }
  if (SystemFlags.CdStarted) {
    StateIo cd = StateIo::Saver(buffer + sl::kGenesisPartSize, sl::kCdPartSize);
    CdStateFields(cd, false);
    ok = ok && cd.Ok();
  }
  return ok ? size : 0;
}

std::string StateCheck(const uint8_t* block, size_t size) {
  const size_t need = StateBlockSize();
  if (need == 0) return "no game is running";
  if (block == nullptr || size <= sl::kVersion + 1) return "the state is too short";
  if (std::memcmp(block, "KST@", 4) != 0) return "this is not a Kivo state";
  const int version = block[sl::kVersion];
  if ((SystemFlags.Started32x || SystemFlags.CdStarted) && version < 9)
    return "this state was saved by an older version and cannot be loaded";
  const size_t want = version < 7    ? LegacyStateSize(version)
                      : version == 7 ? kVersion7Size
                      : version == 8 ? kVersion8Size
                                     : need;
  if (size < want) return "the state is too short";
  // The fields the frame is built on.
  if (version < 7) {
    if (const char* why = LegacyStateProblem(block, size)) return why;
  } else {
    std::vector<uint8_t> widened;
    const uint8_t* image = block;
    if (version == 7 || version == 8) {
      WidenOldBlock(block, size, version, widened);
      image = widened.data();
    }
    if (const char* why = SystemStateProblem(image, sl::kGenesisPartSize)) return why;
  }
  if (SystemFlags.CdStarted) {
    if (const char* why = CdStateCheck(block + sl::kGenesisPartSize, size - sl::kGenesisPartSize)) return why;
  }
  return {};
}

size_t StateImport(const uint8_t* block, size_t size) {
  StateImportError = StateCheck(block, size);
  if (!StateImportError.empty()) return 0;
  const size_t need = StateBlockSize();
  const int version = block[sl::kVersion];
  if (version < 7) return StateImportLegacy(block, size);
  std::vector<uint8_t> widened;
  const uint8_t* image = block;
  if (version == 7 || version == 8) {
    WidenOldBlock(block, size, version, widened);
    image = widened.data();
  }
  MainLoop.SkipLagRingValid = false;
  const uint8_t lagFlag = ControllerPortBlock.LagFlag;
  StateIo io = StateIo::Loader(image, sl::kGenesisPartSize);
  GenesisParts(io);
  CounterFields(io, version >= 8);
  if (version == 7) ControllerPortBlock.LagFlag = lagFlag;  // a version 7 block has none
  if (!io.Ok()) {  // cannot happen after the checks above
    StateImportError = io.Error();
    return 0;
  }
  if (SystemFlags.Started32x) {
    // The 32X part follows the Genesis part; the checks above made sure the
    // block holds it.
    StateIo mars = StateIo::Loader(image + sl::kGenesisPartSize, sl::kMarsPartSize);
    MarsStateFields(mars);
    if (!mars.Ok()) {
      StateImportError = mars.Error();
      return 0;
    }
  }
  if (SystemFlags.CdStarted) {
    // A playing MP3 track is decoded again ahead of the drive, unless a
    // movie plays or records (its reads wait for the decode anyway).
    StateIo cd = StateIo::Loader(image + sl::kGenesisPartSize, sl::kCdPartSize);
    CdStateFields(cd, TheMovie.Status() != kMoviePlaying && TheMovie.Status() != kMovieRecording);
    if (!cd.Ok()) {
      StateImportError = cd.Error();
      return 0;
    }
  }
  return version == 7 ? kVersion7Size : version == 8 ? kVersion8Size : need;
}

namespace {
int BuildHook(uint8_t* buffer) { return StateBuild(buffer, kStateBufferSize) != 0; }
int ImportHook(const uint8_t* buffer) { return StateImport(buffer, kStateBufferSize) != 0; }
}  // namespace

void InstallMachineStates() {
  MachineStates.Build = BuildHook;
  MachineStates.Import = ImportHook;
}
