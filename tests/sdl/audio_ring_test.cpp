// The sound ring on an SDL audio device (SDL's dummy driver): the play
// cursor moves while the device plays, wraps within the ring, and keeps
// moving by the clock when the device stops calling back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "host/platform/audio_sdl.h"

namespace {

class AudioRingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) GTEST_SKIP() << "no SDL audio: " << SDL_GetError();
  }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_AUDIO); }
};

constexpr uint32_t kRing = 8 * 735 * 4;

TEST_F(AudioRingTest, CursorMovesAndStaysInTheRing) {
  SdlAudioRing ring;
  ASSERT_TRUE(ring.Open(44100, 2, kRing));
  EXPECT_EQ(ring.PlayPosition(), 0u);
  ASSERT_TRUE(ring.Start());
  // Until the device has played (a busy machine may hold its thread back;
  // ten seconds are only a safety net).
  uint32_t p = 0;
  uint64_t played = 0;
  for (int i = 0; i < 1000 && played == 0; ++i) {
    SDL_Delay(10);
    SDL_LockAudioDevice(ring.Device());  // no callback between the two reads
    p = ring.PlayPosition();
    played = ring.BytesPlayed();
    SDL_UnlockAudioDevice(ring.Device());
  }
  EXPECT_LT(p, kRing);
  EXPECT_GT(played, 0u);
  EXPECT_EQ(p, played % kRing);
  // Writes stay inside the ring.
  std::vector<uint8_t> data(2940, 1);
  EXPECT_TRUE(ring.Write(7 * 2940, data.data(), 2940));
  EXPECT_FALSE(ring.Write(7 * 2940 + 1, data.data(), 2940));
  EXPECT_TRUE(ring.Clear());
  ring.Close();
  EXPECT_EQ(ring.PlayPosition(), 0u);
}

TEST_F(AudioRingTest, AStalledDeviceIsReplacedByTheClock) {
  SdlAudioRing ring;
  ASSERT_TRUE(ring.Open(44100, 2, kRing));
  ASSERT_TRUE(ring.Start());
  SDL_Delay(50);
  // Holding the device's lock keeps its callback from running: the device
  // stalls. The cursor must still move, at the sample rate.
  SDL_LockAudioDevice(ring.Device());
  uint64_t playedBefore = ring.BytesPlayed();
  SDL_Delay(200);
  // Each clock reading is bracketed by two time readings, so the bounds hold
  // however the test is scheduled on a busy machine.
  auto now = [] { return SDL_GetPerformanceCounter(); };
  const uint64_t t0a = now();
  uint32_t a = ring.PlayPosition();
  uint64_t clockA = ring.BytesByClock();
  const uint64_t t0b = now();
  SDL_Delay(100);
  const uint64_t t1a = now();
  uint32_t b = ring.PlayPosition();
  uint64_t clockB = ring.BytesByClock();
  const uint64_t t1b = now();
  SDL_UnlockAudioDevice(ring.Device());
  // A callback already under way when the lock was asked for may still end
  // after it (at most one device buffer, 4096 bytes); none starts while the
  // lock is held (300 ms would be some 53,000 bytes).
  EXPECT_LE(ring.BytesPlayed() - playedBefore, 4096u) << "the callback ran although locked";
  EXPECT_GT(clockA, 0u);
  // The cursor moved by the time that passed, at 176400 bytes a second.
  const double f = static_cast<double>(SDL_GetPerformanceFrequency());
  const double least = static_cast<double>(t1a - t0b) / f * 176400.0, most = static_cast<double>(t1b - t0a) / f * 176400.0;
  uint64_t moved = clockB - clockA;
  EXPECT_GE(static_cast<double>(moved), least - 8) << "at most " << most;
  EXPECT_LE(static_cast<double>(moved), most + 8) << "at least " << least;
  EXPECT_EQ(b, (a + moved) % kRing);
  EXPECT_EQ(b % 4, 0u);  // whole sample frames
}

TEST_F(AudioRingTest, OpenRefusesAnEmptyRing) {
  SdlAudioRing ring;
  EXPECT_FALSE(ring.Open(44100, 2, 0));
  EXPECT_FALSE(ring.Start());
  EXPECT_FALSE(ring.Clear());
}

}  // namespace
