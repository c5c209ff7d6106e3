// RIFF WAVE writer and the WAV dump of the game's sound.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/system.h"
#include "sound/dump_names.h"
#include "sound/sound.h"

// Sound is written as WAVE files whose sizes are filled in at the end. A file passes through
// WavCreateFile, WavStartData, any number of WavWriteBytes calls and WavCloseFile, with WavFile
// carrying the handle, the data chunk's offset and the byte count between them. The dump keeps one
// such file in WavDump and appends a converted mix frame per call while WavDumping is set. Chunks
// from another WAVE file can be copied in between header and data.
bool WavDumping;
WavDumpState WavDump;

namespace {

void Le16(uint8_t* b, uint16_t v) {
  b[0] = v & 0xFF;
  b[1] = v >> 8;
}
void Le32(uint8_t* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[i] = (v >> (8 * i)) & 0xFF;
}

bool WriteAll(std::FILE* f, const void* bytes, size_t n) {
  return std::fwrite(bytes, 1, n, f) == n;
}

// Leaves the file position just after the patched word, so it suits only a file that gets no more
// appended data.
bool PatchWord(std::FILE* f, long offset, uint32_t value) {
  uint8_t b[4];
  Le32(b, value);
  return std::fseek(f, offset, SEEK_SET) == 0 && WriteAll(f, b, 4);
}

// Largest data chunk whose sizes still fit the 32-bit RIFF fields.
constexpr uint32_t kMaxDataBytes = 0xFFFFFFFFu - kWavHeaderBytes;

}  // namespace

// 16-bit PCM at the current settings: 44100 Hz stereo gives a blockAlign of 4 and 176400 bytes per
// second.
WavFormat WavOutputFormat() {
  WavFormat f{};
  f.formatTag = 1;
  f.channels = SoundStereo ? 2 : 1;
  f.samplesPerSec = static_cast<uint32_t>(SoundEffectiveRate());
  f.blockAlign = static_cast<uint16_t>(2 * f.channels);
  f.avgBytesPerSec = f.samplesPerSec * f.blockAlign;
  f.bitsPerSample = 16;
  return f;
}

// Tries numbered names until one is free. If no file could be opened, out.file stays null; if the
// header write fails, the file stays open in out and the caller still has to close it.
int WavCreateFile(const WavFormat& format, const std::string& prefix, WavFile& out) {
  out = WavFile{};
  std::FILE* f = nullptr;
  for (int k = 0;; ++k) {
    if (k > 99999) return WavErrorTooManyFiles;
    std::string name = prefix + DumpSuffix(k, ".wav");
    if (name.size() > static_cast<size_t>(kWavMaxName)) return WavErrorNameTooLong;
    // Created only when no file of that name exists, so nothing is overwritten;
    // a relative name is taken against the program's folder.
    f = std::fopen(ResolveProgramPath(name).c_str(), "w+bx");
    if (f) {
      out.name = name;
      break;
    }
    // Only a taken name is worth another number; an error such as a missing folder ends the
    // search.
    if (errno != EEXIST) return WavErrorCannotWrite;
  }
  uint8_t h[48] = {};
  std::memcpy(h, "RIFF", 4);
  std::memcpy(h + 8, "WAVE", 4);
  std::memcpy(h + 12, "fmt ", 4);
  Le32(h + 16, 16);
  Le16(h + 20, format.formatTag);
  Le16(h + 22, format.channels);
  Le32(h + 24, format.samplesPerSec);
  Le32(h + 28, format.avgBytesPerSec);
  Le16(h + 32, format.blockAlign);
  Le16(h + 34, format.bitsPerSample);
  std::memcpy(h + 36, "fact", 4);
  Le32(h + 40, 4);
  // The sample count is unknown until the end; WavCloseFile overwrites this word at offset 44, and
  // the RIFF size at offset 4.
  Le32(h + 44, 0xFFFFFFFFu);
  out.file = f;
  if (!WriteAll(f, h, sizeof h)) {
    out.failed = true;
    return WavErrorCannotWrite;
  }
  return kWavOk;
}

int WavStartData(WavFile& file) {
  if (!file.file) return WavErrorCannotWrite;
  uint8_t h[8] = {'d', 'a', 't', 'a', 0, 0, 0, 0};
  // The offset is remembered because copied chunks may stand between the 48-byte header and the
  // data chunk.
  file.dataChunkAt = std::ftell(file.file);
  if (file.dataChunkAt < 0 || !WriteAll(file.file, h, sizeof h)) {
    file.failed = true;
    return WavErrorCannotWrite;
  }
  file.dataBytes = 0;
  return kWavOk;
}

int WavWriteBytes(WavFile& file, const void* bytes, uint32_t length) {
  if (!file.file) return WavErrorCannotWrite;
  // Comparing with the room left, not with a sum, avoids 32-bit overflow. A refused block writes
  // nothing and does not mark the file as failed.
  if (length > kMaxDataBytes - file.dataBytes) return WavErrorCannotWrite;
  if (!WriteAll(file.file, bytes, length)) {
    file.failed = true;
    return WavErrorCannotWrite;
  }
  file.dataBytes += length;
  return kWavOk;
}

// A file that is not open counts as success, so closing twice does no harm. For one stereo PAL
// frame at 44100 Hz (3528 data bytes, no extra chunks) the file is 3584 bytes long, and the
// patches write 3576, 882 and 3528.
int WavCloseFile(WavFile& file, uint32_t sampleCount) {
  if (!file.file) return kWavOk;
  std::FILE* f = file.file;
  bool ok = std::fflush(f) == 0 && std::fseek(f, 0, SEEK_END) == 0;
  const long end = ok ? std::ftell(f) : -1;
  ok = ok && end >= kWavHeaderBytes && file.dataChunkAt >= 48;
  ok = ok && PatchWord(f, 4, static_cast<uint32_t>(end - 8));
  ok = ok && PatchWord(f, 44, sampleCount);
  ok = ok && PatchWord(f, file.dataChunkAt + 4, file.dataBytes);
  // fclose stands first so that the handle is released even when a patch failed.
  ok = (std::fclose(f) == 0) && ok;
  file.file = nullptr;
  return ok ? kWavOk : WavErrorCannotWrite;
}

int WavSaveFile(const WavFormat& format, const std::string& prefix, const void* bytes,
                uint32_t length, uint32_t sampleCount) {
  WavFile f;
  int err = WavCreateFile(format, prefix, f);
  if (err == kWavOk) err = WavStartData(f);
  if (err == kWavOk) err = WavWriteBytes(f, bytes, length);
  // Closing happens on every path, and an earlier error takes precedence over the one from
  // closing.
  int closeErr = WavCloseFile(f, sampleCount);
  return err != kWavOk ? err : closeErr;
}

int WavDescendRiff(std::FILE* in, WavChunk& riff) {
  uint8_t h[12];
  if (!in || std::fseek(in, 0, SEEK_SET) != 0 || std::fread(h, 1, 12, in) != 12 ||
      std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVE", 4) != 0)
    return WavErrorCannotRead;
  std::memcpy(riff.id, h, 4);
  riff.size = uint32_t{h[4]} | uint32_t{h[5]} << 8 | uint32_t{h[6]} << 16 | uint32_t{h[7]} << 24;
  // The RIFF data is taken to begin at the form type "WAVE", so the first inner chunk lies 4 bytes
  // further on.
  riff.dataStart = 8;
  return kWavOk;
}

int WavCopyChunk(const WavChunk& chunk, WavFile& out, std::FILE* in) {
  if (!out.file || !in) return 0;
  // The chunk must lie inside the input, whatever its header claims.
  if (std::fseek(in, 0, SEEK_END) != 0) return 0;
  const long size = std::ftell(in);
  if (chunk.dataStart < 0 || size < chunk.dataStart ||
      static_cast<unsigned long>(size - chunk.dataStart) < chunk.size)
    return 0;
  // Chunks are padded to even length: 5 bytes are written as 6, the last one zero, while the
  // header still says 5.
  std::vector<uint8_t> bytes(chunk.size + (chunk.size & 1), 0);
  if (std::fseek(in, chunk.dataStart, SEEK_SET) != 0 ||
      std::fread(bytes.data(), 1, chunk.size, in) != chunk.size)
    return 0;
  uint8_t h[8];
  std::memcpy(h, chunk.id, 4);
  Le32(h + 4, chunk.size);
  if (!WriteAll(out.file, h, 8) || !WriteAll(out.file, bytes.data(), bytes.size())) {
    out.failed = true;
    return 0;
  }
  return 1;
}

// Copies the DISP and plst chunks and passes over the rest. A chunk that cannot be copied is
// skipped without an error, and the input ends up at its first inner chunk again.
int WavCopyExtraChunks(const WavChunk& riff, WavChunk& chunk, std::FILE* in, WavFile& out) {
  const long first = riff.dataStart + 4;  // past the form type
  if (!in || std::fseek(in, first, SEEK_SET) != 0) return WavErrorCannotRead;
  const long end = riff.dataStart + static_cast<long>(riff.size);
  long at = first;
  uint8_t h[8];
  // The walk keeps its own offset and seeks every time, because WavCopyChunk moves the input's
  // position.
  while (at + 8 <= end && std::fseek(in, at, SEEK_SET) == 0 && std::fread(h, 1, 8, in) == 8) {
    std::memcpy(chunk.id, h, 4);
    chunk.size = uint32_t{h[4]} | uint32_t{h[5]} << 8 | uint32_t{h[6]} << 16 | uint32_t{h[7]} << 24;
    chunk.dataStart = at + 8;
    // A 5-byte chunk with its header at 12 has its data at 20, and the next header is at 26.
    const long next = chunk.dataStart + static_cast<long>(chunk.size) + (chunk.size & 1);
    // A chunk claiming to reach past the RIFF data ends the walk; what was copied before it
    // remains.
    if (chunk.dataStart + static_cast<long>(chunk.size) > end) break;
    if (std::memcmp(chunk.id, "DISP", 4) == 0 || std::memcmp(chunk.id, "plst", 4) == 0)
      WavCopyChunk(chunk, out, in);
    at = next;
  }
  if (std::fseek(in, first, SEEK_SET) != 0) return WavErrorCannotRead;
  return kWavOk;
}

int WavStartDump() {
  // The chips run with every game frame, so a dump needs a game but no sound
  // device: its frames are taken from the mix, not from the output ring.
  if (!SystemFlags.LoadedGame) return 0;
  if (WavDumping) {
    SoundShowMessage("WAV sound is already dumping");
    return 0;
  }
  const char* game = SoundHost.GameName ? SoundHost.GameName() : nullptr;
  std::string prefix = DumpBaseName(DumpPath, game);
  WavDump.format = WavOutputFormat();
  WavDump.samplesWritten = 0;
  int err = WavCreateFile(WavDump.format, prefix, WavDump.file);
  if (err == kWavOk) err = WavStartData(WavDump.file);
  if (err != kWavOk) {
    // The file created so far stays on disk, with its header sizes written.
    WavCloseFile(WavDump.file, 0);
    SoundShowMessage("Error in WAV dumping");
    return 0;
  }
  SoundShowMessage(("Starting to dump WAV sound (" + DumpShownName(WavDump.file.name) + ")").c_str());
  // Set only once the header and data chunk are in place, since WavWriteFrame relies on this flag
  // alone.
  WavDumping = true;
  return 1;
}

int WavWriteFrame() {
  if (!WavDumping) return 0;
  // The header holds the format of the dump's start: frames of another rate or
  // channel count end the dump instead of corrupting it.
  WavFormat now = WavOutputFormat();
  if (now.channels != WavDump.format.channels ||
      now.samplesPerSec != WavDump.format.samplesPerSec) {
    WavStopDump();
    return 0;
  }
  // Room for the longest frame in stereo; a mono frame uses the first half at most.
  int16_t pcm[2 * kMixBufferSamples];
  const bool stereo = WavDump.format.channels == 2;
  SoundConvertFrame(pcm, stereo);
  const uint32_t n = static_cast<uint32_t>(std::clamp(SamplesPerFrame, 0, kMixBufferSamples));
  const uint32_t bytes = n * (stereo ? 4 : 2);
  if (WavWriteBytes(WavDump.file, pcm, bytes) != kWavOk) {
    SoundShowMessage("Error in WAV dumping");
    if (WavDump.file.dataBytes + bytes > kMaxDataBytes) WavStopDump();  // the file is full
    return 0;
  }
  // Counts samples per channel, not single values; this total goes into the fact chunk on closing.
  WavDump.samplesWritten += n;
  return 1;
}

void WavDumpFrame() { WavWriteFrame(); }

int WavStopDump() {
  if (!WavDumping) {
    SoundShowMessage("Already stopped");
    return 0;
  }
  const std::string name = WavDump.file.name;
  int err = WavCloseFile(WavDump.file, WavDump.samplesWritten);
  // Cleared whether or not closing succeeded, because the handle is gone either way and a new dump
  // must be able to start.
  WavDumping = false;
  if (err != kWavOk) {
    SoundShowMessage("Error in WAV dumping");
    return 0;
  }
  SoundShowMessage(("WAV dump stopped (" + DumpShownName(name) + ")").c_str());
  return 1;
}
