// State files, SRAM and backup RAM files.
#include "rerecord/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/memory.h"
#include "core/rom.h"
#include "core/settings.h"
#include "core/system.h"
#include "host/main_loop.h"
#include "rerecord/frame_search.h"
#include "host/osd.h"
#include "host/present.h"
#include "host/redraw.h"
#include "host/run_state.h"
#include "host/update.h"
#include "rerecord/movie.h"
#include "rerecord/rerecord.h"
#include "rerecord/state_block.h"
#include "rerecord/state_legacy.h"
#include "segacd/cd_memory.h"
#include "segacd/segacd.h"
#include "host/shell_links.h"

int ScriptStateSlot = -1;
int StateQuietOnce;
int StateScriptDataOnly;
int StateSkipRerecordOnce;
std::string StateLoadError;
MovieStateLink MovieStates;
ScriptStateLink ScriptStates;

namespace {

// The scratch buffer shared by saving and loading.
std::vector<uint8_t>& StateBuffer() {
  static std::vector<uint8_t> buffer(state_layout::kStateBufferSize);
  return buffer;
}

// A folder path as the settings hold it, with a separator at its end.
std::string Folder(const std::string& setting) {
  std::string f = ResolveProgramPath(setting);
  if (!f.empty() && f.back() != '/') f += '/';
  return f;
}

// Reads at most limit bytes of a file; false when it cannot be opened.
bool ReadFile(const std::string& path, size_t limit, std::vector<uint8_t>& out) {
  out.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  uint8_t chunk[65536];
  size_t n;
  while (out.size() < limit && (n = std::fread(chunk, 1, std::min(sizeof chunk, limit - out.size()), f)) > 0)
    out.insert(out.end(), chunk, chunk + n);
  std::fclose(f);
  return true;
}

// What a state's messages call it: the slot number for a slot file (the
// slot passed on by StateFileName), else the name of the file without its
// folder, so that a state saved or loaded under a name of its own says which
// file it was.
std::string StateLabel(int slot, const std::string& name) {
  if (slot >= 0) return std::to_string(StateSlot);
  const size_t cut = name.find_last_of("/\\");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

// Longest movie trailer a state file may carry (about 3 hours at 60 frames).
constexpr uint64_t kMaxTrailerFrames = 1u << 20;

}  // namespace

// ---- States -----------------------------------------------------------------

std::string StateFileName() {
  const std::string folder = Folder(SavePath);
  std::error_code ec;
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  std::string name = folder + RomName;
  if (MovieBasedStateNames && TheMovie.Status() != kMovieNone && !TheMovie.FileName().empty()) {
    std::string base = TheMovie.FileName();
    size_t cut = base.find_last_of("/\\");
    if (cut != std::string::npos) base = base.substr(cut + 1);
    base = base.size() > 4 ? base.substr(0, base.size() - 4) : std::string();  // without ".kmv"
    name += " - " + base;
  }
  ScriptStateSlot = StateSlot;
  return name + ".ks" + std::to_string(StateSlot);
}

int StateSaveFile(const std::string& name) {
  const int slot = ScriptStateSlot;
  ScriptStateSlot = -1;
  if (ScriptStates.BeforeSave) ScriptStates.BeforeSave(slot, name + ".luasav");
  if (StateScriptDataOnly) {
    StateScriptDataOnly = 0;
    return 1;
  }
  std::vector<uint8_t>& buffer = StateBuffer();
  const size_t size = StateBuild(buffer.data(), buffer.size());
  if (size == 0) return 0;
  std::vector<uint8_t> file(buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(size));
  const bool movieOpen = TheMovie.Status() == kMoviePlaying || TheMovie.Status() == kMovieRecording;
  bool trailer = false;
  if (movieOpen && MovieStates.ReadFrames && FrameCount <= kMaxTrailerFrames) {
    std::vector<uint8_t> frames(uint64_t{FrameCount} * 3);
    if (MovieStates.ReadFrames(FrameCount, frames.data())) {
      file.push_back('M');
      file.insert(file.end(), frames.begin(), frames.end());
      trailer = true;
    }
  }
  if (!trailer) file.push_back(0);
  // A script's quiet save shows nothing.
  const bool quiet = StateQuietOnce != 0;
  StateQuietOnce = 0;
  // A failed write says so even for a quiet save: the old file stays.
  std::string why;
  if (!WriteFileAtomically(name, file.data(), file.size(), &why)) {
    ShowMessage("STATE " + StateLabel(slot, name) + " NOT SAVED in " + name + ": " + why, 4000);
    return 0;
  }
  if (!quiet) ShowMessage("STATE " + StateLabel(slot, name) + " SAVED", 2000);
  return 1;
}

int StateLoadFile(const std::string& name) {
  const int slot = ScriptStateSlot;
  ScriptStateSlot = -1;
  if (StateScriptDataOnly) {
    StateQuietOnce = 0;
    StateScriptDataOnly = 0;
    if (ScriptStates.AfterLoad) ScriptStates.AfterLoad(slot, name + ".luasav");
    return 1;
  }
  StateLoadError.clear();
  const size_t blockSize = StateBlockSize();
  if (blockSize == 0) {
    StateLoadError = "no game is running";
    return 0;
  }
  std::vector<uint8_t> file;
  if (!ReadFile(name, StateFileBlockBytes(blockSize, 6) + 1 + kMaxTrailerFrames * 3, file)) {
    StateLoadError = std::string("the file cannot be read: ") + std::strerror(errno);
    StateQuietOnce = 0;
    return 0;
  }
  // Everything is checked before anything changes: a state that cannot be
  // taken leaves the game, the movie and the counters as they were.
  const std::string why = StateCheck(file.data(), file.size());
  if (!why.empty()) {
    StateLoadError = why;
    ShowMessage("STATE " + StateLabel(slot, name) + " NOT LOADED: " + why, 3000);
    StateQuietOnce = 0;
    return 0;
  }
  MainLoop.SkipLagRingValid = false;
  if (MainLoop.SkipLagPending) {
    MainLoop.SkipLagPending = false;
    EmulationPaused = 1;
  }
  // A running frame search starts over from the loaded state (its trial
  // frame stays available to the result command).
  FrameSearchSteps = -1;
  if (MovieStates.BeforeLoad) MovieStates.BeforeLoad();
  const size_t used = StateImport(file.data(), file.size());
  if (used == 0) {  // not reached: StateCheck made every check of the import
    StateLoadError = StateImportError;
    ShowMessage("STATE " + StateLabel(slot, name) + " NOT LOADED: " + StateImportError, 3000);
    StateQuietOnce = 0;
    return 0;
  }
  // The movie trailer: 'M' and three bytes of each frame up to the state's.
  // It follows the block as the state's version wrote it, which is not
  // always the part the import used.
  const size_t trailerAt = std::max(used, StateFileBlockBytes(blockSize, StateBlockVersion(file.data(), file.size())));
  const bool hasTrailer = file.size() > trailerAt && file[trailerAt] == 'M';
  const uint64_t available = hasTrailer ? (file.size() - trailerAt - 1) / 3 : 0;
  int kind = 0;
  if (MovieStates.AfterLoad)
    kind = MovieStates.AfterLoad(FrameCount, hasTrailer ? file.data() + trailerAt + 1 : nullptr,
                                 static_cast<uint32_t>(std::min<uint64_t>(available, FrameCount)), hasTrailer);
  static const char* const kMessages[4] = {"LOADED", "LOADED : SWITCHED TO PLAYBACK", "LOADED : MOVIE FINISHED",
                                           "LOADED : RECORDING RESUMED"};
  if (!StateQuietOnce) ShowMessage("STATE " + StateLabel(slot, name) + " " + kMessages[kind & 3], 2000);
  if (StateSkipRerecordOnce) StateSkipRerecordOnce = 0;
  StateQuietOnce = 0;
  if (ScriptStates.AfterLoad) ScriptStates.AfterLoad(slot, name + ".luasav");
  ShellLinks.MachineMemoryChanged();
  SystemFlags.RenderPending = 1;
  RedrawScreen();
  PresentFrame();
  return 1;
}

// ---- SRAM and backup RAM ------------------------------------------------------

std::string SramFileName() { return Folder(SramPath) + RomName + ".srm"; }
std::string BramFileName() { return Folder(BramPath) + RomName + ".brm"; }

size_t SramSaveSize(const uint8_t* sram, size_t size) {
  size_t last = size;
  while (last > 0 && sram[last - 1] == 0) --last;
  if (last == 0) return 0;
  size_t k = 1;
  while (k < last) k <<= 1;
  return k;
}

int SramSaveFile() {
  const std::string name = SramFileName();
  size_t size = SramSaveSize(Sram, kSramSize);
  if (size == 0) {
    // An erased SRAM replaces an older file, so the erased save does not come
    // back at the next start; with no older file nothing is written.
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) return 0;
    size = 1;
  }
  std::string why;
  if (!WriteFileAtomically(name, Sram, size, &why)) {
    ShowMessage("SRAM not saved in " + name + ": " + why, 4000);
    return 0;
  }
  ShowMessage("SRAM saved in " + name, 2000);
  return 1;
}

int SramLoadFile() {
  std::memset(Sram, 0, kSramSize);
  std::vector<uint8_t> bytes;
  if (!ReadFile(SramFileName(), kSramSize, bytes)) return 0;
  std::memcpy(Sram, bytes.data(), bytes.size());
  ShowMessage("SRAM loaded from " + SramFileName(), 2000);
  return 1;
}

void BramWriteFormatBlock(uint32_t blocks, uint8_t out[64]) {
  std::memset(out, 0, 64);
  std::memset(out, 0x5F, 11);
  out[15] = 0x40;
  const uint32_t n = blocks >= 3 ? blocks - 3 : 0;
  for (int i = 0; i < 4; ++i) {
    out[16 + 2 * i] = static_cast<uint8_t>(n >> 8);
    out[17 + 2 * i] = static_cast<uint8_t>(n);
  }
  std::memcpy(out + 32, "SEGA_CD_ROM", 11);
  out[44] = 0x01;
  std::memcpy(out + 48, "RAM_CARTRIDGE", 13);
  std::memset(out + 61, 0x5F, 3);
}

void SramLoad() { SramLoadFile(); }
void SramSave() { SramSaveFile(); }

// ---- CD backup RAM ------------------------------------------------------------------

namespace {
uint32_t CartBytes() { return 0x2000u << std::clamp(RamCartSizeCode, 0, 3); }
}  // namespace

void BramFormat() {
  std::memset(BackupRam.Internal, 0, sizeof BackupRam.Internal);
  BramWriteFormatBlock(kBackupRamSize / 64, BackupRam.Internal + kBackupRamSize - 64);
  std::memset(BackupRam.Cart, 0, sizeof BackupRam.Cart);
  if (RamCartPlugged) BramWriteFormatBlock(CartBytes() / 64, BackupRam.Cart + CartBytes() - 64);
}

int BramSaveFile() {
  std::vector<uint8_t> bytes(BackupRam.Internal, BackupRam.Internal + kBackupRamSize);
  if (RamCartPlugged) bytes.insert(bytes.end(), BackupRam.Cart, BackupRam.Cart + CartBytes());
  const std::string name = BramFileName();
  std::string why;
  if (!WriteFileAtomically(name, bytes.data(), bytes.size(), &why)) {
    ShowMessage("BRAM not saved in " + name + ": " + why, 4000);
    return 0;
  }
  ShowMessage("BRAM saved in " + name, 2000);
  return 1;
}

int BramLoadFile() {
  BramFormat();
  std::vector<uint8_t> bytes;
  const size_t want = kBackupRamSize + (RamCartPlugged ? CartBytes() : 0);
  if (!ReadFile(BramFileName(), want, bytes)) return 0;
  // A short file leaves the rest as formatted.
  std::memcpy(BackupRam.Internal, bytes.data(), std::min<size_t>(bytes.size(), kBackupRamSize));
  if (RamCartPlugged && bytes.size() > kBackupRamSize)
    std::memcpy(BackupRam.Cart, bytes.data() + kBackupRamSize, bytes.size() - kBackupRamSize);
  ShowMessage("BRAM loaded from " + BramFileName(), 2000);
  return 1;
}

void BramSave() { BramSaveFile(); }
void BramLoad() { BramLoadFile(); }
