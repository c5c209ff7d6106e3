// WAV writer and dump: frames of a register stream written as a WAV file and
// parsed back.
#include "dump_fixture.h"

using namespace sound_test;

namespace {

// Little-endian read: bytes FF FF FF 7F give 0x7FFFFFFF. The top byte is widened to uint32_t
// first, because a byte of 0x80 or more shifted by 24 as a signed int would run into the sign bit.
// Indexing is unchecked, so o + 3 must lie inside the buffer.
uint32_t U32(const std::vector<uint8_t>& b, size_t o) {
  return b[o] | b[o + 1] << 8 | b[o + 2] << 16 | uint32_t(b[o + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t o) { return uint16_t(b[o] | b[o + 1] << 8); }
std::string Tag(const std::vector<uint8_t>& b, size_t o) {
  return std::string(b.begin() + o, b.begin() + o + 4);
}

// A recorded register stream: (frame, line, port, value), FM and PSG.
struct StreamWrite {
  // Ports 0 to 3 go to the FM chip, even ones taking a register number and odd ones its value;
  // port 4 goes to the PSG.
  int frame, line, port, value;
};
// Entries have to be in playing order, by frame and then by line, because Play looks only at the
// next one.
std::vector<StreamWrite> RecordedStream() {
  std::vector<StreamWrite> s;
  // One register write becomes two port writes at the same time: register 0xB0 of part 0 is pushed
  // as port 0 = 0xB0, then port 1 = val.
  auto ym = [&](int f, int l, int part, int reg, int val) {
    s.push_back({f, l, part * 2, reg});
    s.push_back({f, l, part * 2 + 1, val});
  };
  const int fnums[4] = {0x26A, 0x2B4, 0x309, 0x33A};
  for (int c = 0; c < 3; ++c) {
    ym(0, 0, 0, 0xB0 + c, 0x3A);
    // Channel 1 sounds on the left only (0x80), the others on both sides (0xC0). The stereo check
    // that left and right differ rests on this.
    ym(0, 0, 0, 0xB4 + c, c == 1 ? 0x80 : 0xC0);
    for (int op = 0; op < 4; ++op) {
      ym(0, 0, 0, 0x30 + 4 * op + c, 1 + op);
      // 0x3A above selects algorithm 2, where only the last operator is heard. It gets the lower
      // attenuation, 0x08; the other three modulate at 0x22.
      ym(0, 0, 0, 0x40 + 4 * op + c, op == 3 ? 0x08 : 0x22);
      ym(0, 0, 0, 0x50 + 4 * op + c, 0x1F);
      ym(0, 0, 0, 0x60 + 4 * op + c, 0x08);
      ym(0, 0, 0, 0x80 + 4 * op + c, 0x47);
    }
  }
  for (int f = 0; f < 30; f += 6) {
    for (int c = 0; c < 3; ++c) {
      int fn = fnums[(f / 6 + c) % 4];
      // Key off, new pitch, then key on one line later: the envelope restarts only when a released
      // key is pressed.
      ym(f, 40 + c, 0, 0x28, c);
      // The high byte goes first, as the real chip takes the pitch when the low byte arrives. For
      // fn 0x2B4 in block 4 the bytes are 0x22 and 0xB4.
      ym(f, 40 + c, 0, 0xA4 + c, (4 << 3) | (fn >> 8));
      ym(f, 40 + c, 0, 0xA0 + c, fn & 0xFF);
      ym(f, 41 + c, 0, 0x28, 0xF0 | c);
    }
    // PSG tone channel 0: 0x8E and 0x0F set the period to 0x0FE, and the third write raises the
    // attenuation from 2 to 6 over the five notes.
    s.push_back({f, 90, 4, 0x8E});
    s.push_back({f, 90, 4, 0x0F});
    s.push_back({f, 90, 4, 0x92 + (f / 6)});
  }
  return s;
}

// Sends each write when its exact frame and line come up. An entry whose time has passed or does
// not come would hold back all entries behind it. An empty stream just runs the frames.
void Play(const std::vector<StreamWrite>& stream, int frames) {
  size_t next = 0;
  RunFrames(
      frames,
      [&](int f, int l) {
        while (next < stream.size() && stream[next].frame == f && stream[next].line == l) {
          const StreamWrite& w = stream[next++];
          if (w.port == 4)
            PsgWrite(w.value);
          else
            Ym2612Write(w.port, w.value);
        }
      },
      [](int) {
        if (!SystemFlags.SoundMuted && WavDumping) WavDumpFrame();
      });
}

}  // namespace

TEST_F(DumpTest, RecordedStreamBecomesAWavFileThatParsesBack) {
  struct Case {
    int rate;
    bool stereo;
  };
  for (Case c : {Case{44100, true}, Case{22050, false}, Case{11025, true}}) {
    ResetSound(c.rate);
    SoundStereo = c.stereo;
    // Files of earlier cases stay in the folder, so each case gets the next free number.
    const std::string name = Path(c.rate == 44100   ? "Test Game_000.wav"
                                  : c.rate == 22050 ? "Test Game_001.wav"
                                                    : "Test Game_002.wav");
    ASSERT_EQ(WavStartDump(), 1);
    EXPECT_EQ(SoundLastMessage, "Starting to dump WAV sound (" + name + ")");  // where the file goes
    const int frames = 30;
    Play(RecordedStream(), frames);
    // Silent frames are not recorded.
    SystemFlags.SoundMuted = 1;
    Play({}, 3);
    SystemFlags.SoundMuted = 0;
    ASSERT_EQ(WavStopDump(), 1);
    EXPECT_EQ(SoundLastMessage, "WAV dump stopped (" + name + ")");
    auto b = Read(name);
    const uint16_t channels = c.stereo ? 2 : 1;
    // Counts the 30 audible frames and not the 3 muted ones. With 735 samples per frame in stereo
    // that is 735 * 30 * 2 * 2 = 88200 bytes.
    const uint32_t dataBytes = uint32_t(SamplesPerFrame) * frames * 2 * channels;
    // Fatal on a mismatch, since the reads below use fixed offsets without a bounds check.
    ASSERT_EQ(b.size(), size_t{kWavHeaderBytes} + dataBytes);
    EXPECT_EQ(Tag(b, 0), "RIFF");
    // The RIFF size leaves out its own tag and size field, 8 bytes.
    EXPECT_EQ(U32(b, 4), b.size() - 8);
    EXPECT_EQ(Tag(b, 8), "WAVE");
    EXPECT_EQ(Tag(b, 12), "fmt ");
    EXPECT_EQ(U32(b, 16), 16u);
    EXPECT_EQ(U16(b, 20), 1);
    EXPECT_EQ(U16(b, 22), channels);
    EXPECT_EQ(U32(b, 24), uint32_t(c.rate));
    EXPECT_EQ(U32(b, 28), uint32_t(c.rate) * 2 * channels);
    EXPECT_EQ(U16(b, 32), 2 * channels);
    EXPECT_EQ(U16(b, 34), 16);
    EXPECT_EQ(Tag(b, 36), "fact");
    EXPECT_EQ(U32(b, 40), 4u);
    // The "fact" value counts samples per channel, so it is the same for mono and stereo.
    EXPECT_EQ(U32(b, 44), uint32_t(SamplesPerFrame) * frames);
    EXPECT_EQ(Tag(b, 48), "data");
    EXPECT_EQ(U32(b, 52), dataBytes);
    // The sound is there: loud enough, and left and right differ where the
    // panning says so.
    double energy = 0;
    int differ = 0;
    // Each step is one sample of every channel: 4 bytes in stereo, 2 in mono. Only the left
    // channel enters the energy.
    for (size_t i = kWavHeaderBytes; i + 1 < b.size(); i += 2 * channels) {
      int16_t l = int16_t(U16(b, i));
      energy += double(l) * l;
      if (c.stereo) differ += l != int16_t(U16(b, i + 2));
    }
    double rms = std::sqrt(energy / (SamplesPerFrame * frames));
    EXPECT_GT(rms, 500.0) << c.rate;
    if (c.stereo) {
      EXPECT_GT(differ, 100);
    }
  }
}

TEST_F(DumpTest, WavDumpNamingLimitsAndMessages) {
  EXPECT_EQ(WavStopDump(), 0);
  EXPECT_EQ(SoundLastMessage, "Already stopped");
  ASSERT_EQ(WavStartDump(), 1);
  EXPECT_EQ(WavStartDump(), 0);
  EXPECT_EQ(SoundLastMessage, "WAV sound is already dumping");
  EXPECT_EQ(WavStopDump(), 1);
  // No frame was played between start and stop, so the file is a header alone.
  EXPECT_EQ(Read(Path("Test Game_000.wav")).size(), size_t{kWavHeaderBytes});
  // A gap is filled first; past _999 the numbers grow a digit.
  Touch(Path("Test Game_002.wav"));
  ASSERT_EQ(WavStartDump(), 1);
  EXPECT_TRUE(std::filesystem::exists(Path("Test Game_001.wav")));
  WavStopDump();
  // Numbers 000 to 002 exist by now; this loop takes the rest up to 999, which leaves 1000 as the
  // first free one.
  for (int n = 3; n < 1000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "Test Game_%03d.wav", n);
    Touch(Path(name));
  }
  ASSERT_EQ(WavStartDump(), 1);
  EXPECT_TRUE(std::filesystem::exists(Path("Test Game_1000.wav")));
  WavStopDump();

  // Name length: a prefix of 119 characters fits _NNN.wav but not _1000.wav.
  WavFile f;
  std::string prefix = Path("");
  // Pads to exactly 119 characters: "_000.wav" brings the name to 127, while "_1000.wav" would
  // make 128.
  prefix += std::string(119 - prefix.size(), 'p');
  ASSERT_EQ(WavCreateFile(WavOutputFormat(), prefix, f), kWavOk);
  EXPECT_EQ(f.name.size(), 127u);
  WavCloseFile(f, 0);
  // Starts at 1 because WavCreateFile has just made number 000.
  for (int n = 1; n < 1000; ++n) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "_%03d.wav", n);
    Touch(prefix + suffix);
  }
  EXPECT_EQ(WavCreateFile(WavOutputFormat(), prefix, f), WavErrorNameTooLong);

  // A missing folder is an error with its message; no game is a silent
  // refusal.
  DumpPath = Path("missing");
  EXPECT_EQ(WavStartDump(), 0);
  EXPECT_EQ(SoundLastMessage, "Error in WAV dumping");
  // With the folder valid again, the missing game is the only reason left to refuse.
  DumpPath = dir_.string();
  SoundLastMessage.clear();
  SystemFlags.LoadedGame = nullptr;
  EXPECT_EQ(WavStartDump(), 0);
  EXPECT_EQ(SoundLastMessage, "");
}

TEST_F(DumpTest, WavDumpEndsWhenTheOutputFormatChanges) {
  ASSERT_EQ(WavStartDump(), 1);
  Play({}, 2);
  SoundStereo = false;  // the header says stereo
  // This frame finds a format that no longer matches the header, so the dump closes without it and
  // only the two earlier frames are counted below.
  Play({}, 1);
  EXPECT_FALSE(WavDumping);
  EXPECT_EQ(SoundLastMessage, "WAV dump stopped (" + Path("Test Game_000.wav") + ")");
  auto b = Read(Path("Test Game_000.wav"));
  EXPECT_EQ(U32(b, 52), 2u * 735 * 4);
}

TEST_F(DumpTest, WavSaveFileWritesABlockInOneCall) {
  const int16_t samples[6] = {1, -1, 300, -300, 32767, -32768};
  // The 12 bytes are 3 stereo samples; the last argument is that count and comes back in the
  // "fact" chunk.
  ASSERT_EQ(WavSaveFile(WavOutputFormat(), Path("block"), samples, sizeof samples, 3), kWavOk);
  auto b = Read(Path("block_000.wav"));
  ASSERT_EQ(b.size(), size_t{kWavHeaderBytes} + sizeof samples);
  EXPECT_EQ(U32(b, 44), 3u);
  EXPECT_EQ(0, std::memcmp(b.data() + kWavHeaderBytes, samples, sizeof samples));
}

TEST_F(DumpTest, WavWriteAndCloseFailuresAreReported) {
  ASSERT_EQ(WavStartDump(), 1);
  // The file becomes unwritable (opened for reading only).
  std::fclose(WavDump.file.file);
  // Same name, but a read-only stream, so writes through it fail while the dump still counts as
  // running.
  WavDump.file.file = std::fopen(WavDump.file.name.c_str(), "rb");
  ASSERT_NE(WavDump.file.file, nullptr);
  SoundLastMessage.clear();
  EXPECT_EQ(WavWriteFrame(), 0);
  EXPECT_EQ(SoundLastMessage, "Error in WAV dumping");
  EXPECT_TRUE(WavDumping);  // the next frame tries again
  SoundLastMessage.clear();
  // Stopping reports the failure, yet still ends the dump and clears the file pointer.
  EXPECT_EQ(WavStopDump(), 0);
  EXPECT_EQ(SoundLastMessage, "Error in WAV dumping");
  EXPECT_FALSE(WavDumping);
  EXPECT_EQ(WavDump.file.file, nullptr);
}

TEST_F(DumpTest, WavCopyExtraChunksCarriesDispAndPlstOnly) {
  // An input file: fmt, an odd-sized DISP, a LIST, a plst, then data.
  const std::string input = Path("input.wav");
  {
    std::vector<uint8_t> b;
    auto tag = [&](const char* t) {
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
    };
    auto u32 = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    // The size field holds the unpadded length, and an odd chunk is followed by one zero byte: the
    // 5-byte DISP takes 8 + 5 + 1 = 14 bytes.
    auto chunk = [&](const char* t, std::vector<uint8_t> bytes) {
      tag(t);
      u32(static_cast<uint32_t>(bytes.size()));
      for (uint8_t v : bytes) b.push_back(v);
      if (bytes.size() & 1) b.push_back(0);
    };
    tag("RIFF");
    u32(0);
    tag("WAVE");
    chunk("fmt ", std::vector<uint8_t>(16, 1));
    chunk("DISP", {1, 2, 3, 4, 5});
    chunk("LIST", {9, 9, 9, 9});
    chunk("plst", {7, 7, 7, 7, 7, 7, 7, 7});
    chunk("data", {0, 0, 0, 0});
    // The size is known only now, so the zero written after "RIFF" is patched: the 90 bytes built
    // here give 82.
    const uint32_t riffSize = static_cast<uint32_t>(b.size() - 8);
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<uint8_t>(riffSize >> (8 * i));
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before it is opened for reading.
    std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
  }
  std::FILE* in = std::fopen(input.c_str(), "rb");
  ASSERT_NE(in, nullptr);
  WavChunk riff{}, chunk{};
  ASSERT_EQ(WavDescendRiff(in, riff), kWavOk);
  WavFile out;
  ASSERT_EQ(WavCreateFile(WavOutputFormat(), Path("copy"), out), kWavOk);
  // Has to run between WavCreateFile and WavStartData, so that the copied chunks land ahead of the
  // samples.
  ASSERT_EQ(WavCopyExtraChunks(riff, chunk, in, out), kWavOk);
  EXPECT_EQ(std::ftell(in), 12);  // back past the form type
  ASSERT_EQ(WavStartData(out), kWavOk);
  const int16_t samples[4] = {1, 2, 3, 4};
  ASSERT_EQ(WavWriteBytes(out, samples, sizeof samples), kWavOk);
  ASSERT_EQ(WavCloseFile(out, 2), kWavOk);
  std::fclose(in);

  auto b = Read(Path("copy_000.wav"));
  EXPECT_EQ(U32(b, 4), b.size() - 8);
  std::vector<std::string> tags;
  // Steps over the 8-byte chunk header, the body and the pad byte of an odd size; without the pad,
  // every tag after DISP would be read one byte off.
  for (size_t at = 12; at + 8 <= b.size(); at += 8 + U32(b, at + 4) + (U32(b, at + 4) & 1)) {
    tags.push_back(Tag(b, at));
    if (Tag(b, at) == "DISP") {
      EXPECT_EQ(U32(b, at + 4), 5u);
    }
    if (Tag(b, at) == "data") {
      EXPECT_EQ(U32(b, at + 4), sizeof samples);
      EXPECT_EQ(0, std::memcmp(b.data() + at + 8, samples, sizeof samples));
    }
  }
  // LIST is dropped, and the input's own "fmt " and "data" are not copied, so each of those
  // appears once.
  EXPECT_EQ(tags, (std::vector<std::string>{"fmt ", "fact", "DISP", "plst", "data"}));
  EXPECT_EQ(U32(b, 44), 2u);

  // Not a RIFF WAVE file, or a chunk claiming more than the file holds.
  in = std::fopen(Path("copy_000.wav").c_str(), "r+b");
  ASSERT_NE(in, nullptr);
  std::fseek(in, 36 + 4, SEEK_SET);
  const uint8_t huge[4] = {0xFF, 0xFF, 0xFF, 0x7F};
  std::fwrite(huge, 1, 4, in);  // the "fact" chunk's size
  ASSERT_EQ(WavDescendRiff(in, riff), kWavOk);
  WavFile second;
  ASSERT_EQ(WavCreateFile(WavOutputFormat(), Path("copy"), second), kWavOk);
  // The oversized "fact" comes before DISP and plst, so the walk ends there. That counts as
  // success with nothing to copy, not as an error.
  EXPECT_EQ(WavCopyExtraChunks(riff, chunk, in, second), kWavOk);
  // 12 bytes of RIFF header, 24 of "fmt " and 12 of "fact"; the data chunk has not been started.
  EXPECT_EQ(std::ftell(second.file), 48);  // nothing copied
  WavCloseFile(second, 0);
  std::fclose(in);
  Touch(Path("text.wav"));
  in = std::fopen(Path("text.wav").c_str(), "rb");
  EXPECT_EQ(WavDescendRiff(in, riff), WavErrorCannotRead);
  std::fclose(in);
}
