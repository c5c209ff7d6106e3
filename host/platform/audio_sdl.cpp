/*
 * Plays a ring of bytes in an endless loop on an SDL audio device and tells the caller how far
 * playback has got. Open sizes the ring and opens the device paused, and Start and Stop unpause
 * and pause it. Callback runs on SDL's audio thread and moves the cursor, so Write and Clear touch
 * the ring's bytes under the device lock. PlayPosition returns the cursor, and pushes it on by the
 * clock when callbacks stop coming.
 */
#include "host/platform/audio_sdl.h"

#include <chrono>
#include <cstring>

namespace {
uint64_t NowNs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}
// Without a callback for this long the device counts as stalled.
constexpr uint64_t kStallNs = 100'000'000;
}  // namespace

bool SdlAudioRing::Open(int rate, int channels, uint32_t ringBytes) {
  Close();
  if (ringBytes == 0) return false;
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  ring_.assign(ringBytes, 0);
  readPos_ = 0;
  played_ = 0;
  byClock_ = 0;
  blockAlign_ = static_cast<uint32_t>(2 * channels);
  bytesPerSecond_ = static_cast<uint32_t>(rate) * blockAlign_;
  SDL_AudioSpec want{}, have{};
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = static_cast<Uint8>(channels);
  // Chunks well under one segment, so that the cursor moves in small steps.
  uint32_t segmentFrames = ringBytes / 8 / blockAlign_;
  // Doubles while four times the size still fits a segment. With 16-bit stereo and a 35280-byte
  // ring a segment is 1102 frames, so the size goes 64, 128, 256 and ends at 512.
  uint16_t samples = 64;
  while (samples * 4u <= segmentFrames && samples < 1024) samples = static_cast<uint16_t>(samples * 2);
  want.samples = samples;
  want.callback = &SdlAudioRing::Callback;
  want.userdata = this;
  // With no changes allowed, SDL converts to the hardware's format itself, so bytesPerSecond_ and
  // blockAlign_ hold for what the callback delivers.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    ring_.clear();
    return false;
  }
  return true;
}

void SdlAudioRing::Close() {
  if (device_ != 0) {
    // Closing waits for a running callback, so the ring may be emptied only after this.
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  playing_ = false;
  ring_.clear();
}

bool SdlAudioRing::Start() {
  if (device_ == 0) return false;
  // Both marks start at the present, or the time spent stopped would count as a stall.
  lastCallbackNs_ = NowNs();
  clockRefNs_ = lastCallbackNs_;
  SDL_PauseAudioDevice(device_, 0);
  playing_ = true;
  return true;
}

bool SdlAudioRing::Stop() {
  if (device_ == 0) return false;
  SDL_PauseAudioDevice(device_, 1);
  playing_ = false;
  return true;
}

void SdlAudioRing::Callback(void* self, Uint8* stream, int len) {
  auto* ring = static_cast<SdlAudioRing*>(self);
  uint32_t size = static_cast<uint32_t>(ring->ring_.size());
  if (size == 0 || len <= 0) {
    std::memset(stream, 0, static_cast<size_t>(len > 0 ? len : 0));
    return;
  }
  uint32_t pos = ring->readPos_.load() % size;
  uint32_t left = static_cast<uint32_t>(len);
  while (left > 0) {
    // Copies up to the ring's end and then wraps; a request longer than the ring repeats it.
    uint32_t chunk = size - pos < left ? size - pos : left;
    std::memcpy(stream, ring->ring_.data() + pos, chunk);
    stream += chunk;
    left -= chunk;
    pos = (pos + chunk) % size;
  }
  ring->readPos_.store(pos);
  ring->played_ += static_cast<uint64_t>(len);
  ring->lastCallbackNs_.store(NowNs());
}

uint32_t SdlAudioRing::PlayPosition() {
  uint32_t size = static_cast<uint32_t>(ring_.size());
  if (size == 0) return 0;
  if (playing_) {
    uint64_t now = NowNs();
    uint64_t last = lastCallbackNs_.load();
    // The device's thread may have stored a callback time after `now` was
    // read: that is no stall (and must not wrap the unsigned difference).
    if (last < now && now - last > kStallNs) {
      // The device stalls: move the cursor by the clock from where it stood.
      if (clockRefNs_ < last) clockRefNs_ = last;
      uint64_t elapsed = clockRefNs_ < now ? now - clockRefNs_ : 0;
      uint64_t bytes = elapsed * bytesPerSecond_ / 1'000'000'000ull;
      bytes -= bytes % blockAlign_;
      if (bytes > 0) {
        SDL_LockAudioDevice(device_);
        readPos_.store(static_cast<uint32_t>((readPos_.load() + bytes) % size));
        SDL_UnlockAudioDevice(device_);
        // Advances only by the time of the bytes moved, so the rest cut off above counts next
        // time. At 192000 bytes a second, 10.01 ms gives 1921 bytes, cut to 1920, and the mark
        // moves 10 ms.
        clockRefNs_ += bytes * 1'000'000'000ull / bytesPerSecond_;
        byClock_ += bytes;
      }
    } else {
      clockRefNs_ = last;
    }
  }
  return readPos_.load() % size;
}

bool SdlAudioRing::Write(uint32_t offset, const void* data, uint32_t bytes) {
  uint32_t size = static_cast<uint32_t>(ring_.size());
  // Subtracting instead of adding keeps a huge length from overflowing past the test. A block that
  // would cross the ring's end is refused, not wrapped.
  if (device_ == 0 || offset > size || bytes > size - offset) return false;
  SDL_LockAudioDevice(device_);
  std::memcpy(ring_.data() + offset, data, bytes);
  SDL_UnlockAudioDevice(device_);
  return true;
}

bool SdlAudioRing::Clear() {
  if (device_ == 0) return false;
  SDL_LockAudioDevice(device_);
  std::memset(ring_.data(), 0, ring_.size());
  SDL_UnlockAudioDevice(device_);
  return true;
}
