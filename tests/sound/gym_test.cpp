// GYM sound log: the dump's snapshot, records and naming, and playback.
#include <array>

#include "dump_fixture.h"

using namespace sound_test;

namespace {

struct Record {
  uint8_t kind, a, b;
  bool operator==(const Record&) const = default;
};

std::vector<Record> ParseGym(const std::vector<uint8_t>& bytes, size_t from) {
  std::vector<Record> out;
  for (size_t i = from; i < bytes.size();) {
    uint8_t k = bytes[i];
    if (k == 1 || k == 2) {
      out.push_back({k, bytes[i + 1], bytes[i + 2]});
      i += 3;
    } else if (k == 3) {
      out.push_back({k, bytes[i + 1], 0});
      i += 2;
    } else {
      out.push_back({k, 0, 0});
      i += 1;
    }
  }
  return out;
}

// A little song: FM notes keyed in some lines, a PSG melody, LFO and panning.
void SongLine(int frame, int line) {
  if (line == 30 && frame % 4 == 0) {
    YmWrite(0, 0x28, 0x00);
    YmWrite(0, 0xA4, 0x22 + (frame / 4) % 3);
    YmWrite(0, 0xA0, 0x40 + frame);
    YmWrite(0, 0x28, 0xF0);
  }
  if (line == 120 && frame % 3 == 1) {
    YmWrite(1, 0xA5, 0x1A);
    YmWrite(1, 0xA1, 0x80 + frame);
    YmWrite(0, 0x28, (frame & 1) ? 0xF5 : 0x05);
    YmWrite(1, 0x44, frame & 0x3F);
  }
  if (line == 200) {
    int divider = 200 + 17 * (frame % 7);
    PsgWrite(0x80 | (divider & 15));
    PsgWrite(divider >> 4);
    PsgWrite(0x90 | (frame % 5));
  }
  if (line == 10 && frame == 5) YmWrite(0, 0x22, 0x0A);
}

void SongSetup() {
  for (int part = 0; part < 2; ++part) {
    for (int c = 0; c < 3; ++c) {
      YmWrite(part, 0xB0 + c, 0x32);
      for (int s = 0; s < 4; ++s) {
        YmWrite(part, 0x30 + 4 * s + c, 1 + s);
        YmWrite(part, 0x40 + 4 * s + c, s == 3 ? 4 : 30);
        YmWrite(part, 0x50 + 4 * s + c, 0x1F);
        YmWrite(part, 0x60 + 4 * s + c, 0x05);
        YmWrite(part, 0x70 + 4 * s + c, 0x02);
        YmWrite(part, 0x80 + 4 * s + c, 0x37);
      }
    }
  }
}

// What a frame leaves behind of the logged registers.
struct ChipPicture {
  std::array<int32_t, 512> regs;
  std::array<int32_t, 8> psg;
  std::array<int32_t, 24> keyed;
  bool operator==(const ChipPicture&) const = default;
};

ChipPicture Picture() {
  ChipPicture p{};
  uint8_t image[512];
  Ym2612GetRegs(image);  // a register never written reads 0xFF, as the snapshot gives it
  for (int r = 0; r < 256; ++r) {
    bool logged = r == 0x22 || r == 0x27 || r == 0x28 || r >= 0x30;
    p.regs[r] = logged ? image[r] : 0;
    p.regs[256 + r] = r >= 0x30 ? image[256 + r] : 0;
  }
  for (int i = 0; i < 8; ++i) p.psg[i] = Psg.registers[i];
  for (int c = 0; c < 6; ++c)
    for (int s = 0; s < 4; ++s)
      p.keyed[4 * c + s] = Ym2612.channels[c].slots[s].envPhase != kEnvRelease;
  return p;
}

}  // namespace

TEST_F(DumpTest, GymDumpHoldsTheSnapshotAndOneEndRecordPerAudibleFrame) {
  SongSetup();
  ASSERT_EQ(GymStartDump(), 1);
  EXPECT_EQ(SoundLastMessage, "Starting to dump GYM sound (" + Path("Test Game_000.gym") + ")");
  const int frames = 12;
  RunFrames(frames, SongLine, [](int) { GymLogFrameEnd(); });
  // Muted frames log their writes but end no frame.
  SystemFlags.SoundMuted = 1;
  RunFrames(2, SongLine, [](int) {
    if (!SystemFlags.SoundMuted) GymLogFrameEnd();
  });
  SystemFlags.SoundMuted = 0;
  ASSERT_EQ(GymStopDump(), 1);
  EXPECT_EQ(SoundLastMessage, "GYM dump stopped (" + Path("Test Game_000.gym") + ")");

  auto bytes = Read(Path("Test Game_000.gym"));
  ASSERT_GE(bytes.size(), size_t{kGymSnapshotBytes});
  // The snapshot: slot and channel registers of both parts, then 0x22, 0x27, 0x28.
  auto snap = ParseGym(std::vector<uint8_t>(bytes.begin(), bytes.begin() + kGymSnapshotBytes), 0);
  ASSERT_EQ(snap.size(), 243u);
  EXPECT_EQ(snap[0], (Record{1, 0x30, 1}));
  EXPECT_EQ(snap[1], (Record{2, 0x30, 1}));
  EXPECT_EQ(snap[2 * (0xB3 - 0xA0) + 2 * (0x90 - 0x30)], (Record{1, 0xB3, 0xFF}));  // never written
  EXPECT_EQ(snap[240], (Record{1, 0x22, 0}));
  EXPECT_EQ(snap[241], (Record{1, 0x27, 0}));
  EXPECT_EQ(snap[242].a, 0x28);
  for (const Record& r : snap) EXPECT_NE(r.kind, 0);

  auto records = ParseGym(bytes, kGymSnapshotBytes);
  int ends = 0, psg = 0;
  for (const Record& r : records) {
    ends += r.kind == 0;
    psg += r.kind == 3;
    // Timers and the DAC are never logged.
    if (r.kind == 1) {
      EXPECT_TRUE(r.a == 0x22 || r.a == 0x27 || r.a == 0x28 || r.a >= 0x30);
    }
  }
  EXPECT_EQ(ends, frames);
  EXPECT_EQ(psg, 3 * (frames + 2));
  EXPECT_NE(records.back().kind, 0);  // the muted frames' writes came last
}

TEST_F(DumpTest, GymFrameRecordsInWriteOrder) {
  ASSERT_EQ(GymStartDump(), 1);
  PsgWrite(0x9F);
  YmWrite(0, 0x28, 0xF0);
  YmWrite(0, 0x28, 0xF0);  // the key register is logged every time
  YmWrite(0, 0x24, 0x12);  // not logged
  YmWrite(0, 0x2A, 0x40);  // not logged
  YmWrite(0, 0x40, 0x00);  // unchanged at or above 0x30: not logged
  PsgWrite(0x05);          // ignored by the chip, logged all the same
  GymLogFrameEnd();
  GymLogFrameEnd();  // a frame without writes is one byte
  ASSERT_EQ(GymStopDump(), 1);
  auto bytes = Read(Path("Test Game_000.gym"));
  std::vector<uint8_t> tail(bytes.begin() + kGymSnapshotBytes, bytes.end());
  EXPECT_EQ(tail, (std::vector<uint8_t>{0x03, 0x9F, 0x01, 0x28, 0xF0, 0x01, 0x28, 0xF0, 0x03, 0x05,
                                        0x00, 0x00}));
}

TEST_F(DumpTest, GymPlaybackReproducesTheRegisterWrites) {
  SongSetup();
  ASSERT_EQ(GymStartDump(), 1);
  std::vector<ChipPicture> recorded;
  RunFrames(16, SongLine, [&](int) {
    GymLogFrameEnd();
    recorded.push_back(Picture());
  });
  ASSERT_EQ(GymStopDump(), 1);

  SystemFlags.LoadedGame = nullptr;
  ResetSound(22050, true);  // playback runs at NTSC whatever the region
  ASSERT_EQ(GymStartPlay(Path("Test Game_000.gym").c_str()), 1);
  EXPECT_EQ(SoundLastMessage, "Starting to play GYM");
  EXPECT_EQ(SystemFlags.Pal, 0);
  EXPECT_EQ(SamplesPerFrame, 368);
  int64_t energy = 0;
  for (size_t f = 0; f < recorded.size(); ++f) {
    ASSERT_EQ(GymPlayFrame(), 1) << f;
    EXPECT_TRUE(Picture() == recorded[f]) << "frame " << f;
    for (int i = 0; i < SamplesPerFrame; ++i)
      energy += int64_t{MixBufferLeft[i]} * MixBufferLeft[i];
  }
  EXPECT_GT(energy, 0);
  EXPECT_EQ(GymPlayFrame(), 0);  // end of file
  ASSERT_EQ(GymStopPlay(), 1);
  EXPECT_EQ(SoundLastMessage, "Stop playing GYM");
  EXPECT_EQ(GymStopPlay(), 0);
  EXPECT_EQ(SoundLastMessage, "Already stopped");
}

TEST_F(DumpTest, GymPlaybackSkipsUnknownKindsAndStopsAtTheEnd) {
  SystemFlags.LoadedGame = nullptr;
  const std::string path = Path("hand.gym");
  {
    std::ofstream out(path, std::ios::binary);
    const uint8_t bytes[] = {0x07, 0x01, 0xB4, 0x40, 0xFF, 0x03, 0x9A,
                             0x00, 0x01, 0xB5, 0x80, 0x02, 0xB4};
    out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  ASSERT_EQ(GymStartPlay(path.c_str()), 1);
  EXPECT_EQ(GymPlayFrame(), 1);
  EXPECT_EQ(Ym2612Regs[0][0xB4], 0x40);
  EXPECT_EQ(Psg.registers[1], 0x0A);
  EXPECT_EQ(GymPlayFrame(), 0);  // no end record: the writes apply, nothing renders
  EXPECT_EQ(Ym2612Regs[0][0xB5], 0x80);
  EXPECT_EQ(Ym2612Regs[1][0xB4], 0xC0);  // the record cut short is not applied
  EXPECT_EQ(GymPlayPaced(), 0);          // the player stops itself at the end
  EXPECT_FALSE(GymPlaying);
}

TEST_F(DumpTest, GymPlaybackRefusals) {
  EXPECT_EQ(GymStartPlay(Path("x.gym").c_str()), 0);  // a game runs
  SystemFlags.LoadedGame = nullptr;
  EXPECT_EQ(GymStartPlay(Path("missing.gym").c_str()), 0);
  EXPECT_EQ(GymStartPlay(nullptr), 0);
  SoundHost.OutputEnabled = [] { return 0; };
  Touch(Path("x.gym"));
  EXPECT_EQ(GymStartPlay(Path("x.gym").c_str()), 0);
  // An output that cannot be set up again is switched off, with the message.
  static int enabled;
  enabled = 1;
  SoundHost.OutputEnabled = [] { return enabled; };
  SoundHost.RestartOutput = [] { return 0; };
  SoundHost.DisableOutput = [] { enabled = 0; };
  EXPECT_EQ(GymStartPlay(Path("x.gym").c_str()), 0);
  EXPECT_EQ(SoundLastMessage, "Can't initialise DirectSound");
  EXPECT_EQ(enabled, 0);
  EXPECT_FALSE(GymPlaying);
  SoundHost.OutputEnabled = nullptr;
  SoundHost.RestartOutput = nullptr;
  SoundHost.DisableOutput = nullptr;
  ASSERT_EQ(GymStartPlay(Path("x.gym").c_str()), 1);
  EXPECT_EQ(GymStartPlay(Path("x.gym").c_str()), 0);
  EXPECT_EQ(SoundLastMessage, "Already playing GYM");
}

TEST_F(DumpTest, GymPacedPlaybackFillsTheRingUpToThePlayCursor) {
  SystemFlags.LoadedGame = nullptr;
  const std::string path = Path("frames.gym");
  {
    std::ofstream out(path, std::ios::binary);
    for (int f = 0; f < 40; ++f) out.put(0x03).put(static_cast<char>(0x90 | (f & 15))).put(0);
  }
  static int32_t writeSeg, playSeg, cursor, written;
  writeSeg = playSeg = written = 0;
  cursor = 3;
  SoundHost.PlaySegment = [] { return cursor; };
  SoundHost.WriteFrame = [] {
    ++written;
    SoundClearMixBuffers();
    return 1;
  };
  SoundHost.WriteSegment = &writeSeg;
  SoundHost.PlaySegmentField = &playSeg;
  ASSERT_EQ(GymStartPlay(path.c_str()), 1);
  EXPECT_EQ(GymPlayPaced(), 1);
  EXPECT_EQ(written, 3);  // segments 0, 1, 2
  EXPECT_EQ(writeSeg, 3);
  EXPECT_EQ(playSeg, 3);
  cursor = 4;
  EXPECT_EQ(GymPlayPaced(), 1);
  EXPECT_EQ(written, 4);
  // A cursor that never moves does not hang the player.
  EXPECT_EQ(GymPlayPaced(), 1);
  EXPECT_EQ(written, 4);
  EXPECT_EQ(GymPlayStep(), 1);
  EXPECT_EQ(written, 5);
  EXPECT_EQ(writeSeg, 5);
}

TEST_F(DumpTest, GymDumpNamingAndRefusals) {
  Touch(Path("Test Game_000.gym"));
  Touch(Path("Test Game_002.gym"));
  ASSERT_EQ(GymStartDump(), 1);  // the gap is filled first
  EXPECT_TRUE(std::filesystem::exists(Path("Test Game_001.gym")));
  EXPECT_EQ(GymStartDump(), 0);
  EXPECT_EQ(SoundLastMessage, "GYM sound is already dumping");
  ASSERT_EQ(GymStopDump(), 1);
  EXPECT_EQ(Read(Path("Test Game_001.gym")).size(), size_t{kGymSnapshotBytes});
  EXPECT_EQ(GymStopDump(), 0);
  EXPECT_EQ(SoundLastMessage, "Already stopped");
  for (int n = 3; n < 1000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "Test Game_%03d.gym", n);
    Touch(Path(name));
  }
  ASSERT_EQ(GymStartDump(), 1);
  EXPECT_TRUE(std::filesystem::exists(Path("Test Game_1000.gym")));
  GymStopDump();
  // No game: nothing, silently.
  SystemFlags.LoadedGame = nullptr;
  SoundLastMessage.clear();
  EXPECT_EQ(GymStartDump(), 0);
  EXPECT_EQ(SoundLastMessage, "");
}

TEST_F(DumpTest, GymDumpWriteFailuresAreReported) {
  // A folder that does not exist fails at once, not after every number.
  DumpGymPath = Path("missing/folder");
  EXPECT_EQ(GymStartDump(), 0);
  EXPECT_EQ(SoundLastMessage, "Error in GYM dumping");
  // A write that fails (here: a file opened for reading only) ends the dump
  // with a message instead of truncating it silently.
  Touch(Path("readonly.gym"));
  GymFile = std::fopen(Path("readonly.gym").c_str(), "rb");
  ASSERT_NE(GymFile, nullptr);
  GymDumping = true;
  for (int i = 0; i < 20000 && GymDumping; ++i) PsgWrite(0x9F);
  EXPECT_FALSE(GymDumping);
  EXPECT_EQ(GymFile, nullptr);
  EXPECT_EQ(SoundLastMessage, "Error in GYM dumping");
}
