// GYM sound log: the dump with its register snapshot, live logging and the
// player.
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "core/system.h"
#include "sound/dump_names.h"
#include "sound/sound.h"

// Writes the sound chips' register writes to a GYM file as tagged records and plays such a file
// back a frame at a time. A dump opens with a snapshot of the YM2612 registers, then
// GymWriteRecord and GymLogFrameEnd append to it until GymStopDump or a failed write. For
// playback, GymPlayStep and GymPlayPaced call GymPlayFrame, which feeds records to the chips up to
// the frame marker and renders the frame for the host's ring. Dump and player share the single
// GymFile handle.
bool GymDumping;
bool GymPlaying;
std::FILE* GymFile;
namespace {
std::string gymDumpName;  // the file of the running dump
}  // namespace

namespace {

constexpr int kRingSegments = 8;

const char* GameName() { return SoundHost.GameName ? SoundHost.GameName() : nullptr; }

// A write that fails ends the dump: a log with records missing would play
// back out of step.
void DumpWriteFailed() {
  std::fclose(GymFile);
  GymFile = nullptr;
  GymDumping = false;
  SoundShowMessage("Error in GYM dumping");
}

// Returns 0 without writing when no dump is running, and also when the write fails, by which time
// the file is already closed.
int AppendBytes(const uint8_t* bytes, size_t n) {
  if (!GymDumping || !GymFile) return 0;
  if (std::fwrite(bytes, 1, n, GymFile) != n) {
    DumpWriteFailed();
    return 0;
  }
  return 1;
}

}  // namespace

int GymWriteRecord(int kind, int first, int second) {
  uint8_t rec[3] = {static_cast<uint8_t>(kind), static_cast<uint8_t>(first),
                    static_cast<uint8_t>(second)};
  // Record length depends on the tag: three bytes for a YM2612 write, two for the PSG, one for the
  // frame marker. GymPlayFrame must read the same lengths or it loses its place.
  size_t n = (kind == kGymYm2612Part0 || kind == kGymYm2612Part1) ? 3 : kind == kGymPsg ? 2 : 1;
  return AppendBytes(rec, n);
}

void GymLogFrameEnd() {
  if (GymDumping && GymFile) GymWriteRecord(kGymEndOfFrame, 0, 0);
}

int GymStartDump() {
  if (!SystemFlags.LoadedGame) return 0;
  if (GymDumping) {
    SoundShowMessage("GYM sound is already dumping");
    return 0;
  }
  const std::string base = DumpBaseName(DumpGymPath, GameName());
  std::FILE* f = nullptr;
  for (int n = 0; n <= 99999; ++n) {
    std::string name = base + DumpSuffix(n, ".gym");
    if (name.size() > static_cast<size_t>(kGymMaxPath)) return 0;
    // The x mode makes fopen fail when the file exists, so an earlier dump is not overwritten:
    // with _000 and _001 taken, the loop settles on _002.
    f = std::fopen(ResolveProgramPath(name).c_str(), "wbx");  // relative: in the program's folder
    if (f) {
      gymDumpName = name;
      break;
    }
    if (errno != EEXIST) {
      // A missing or unwritable folder: no number will do.
      SoundShowMessage("Error in GYM dumping");
      return 0;
    }
  }
  if (!f) {
    SoundShowMessage("Too much GYM files in your GYM directory");
    GymFile = nullptr;
    return 0;
  }
  // The snapshot takes 729 bytes: 96 + 24 registers in two parts are 240 records, three more
  // follow, and each is 3 bytes. Widening the ranges means raising the buffer size too.
  uint8_t snapshot[kGymSnapshotBytes];
  size_t k = 0;
  auto rec = [&](uint8_t kind, int r, int32_t word) {
    snapshot[k++] = kind;
    snapshot[k++] = static_cast<uint8_t>(r);
    snapshot[k++] = static_cast<uint8_t>(word & 0xFF);
  };
  for (int pass = 0; pass < 2; ++pass) {
    int from = pass ? 0xA0 : 0x30, to = pass ? 0xB7 : 0x8F;
    for (int r = from; r <= to; ++r) {
      rec(kGymYm2612Part0, r, Ym2612Regs[0][r]);
      rec(kGymYm2612Part1, r, Ym2612Regs[1][r]);
    }
  }
  // These exist in part 0 only. They come last so that the voice settings are in place before key
  // register 0x28 is replayed.
  for (int r : {0x22, 0x27, 0x28}) rec(kGymYm2612Part0, r, Ym2612Regs[0][r]);
  // Both must be set before the snapshot is written, because AppendBytes refuses to write without
  // them.
  GymFile = f;
  GymDumping = true;
  if (!AppendBytes(snapshot, k)) return 0;
  SoundShowMessage(("Starting to dump GYM sound (" + DumpShownName(gymDumpName) + ")").c_str());
  return 1;
}

int GymStopDump() {
  if (!GymDumping) {
    SoundShowMessage("Already stopped");
    return 0;
  }
  bool ok = true;
  // Buffered records may be flushed only now, so the result of fclose decides whether the dump is
  // reported as complete.
  if (GymFile) ok = std::fclose(GymFile) == 0;
  GymFile = nullptr;
  GymDumping = false;
  if (SoundHost.ClearRing) SoundHost.ClearRing();
  if (!ok) {
    // The last records never reached the disk.
    SoundShowMessage("Error in GYM dumping");
    return 0;
  }
  SoundShowMessage(("GYM dump stopped (" + DumpShownName(gymDumpName) + ")").c_str());
  return 1;
}

int GymStartPlay(const char* path) {
  if (SystemFlags.LoadedGame || (SoundHost.OutputEnabled && !SoundHost.OutputEnabled())) return 0;
  if (GymPlaying) {
    SoundShowMessage("Already playing GYM");
    return 0;
  }
  // Playback is fixed to NTSC: the flag is cleared before the output restarts, and both chips get
  // NTSC clocks below.
  SystemFlags.Pal = 0;
  if (SoundHost.RestartOutput) {
    if (!SoundHost.RestartOutput()) {
      if (SoundHost.DisableOutput) SoundHost.DisableOutput();
      SoundShowMessage("Can't initialise DirectSound");
      return 0;
    }
  } else {
    SoundBuildLineTable(false);
    SoundClearMixBuffers();
  }
  if (!path) return 0;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return 0;
  if (GymFile) std::fclose(GymFile);
  GymFile = f;
  Ym2612Init(kYm2612ClockNtsc);
  PsgInit(kPsgClockNtsc);
  GymPlaying = true;
  SoundShowMessage("Starting to play GYM");
  return 1;
}

int GymStopPlay() {
  if (!GymPlaying) {
    SoundShowMessage("Already stopped");
    return 0;
  }
  if (GymFile) std::fclose(GymFile);
  GymFile = nullptr;
  if (SoundHost.ClearRing) SoundHost.ClearRing();
  GymPlaying = false;
  SoundShowMessage("Stop playing GYM");
  return 1;
}

// Returns 0 at the end of the file or in a cut record, without rendering the frame in progress.
// Bytes with an unknown tag are skipped one at a time.
int GymPlayFrame() {
  if (!GymPlaying || !GymFile) return 0;
  for (;;) {
    int kind = std::fgetc(GymFile);
    if (kind == EOF) return 0;
    if (kind == kGymYm2612Part0 || kind == kGymYm2612Part1) {
      int reg = std::fgetc(GymFile);
      int value = std::fgetc(GymFile);
      if (reg == EOF || value == EOF) return 0;  // a record cut short ends the file
      // Each part has an address port and a data port: a part 1 record goes to ports 2 and 3, and
      // the register number must be written before its value.
      uint32_t port = kind == kGymYm2612Part0 ? 0 : 2;
      Ym2612Write(port, static_cast<uint32_t>(reg));
      Ym2612Write(port + 1, static_cast<uint32_t>(value));
    } else if (kind == kGymPsg) {
      int value = std::fgetc(GymFile);
      if (value == EOF) return 0;
      PsgWrite(static_cast<uint32_t>(value));
    } else if (kind == kGymEndOfFrame) {
      break;
    }
  }
  // One frame from the start of the mix buffers, never the scratch buffer.
  SoundClearMixBuffers();
  MixPositions start{MixBufferLeft, MixBufferRight};
  PsgRender(start, SamplesPerFrame);
  if (Ym2612Enabled) Ym2612Update(start, SamplesPerFrame);
  return 1;
}

int GymPlayStep() {
  if (!GymPlayFrame()) {
    GymStopPlay();
    return 0;
  }
  if (SoundHost.WriteFrame && SoundHost.WriteSegment) {
    SoundHost.WriteFrame();
    *SoundHost.WriteSegment = (*SoundHost.WriteSegment + 1) % kRingSegments;
  }
  return 1;
}

int GymPlayPaced() {
  if (!GymPlayFrame()) {
    GymStopPlay();
    return 0;
  }
  SoundHostHooks& h = SoundHost;
  if (!h.PlaySegment || !h.WriteFrame || !h.WriteSegment) return 1;  // no ring: one frame per pass
  int32_t& write = *h.WriteSegment;
  // Wait for the play cursor to leave the write segment; a cursor that stands
  // still for 200 ms (a stalled device) ends the wait.
  using Clock = std::chrono::steady_clock;
  auto deadline = Clock::now() + std::chrono::milliseconds(200);
  while (h.PlaySegment() == write && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  int32_t play = h.PlaySegment();
  if (h.PlaySegmentField) *h.PlaySegmentField = play;
  if (play == write) return 1;
  // Fills the ring up to the segment being played, without overwriting it. With write = 6 and play
  // = 1, segments 6, 7 and 0 get the frame decoded above and two more.
  for (;;) {
    h.WriteFrame();
    write = (write + 1) % kRingSegments;
    if (write == play) return 1;
    if (!GymPlayFrame()) {
      GymStopPlay();
      return 0;
    }
  }
}
