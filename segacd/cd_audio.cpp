/*
 * Feeds CD music to the mixer. Sectors of samples are resampled into a 4096-entry ring per
 * channel, which MixCdAudio drains while holding the read index behind the write index. MP3 tracks
 * are decoded to PCM files by one background thread that works from the top of a stack; a newer
 * request interrupts the running one, which resumes later. The main thread takes finished files
 * into CdTrackTable or reads a growing file by its path. CdTrackLock guards the stack and the
 * handover of files, FolderLock the folder.
 */
#include "segacd/cd_audio.h"

#include <mpg123.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "core/services.h"
#include "segacd/cd_image.h"
#include "segacd/cd_toc.h"
#include "segacd/cdd.h"
#include "segacd/segacd.h"
#include "sound/sound.h"

CdAudioRingRecord CdAudio = {{}, {}, 2000, 0, 0};
// DecodeTrack sets 3 at its start and leaves it when broken off, 1 for a complete PCM file, 0
// after a failure.
uint8_t TrackDecodeStates[100];
Mp3StreamRecord Mp3Stream = {99, 0, 0, 0, 0};

// ---- the rings ----

void CdAudioClearRings() {
  std::memset(CdAudio.Left, 0, sizeof CdAudio.Left);
  std::memset(CdAudio.Right, 0, sizeof CdAudio.Right);
}

void CdAudioResetIndexes() {
  CdAudio.Read = 0;
  CdAudio.Write = 2000;
}

void CdAudioWriteSector(int32_t sourceRate, const uint8_t* samples, int channels) {
  if (sourceRate <= 0 || SoundRate <= 0) return;
  // The rings restart empty with the writer 2000 samples ahead. MixCdAudio adds nothing while the
  // flag is set, so this write lets the music begin again.
  if (CdAudio.Resync) {
    CdAudio.Resync = 0;
    CdAudioClearRings();
    CdAudio.Write = (CdAudio.Read + 2000) & 4095;
  }
  const uint32_t m = static_cast<uint32_t>(SoundRate) / 75;
  if (m == 0) return;
  // A 16.16 fixed-point step through a sector of 1/75 second. From 44100 to 22050 Hz, 588 samples
  // fill 294 slots: the step is 131072, so every second sample is taken.
  const uint32_t step = (static_cast<uint32_t>(sourceRate / 75) * 65536u) / m;
  const uint32_t sourceCount = static_cast<uint32_t>(sourceRate / 75);  // samples per channel in the sector
  uint32_t a = 0;
  auto sample = [&](uint32_t i) {
    return static_cast<int32_t>(static_cast<int16_t>(samples[2 * i] | samples[2 * i + 1] << 8));
  };
  for (uint32_t k = 0; k < m; ++k) {
    const uint32_t s = std::min(a >> 16, sourceCount - 1);
    int32_t& l = CdAudio.Left[CdAudio.Write & 4095];
    int32_t& r = CdAudio.Right[CdAudio.Write & 4095];
    if (channels == 2) {
      l = sample(2 * s);
      r = sample(2 * s + 1);
    } else {
      l = r = sample(s);
    }
    CdAudio.Write = (CdAudio.Write + 1) & 4095;
    a += step;
  }
}

void MixCdAudio(int32_t* left, int32_t* right) {
  if ((CdDriveControl & kCdDataFlag) || !(CddState.DriveFlags & kDrivePlayFlag) || CdAudio.Resync) return;
  const int32_t n = std::clamp(SamplesPerFrame, 0, kMixBufferSamples);
  // The mask carries the lead over the wrap: Write 100 and Read 4000 give 196. Being under 500,
  // that moves Read back to 2000, and older samples are replayed.
  const int32_t distance = (CdAudio.Write - CdAudio.Read) & 4095;
  if (distance < 500)
    CdAudio.Read = (CdAudio.Read - 2000) & 4095;
  else if (distance > 3500)
    CdAudio.Read = (CdAudio.Read + 2000) & 4095;
  if (!CddaEnabled) {
    CdAudio.Read = (CdAudio.Read + n) & 4095;
    return;
  }
  // Scaled as it is mixed: a sample the resync replays keeps its level.
  const int32_t volume = std::clamp(CddaVolume, 0, 511);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t at = (CdAudio.Read + i) & 4095;
    left[i] += (CdAudio.Left[at] * volume) >> 8;
    right[i] += (CdAudio.Right[at] * volume) >> 8;
  }
  CdAudio.Read = (CdAudio.Read + n) & 4095;
}

// ---- the frame scanner ----

namespace {

const int kRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
const int kBitrates[2][16] = {{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
                              {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};

// ReadHeader puts the file's first byte in the low bits, so the eleven sync bits are byte 0 and
// the top three bits of byte 1.
bool IsSync(uint32_t h) { return (h & 0xE0FF) == 0xE0FF; }

int HeaderRate(uint32_t h, Mp3FrameFields& f) {
  const bool bit12 = h & (1u << 12), bit11 = h & (1u << 11);
  f.Mpeg25 = !bit12;
  f.Lsf = bit12 && bit11 ? 0 : 1;
  const int row = !bit12 ? 2 : bit11 ? 0 : 1;
  f.RateIndex = (h >> 18) & 3;
  if (f.RateIndex == 3) return row < 2 ? kRates[row + 1][0] : 0;  // MPEG 2.5's reserved rate: unusable
  return kRates[row][f.RateIndex];
}

uint32_t ReadHeader(std::FILE* f, int64_t at, bool& ok) {
  uint8_t b[4];
  ok = fseeko(f, at, SEEK_SET) == 0 && std::fread(b, 1, 4, f) == 4;
  return ok ? uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24 : 0;
}

// Walks the frames; stops when the running time passes target (target < 0:
// the whole file). Returns the last header's offset; total gets the time.
int64_t WalkFrames(std::FILE* f, int64_t target, float& total) {
  total = 0.0f;
  int64_t last = 0;
  int64_t pos = 0;
  bool ok;
  uint32_t h = ReadHeader(f, pos, ok);
  while (ok) {
    if (IsSync(h)) {
      last = pos;
      Mp3FrameFields fields{};
      const float ms = Mp3HeaderFrameMs(h, fields);
      if (ms <= 0.0f) return last;
      // Sums sectors of 1/75 second, hence 0.075 per millisecond: a frame of 26.06 ms adds about
      // 1.95.
      total += ms * 0.075f;
      pos = pos + std::max(fields.FrameSizeMinus4 + 4, 4);
      h = ReadHeader(f, pos, ok);
      // The total is cut to whole sectors first. With a first frame of 1.95 sectors, target 0
      // returns that frame, which is how DecodeMp3File finds where the music starts.
      if (target >= 0 && static_cast<int64_t>(total) > target) return last;
      continue;
    }
    ++pos;
    h = ReadHeader(f, pos, ok);
  }
  return last;
}

}  // namespace

int Mp3HeaderBitrate(uint32_t h, Mp3FrameFields& f) {
  const bool bit12 = h & (1u << 12), bit11 = h & (1u << 11);
  f.Lsf = bit12 && bit11 ? 0 : 1;
  f.BitrateIndex = (h >> 20) & 15;
  return kBitrates[f.Lsf][f.BitrateIndex];
}

float Mp3HeaderFrameMs(uint32_t h, Mp3FrameFields& f) {
  const int rate = HeaderRate(h, f);
  const int kbps = Mp3HeaderBitrate(h, f);
  f.Padding = (h >> 17) & 1;
  // Free-format and reserved headers give no size, and the 0 ms makes WalkFrames stop.
  if (rate == 0 || kbps == 0) {
    f.FrameSizeMinus4 = 0;
    return 0.0f;
  }
  // 128 kbit/s at 44100 Hz gives 417 bytes plus padding. The shift by Lsf halves the size, as MPEG
  // 2 and 2.5 frames hold half as many samples.
  const int size = kbps * 144000 / (rate << f.Lsf) + f.Padding;
  f.FrameSizeMinus4 = size - 4;
  if (kbps / 8 == 0) return 0.0f;
  return static_cast<float>(size) / static_cast<float>(kbps / 8);
}

int64_t Mp3FrameOffsetAtSector(std::FILE* f, int32_t sector) {
  if (sector < 0 || !f) return 0;
  float total;
  return WalkFrames(f, sector, total);
}

float Mp3LengthInSectors(std::FILE* f) {
  float total = 0.0f;
  if (f) WalkFrames(f, -1, total);
  return total;
}

int32_t Mp3FirstFrameBitrate(std::FILE* f) {
  if (!f) return -1;
  int64_t pos = 0;
  bool ok;
  uint32_t h = ReadHeader(f, pos, ok);
  while (ok) {
    if (IsSync(h)) {
      Mp3FrameFields fields{};
      return Mp3HeaderBitrate(h, fields) * 1000;
    }
    h = ReadHeader(f, ++pos, ok);
  }
  return -1;
}

// ---- decoding ----

namespace {

std::once_flag Mpg123Once;
bool Mpg123Ready;

mpg123_handle* NewDecoder() {
  std::call_once(Mpg123Once, [] { Mpg123Ready = mpg123_init() == MPG123_OK; });
  if (!Mpg123Ready) return nullptr;
  int err = 0;
  mpg123_handle* mh = mpg123_new(nullptr, &err);
  if (!mh) return nullptr;
  // Output is fixed at 44100 Hz, 16-bit stereo, whatever the track's own format: 176400 bytes a
  // second, or 2352 for each of 75 sectors, which OpenTrackPcmAt's offsets rely on.
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_FORCE_STEREO | MPG123_QUIET, 0.0);
  mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
  mpg123_param(mh, MPG123_FORCE_RATE, 44100, 0.0);
  mpg123_format_none(mh);
  mpg123_format(mh, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
  if (mpg123_open_feed(mh) != MPG123_OK) {
    mpg123_delete(mh);
    return nullptr;
  }
  return mh;
}

std::mutex CdTrackLock;
std::condition_variable DecodeIdle;
struct Request {
  int Index;
  int64_t Size;
};
std::vector<Request> DecodeStack;
int CurrentIndex = -1;
bool Idle = true;
std::thread DecodeThread;
// Breaks off the running decode, which polls it without the lock. WantedTrack names the track to
// give way to, or -1 to stop altogether.
volatile uint8_t AbortFlag;
std::atomic<int> WantedTrack{-1};
std::atomic<bool> MainWaiting{false};
// The decoded files this run made, which alone are ever deleted.
bool CreatedFiles[100];
// A decoded file handed over by the thread, taken by the main thread.
std::FILE* FinishedFile[100];

std::string& OwnFolder() {
  static std::string folder;
  return folder;
}
// Set when the folder is this module's own (no shell folder): removed again
// once its files are gone.
bool MadeOwnFolder;

// Guards OwnFolder and MadeOwnFolder: the folder is asked for by the main
// thread and by the decoding thread.
std::mutex FolderLock;

// The folder of the decoded files. QueueTrackDecode asks for it on the main
// thread before any decoding starts, so that the shell's folder (which only
// the main thread may make) is settled before the thread reads it.
std::string PcmFolder() {
  std::lock_guard<std::mutex> lock(FolderLock);
  std::string& folder = OwnFolder();
  if (!folder.empty()) return folder;
  std::string base = Shell.TempFolder ? Shell.TempFolder() : std::string();
  if (base.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    // If mkdtemp fails the folder stays empty, TrackPcmPath returns an empty path and nothing is
    // decoded; the next call tries again.
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/kivo-cd-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back(0);
    if (mkdtemp(buf.data())) base = std::string(buf.data()) + "/", MadeOwnFolder = true;
  }
  folder = base;
  return folder;
}

bool FileLength(const std::string& path, int64_t& length) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  length = st.st_size;
  return true;
}

bool TrackIsMp3(int index) { return index >= 0 && index < 100 && CdTrackTable[index].Kind == kTrackMp3; }

// The decode of one track (decode thread).
void DecodeTrack(int index) {
  if (index < 0 || index > 99 || !TrackIsMp3(index)) return;
  if (Shell.ShowMessageFromThread) {
    char text[64];
    std::snprintf(text, sizeof text, "Loading track %02d MP3", index + 1);
    Shell.ShowMessageFromThread(text, 100);
  }
  if (AbortFlag) return;
  const std::string path = TrackPcmPath(index);
  if (path.empty()) return;
  std::FILE* out = nullptr;
  {
    std::lock_guard<std::mutex> lock(CdTrackLock);
    // A decode broken off earlier left state 3 and a partial file, whose bytes are kept and added
    // to. Otherwise the file is emptied. Both modes allow reading, since the handle later becomes
    // the track's PcmFile.
    const bool resume = TrackDecodeStates[index] == 3 && CreatedFiles[index];
    out = std::fopen(path.c_str(), resume ? "r+b" : "w+b");
    if (out) CreatedFiles[index] = true;
    TrackDecodeStates[index] = 3;
  }
  bool good = false;
  if (out) {
    std::FILE* in = std::fopen(CdTrackTable[index].FileName, "rb");
    if (in) {
      // DecodeMp3File returns true even when broken off, so an abort for another track is ruled
      // out separately.
      good = DecodeMp3File(in, out, &AbortFlag) && !(AbortFlag && WantedTrack.load() != index);
      std::fclose(in);
    }
    if (std::ferror(out)) good = false;
  }
  std::lock_guard<std::mutex> lock(CdTrackLock);
  if (AbortFlag && WantedTrack.load() != index) {
    if (out) std::fclose(out);
    return;
  }
  if (good) {
    std::fflush(out);
    FinishedFile[index] = out;
    TrackDecodeStates[index] = 1;
  } else {
    if (out) std::fclose(out);
    TrackDecodeStates[index] = 0;
  }
}

void ThreadBody() {
  std::unique_lock<std::mutex> lock(CdTrackLock);
  while (!DecodeStack.empty()) {
    Request r = DecodeStack.back();
    DecodeStack.pop_back();
    CurrentIndex = r.Index;
    lock.unlock();
    DecodeTrack(r.Index);
    lock.lock();
    if (AbortFlag) {
      // The interrupted request goes back just below the newest. With 5 waiting and 2 running, a
      // request for 7 turns the stack into 5, 2, 7: 7 runs first, then 2 resumes, then 5.
      if (!DecodeStack.empty() && DecodeStack.back().Index != r.Index && WantedTrack.load() >= 0)
        DecodeStack.insert(DecodeStack.end() - 1, r);
      AbortFlag = 0;
    }
    CurrentIndex = -1;
  }
  Idle = true;
  DecodeIdle.notify_all();
}

void StartThreadLocked() {
  Idle = false;
  if (DecodeThread.joinable()) return;
  DecodeThread = std::thread(ThreadBody);
}

// The main thread takes a finished file from the thread.
void CollectFinished(int index) {
  std::lock_guard<std::mutex> lock(CdTrackLock);
  if (FinishedFile[index]) {
    if (!CdTrackTable[index].PcmFile)
      CdTrackTable[index].PcmFile = FinishedFile[index];
    else
      std::fclose(FinishedFile[index]);
    FinishedFile[index] = nullptr;
  }
}

void JoinIfIdle() {
  bool idle;
  {
    std::lock_guard<std::mutex> lock(CdTrackLock);
    idle = Idle;
  }
  if (idle && DecodeThread.joinable()) DecodeThread.join();
}

}  // namespace

bool DecodeMp3File(std::FILE* in, std::FILE* out, const volatile uint8_t* abort) {
  mpg123_handle* mh = NewDecoder();
  if (!mh) return false;
  const int64_t start = Mp3FrameOffsetAtSector(in, 0);
  fseeko(out, 0, SEEK_END);
  const int64_t existing = ftello(out);
  fseeko(in, start, SEEK_SET);
  int64_t produced = 0;
  unsigned chunks = 0;
  uint8_t input[2352];
  bool fine = true;
  for (;;) {
    if (abort && *abort) break;
    const size_t got = std::fread(input, 1, sizeof input, in);
    if (got > 0 && mpg123_feed(mh, input, got) != MPG123_OK) {
      fine = false;
      break;
    }
    for (;;) {
      off_t frameNumber;
      unsigned char* audio = nullptr;
      size_t bytes = 0;
      const int r = mpg123_decode_frame(mh, &frameNumber, &audio, &bytes);
      if (r == MPG123_NEW_FORMAT) continue;
      if (r != MPG123_OK) break;
      if (bytes > 0) {
        const int64_t end = produced + static_cast<int64_t>(bytes);
        // A resumed decode starts again at the first frame and drops what the file holds. With
        // 10000 bytes present and 4608-byte frames, two are skipped and the third, ending at
        // 13824, is written from its byte 784 on.
        if (end > existing) {
          const int64_t skip = std::max<int64_t>(existing - produced, 0);
          std::fwrite(audio + skip, 1, bytes - static_cast<size_t>(skip), out);
          // OpenTrackPcmAt goes by the file's length, so new data must leave the buffer at once.
          std::fflush(out);
        }
        produced = end;
      }
    }
    if (got == 0) break;
    // Sleeping 10 ms after every 16 chunks leaves processor time to the rest of the program,
    // unless the main thread is waiting for this data.
    if (!MainWaiting.load()) {
      if (++chunks % 16 == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      else
        std::this_thread::yield();
    }
  }
  mpg123_delete(mh);
  return fine;
}

std::string TrackPcmPath(int index) {
  const std::string folder = PcmFolder();
  if (folder.empty() || index < 0 || index > 99) return "";
  char name[64];
  // The process id keeps programs sharing a folder apart; index 0 is named track01.
  std::snprintf(name, sizeof name, "kivo%d-track%02d.pcm", static_cast<int>(getpid()), index + 1);
  return folder + name;
}

void QueueTrackDecode(int index) {
  if (index < 0 || index > 99) return;
  CollectFinished(index);
  if (CdTrackTable[index].PcmFile || !TrackIsMp3(index)) return;
  PcmFolder();
  // An ended thread stays joinable and StartThreadLocked would not replace it, so it is joined
  // first, before CdTrackLock, which JoinIfIdle takes itself.
  JoinIfIdle();
  std::lock_guard<std::mutex> lock(CdTrackLock);
  if (!Idle) {
    if (CurrentIndex == index) return;
    WantedTrack = index;
    AbortFlag = 1;
  }
  if (DecodeStack.empty() || DecodeStack.back().Index != index) DecodeStack.push_back(Request{index, 0});
  StartThreadLocked();
}

void QueueAllTrackDecodes() {
  for (int k = 0; k < 100; ++k)
    if (TrackDecodeStates[k] > 1) QueueTrackDecode(k);
  std::lock_guard<std::mutex> lock(CdTrackLock);
  for (Request& r : DecodeStack) {
    int64_t length = 0;
    r.Size = CdTrackTable[r.Index].FileName[0] && FileLength(CdTrackTable[r.Index].FileName, length) ? length : 0;
  }
  // Requests are taken from the back, so files of 9, 3 and 5 MB are decoded in the order 3, 5, 9.
  // A file whose length cannot be read counts as 0 and comes first.
  std::stable_sort(DecodeStack.begin(), DecodeStack.end(), [](const Request& a, const Request& b) { return a.Size > b.Size; });
}

void StopTrackDecoding() {
  {
    std::unique_lock<std::mutex> lock(CdTrackLock);
    while (!Idle) {
      // At -1 ThreadBody does not put the broken-off request back, and with the stack cleared it
      // runs out of work.
      WantedTrack = -1;
      AbortFlag = 1;
      DecodeStack.clear();
      DecodeIdle.wait_for(lock, std::chrono::milliseconds(10));
    }
    AbortFlag = 0;
  }
  if (DecodeThread.joinable()) DecodeThread.join();
  for (int k = 0; k < 100; ++k) CollectFinished(k);
}

void WaitTrackDecodes() {
  {
    std::unique_lock<std::mutex> lock(CdTrackLock);
    DecodeIdle.wait(lock, [] { return Idle; });
  }
  if (DecodeThread.joinable()) DecodeThread.join();
  for (int k = 0; k < 100; ++k) CollectFinished(k);
}

int StartMp3Track(int index, int32_t, int) {
  if (index > 99 || index < 0) return -1;
  Mp3Stream.Track = static_cast<int8_t>(index);
  if (!CdTrackTable[index].File) {
    Mp3Stream.Position = 0;
    return -1;
  }
  // Every run reads the decoded files, so play starts the decode.
  QueueTrackDecode(index);
  return 0;
}

std::FILE* OpenTrackPcmAt(int index, int64_t& offset, bool& temporary) {
  temporary = false;
  offset = 0;
  if (index < 0 || index > 99) return nullptr;
  const int t = TrackOfLba(CddState.CurrentLba);
  // Follows the drive's current sector, not index: ten sectors into its track gives 23536. A
  // position before the track gives 0. The handle is not moved there; the caller gets the offset.
  offset = std::max<int64_t>(int64_t(CddState.CurrentLba - TrackStartLba(t)) * 2352 + 16, 0);
  CollectFinished(index);
  if (CdTrackTable[index].PcmFile) return CdTrackTable[index].PcmFile;
  MainWaiting = true;
  QueueTrackDecode(index);
  const std::string path = TrackPcmPath(index);
  const auto begin = std::chrono::steady_clock::now();
  bool cleared = false;
  std::FILE* result = nullptr;
  for (;;) {
    int64_t length = 0;
    // One whole sector past the offset is enough, so playback need not wait for the full track.
    // The file is opened a second time by path, and temporary tells this handle from the table's
    // own.
    if (!path.empty() && FileLength(path, length) && length >= offset + 2352) {
      result = std::fopen(path.c_str(), "rb");
      temporary = result != nullptr;
      break;
    }
    bool idle;
    {
      std::lock_guard<std::mutex> lock(CdTrackLock);
      idle = Idle;
    }
    // No more data will come: the result is the finished file, however short, or null after a
    // failure.
    if (idle) {
      JoinIfIdle();
      CollectFinished(index);
      result = CdTrackTable[index].PcmFile;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!cleared && std::chrono::steady_clock::now() - begin >= std::chrono::milliseconds(125)) {
      cleared = true;
      if (Shell.ClearSoundOutput) Shell.ClearSoundOutput();
    }
  }
  MainWaiting = false;
  return result;
}

void DeleteTrackFile(int index) {
  if (index < 0 || index > 99 || !CreatedFiles[index]) return;
  const std::string path = TrackPcmPath(index);
  if (!path.empty()) unlink(path.c_str());
  CreatedFiles[index] = false;
}

void DeleteTrackFiles() {
  // The files go first, as rmdir removes only an empty folder, and FolderLock is taken after them,
  // as TrackPcmPath locks it too. Clearing the name lets PcmFolder make a new folder.
  for (int k = 0; k < 100; ++k) DeleteTrackFile(k);
  std::lock_guard<std::mutex> lock(FolderLock);
  if (MadeOwnFolder && !OwnFolder().empty()) {
    rmdir(OwnFolder().c_str());
    OwnFolder().clear();
    MadeOwnFolder = false;
  }
}

// Track keeps its value, and queued decodes are not touched.
void Mp3ResetStream() {
  Mp3Stream.Position = 0;
  Mp3Stream.ReadPosition = 0;
  Mp3Stream.BufferCount = 0;
  Mp3Stream.EndOfData = 0;
}
