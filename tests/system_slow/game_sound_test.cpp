// The sound of real games, dumped as WAV files and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "core/rom.h"
#include "machine.h"
#include "sound/sound.h"
#include "support/data.h"

namespace {

// No bounds check: the caller must hold at + 3 inside the buffer. The top byte is widened before
// its shift because a byte promotes to int, and 0x80 or more shifted by 24 would not fit one.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

class GameSound : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(GameSound, DumpsItsFramesAsAWavFile) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("kivo_game_wav_" + std::to_string(::getpid()) + "_" + GetParam().stem().string());
  // A folder left by an earlier process with the same id would add its files to the count of
  // exactly one below.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string savedPath = DumpPath;
  DumpPath = dir.string();
  // Read when called, not here: RomName gets this game's name only once RunGame has loaded it.
  SoundHost.GameName = [] { return RomName.c_str(); };
  constexpr int kFrames = 600;
  int startResult = 0;
  // The dump starts in the hook between the load and the first frame, so that all 600 frames are
  // recorded. If the load fails the hook does not run and startResult stays 0.
  const kivo_test::GameRun run = kivo_test::RunGame(GetParam(), kFrames, [&] { startResult = WavStartDump(); });
  ASSERT_TRUE(run.started) << run.error;
  ASSERT_EQ(startResult, 1) << SoundLastMessage;
  ASSERT_EQ(WavStopDump(), 1) << SoundLastMessage;
  DumpPath = savedPath;
  SoundHost.GameName = nullptr;

  std::vector<std::filesystem::path> wavs;
  for (const auto& e : std::filesystem::directory_iterator(dir)) wavs.push_back(e.path());
  ASSERT_EQ(wavs.size(), 1u);
  EXPECT_EQ(wavs[0].filename().string(), RomName + "_000.wav");
  const std::vector<uint8_t> b = kivo_test::ReadFileBytes(wavs[0]);
  ASSERT_GE(b.size(), 44u);
  ASSERT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
  ASSERT_EQ(std::memcmp(b.data() + 8, "WAVE", 4), 0);
  // The RIFF size leaves out its own 8 bytes of id and size.
  EXPECT_EQ(Le32(b, 4), b.size() - 8);
  // Walk the chunks: fmt first, then data.
  size_t at = 12, dataAt = 0;
  uint32_t dataBytes = 0;
  uint16_t channels = 0, bits = 0, blockAlign = 0;
  uint32_t rate = 0;
  while (at + 8 <= b.size()) {
    const uint32_t size = Le32(b, at + 4);
    // Offsets count from the chunk's id, so the body starts at 8: format, channels, rate at 12,
    // then the byte rate at 16, which is passed over.
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0) {
      EXPECT_EQ(Le16(b, at + 8), 1);  // PCM
      channels = Le16(b, at + 10);
      rate = Le32(b, at + 12);
      blockAlign = Le16(b, at + 20);
      bits = Le16(b, at + 22);
    } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
      dataAt = at + 8;
      dataBytes = size;
    }
    // Chunks start at even offsets: a body of 5 bytes moves on by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  EXPECT_EQ(bits, 16);
  EXPECT_EQ(rate, static_cast<uint32_t>(SoundEffectiveRate()));
  EXPECT_EQ(blockAlign, channels * 2);
  // The walk starts at 12, so 0 can only mean that no data chunk was met.
  ASSERT_NE(dataAt, 0u);
  // One block per sample period, with no frame lost or doubled: at 735 samples a frame in stereo,
  // 600 * 735 * 4 = 1764000 bytes.
  EXPECT_EQ(dataBytes, static_cast<uint32_t>(kFrames) * SamplesPerFrame * blockAlign);
  ASSERT_LE(dataAt + dataBytes, b.size());
  double sum = 0;
  // Both channels go into one sum, as the samples lie interleaved.
  for (uint32_t i = 0; i + 1 < dataBytes; i += 2) {
    const int16_t v = static_cast<int16_t>(Le16(b, dataAt + i));
    sum += static_cast<double>(v) * v;
  }
  const double rms = std::sqrt(sum / (dataBytes / 2));
  std::printf("%-26s %u Hz, %u channel(s), %u data bytes, RMS %.1f, Z80 sound writes %llu\n",
              GetParam().filename().string().c_str(), rate, channels, dataBytes, rms,
              static_cast<unsigned long long>(run.z80SoundWrites));
  // Games known to play music in their first ten seconds are heard (some
  // others play only DAC silence or nothing there yet).
  static const std::set<std::string> kHeard = {"bottled.md",   "cavestory.bin", "miniplanets.bin",
                                               "oldtowers.bin", "rickdangerous.bin", "vilq.bin",
                                               "xump2.bin"};
  if (kHeard.count(GetParam().filename().string())) {
    EXPECT_GT(rms, 50.0);
  }
  std::filesystem::remove_all(dir);
}

std::string ParamName(const ::testing::TestParamInfo<std::filesystem::path>& info) {
  std::string n = info.param.stem().string();
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
}
INSTANTIATE_TEST_SUITE_P(Roms, GameSound, ::testing::ValuesIn(kivo_test::GameFiles()), ParamName);
// Without this an empty list of games would count as a failed test.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GameSound);

}  // namespace
